// The personal tools on large books: a diary of ten years of daily entries (listing it, a keyword query
// that deciphers every entry, the diary window opening on it), and an address book of 1 000 and 10 000
// contacts (the window opening on it, a search, a sort and the export to a workbook), and a search of the
// postal-code lookup in its window on the shipped table qh.
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "common/Cipher.h"
#include "common/DateTime.h"
#include "common/export/SpreadsheetWriter.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/records/RecordTable.h"
#include "common/records/TableCrypto.h"
#include "common/settings/InstallationSettings.h"
#include "foundation/logic/ProgramState.h"
#include "tools/logic/AddressBook.h"
#include "tools/logic/Diary.h"
#include "tools/windows/AddressBookWindow.h"
#include "tools/windows/AreaCodeLookupWindow.h"
#include "tools/windows/DiaryWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <random>

using namespace records;

namespace {

const QString diaryOwner = QStringLiteral("日记主人");

// The data directory of the benchmarks, the current directory from the first use on.
void enterBenchDirectory()
{
    static QTemporaryDir temp;
    static const bool entered = [] {
        QDir dir(temp.path());
        dir.mkdir(QStringLiteral("记事本"));
        dir.mkdir(QStringLiteral("通讯录"));
        return QDir::setCurrent(temp.path());
    }();
    (void)entered;
}

// A diary of `days` daily entries of a few hundred characters, made once.
void makeDiary(int days)
{
    static int made = 0;
    enterBenchDirectory();
    if (made == days)
        return;
    diary::createDiary(diaryOwner);
    RecordTable table;
    table.open(*diary::diaryPath(diaryOwner));
    table.beginTransaction();
    const double first = datetime::fromDate(2010, 1, 1);
    for (int i = 0; i < days; ++i) {
        const QString text = QStringLiteral("今天见了第%1位会员，谈了择偶条件和家庭情况。").arg(i).repeated(8);
        const QString owner = i == 0 ? diaryOwner : QString();
        table.addRecord({ Value(datetime::dateTimeToText(first + i)),
            Value(cipher::encipherBytes(text.toUtf8(), InstallationSettings::get().passwordKey)),
            Value(cipher::encipherBytes(owner.toUtf8(), InstallationSettings::get().passwordKey)) });
    }
    table.commitTransaction();
    made = days;
}

void BM_DiaryListDates(benchmark::State& state)
{
    makeDiary(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(diary::diaryDates(diaryOwner));
}

void BM_DiaryKeywordQuery(benchmark::State& state)
{
    makeDiary(int(state.range(0)));
    for (auto _ : state) {
        // No entry holds it, so every entry is deciphered and searched.
        const auto dates = diary::datesContaining(diaryOwner, QStringLiteral("没有这句话"));
        if (!dates || !dates->isEmpty())
            state.SkipWithError("query failed");
    }
}

void BM_DiaryWindowOpens(benchmark::State& state)
{
    makeDiary(int(state.range(0)));
    programState().currentOperatorName = diaryOwner;
    for (auto _ : state) {
        DiaryWindow window;
        benchmark::DoNotOptimize(window.toolBar());
    }
}

const QString bookOwner = QStringLiteral("通讯录主人");

// An address book of `count` generated contacts, made once per size.
void makeBook(int count)
{
    static int made = 0;
    enterBenchDirectory();
    if (made == count)
        return;
    const QString path = *addressbook::bookPath(bookOwner);
    RecordTable::createTable(path, addressbook::bookFields());
    RecordTable book;
    book.open(path);
    std::mt19937 rng(7);
    book.beginTransaction();
    for (int i = 0; i < count; ++i) {
        const QList<Value> member = benchmembers::generatedMember(rng, i);
        const QString phone = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        book.addRecord({ member[2], Value(QStringLiteral("010-6%1").arg(i % 10000000, 7, 10, QLatin1Char('0'))),
            Value(QString()), Value(QString()), Value(phone), Value(QStringLiteral("Mobile%1").arg(i)) });
    }
    book.commitTransaction();
    made = count;
}

void BM_AddressBookWindowOpens(benchmark::State& state)
{
    makeBook(int(state.range(0)));
    programState().currentOperatorName = bookOwner;
    for (auto _ : state) {
        AddressBookWindow window;
        if (window.dataSource()->sheet().sheetRowCount() != state.range(0))
            state.SkipWithError("book not shown");
    }
}

void BM_AddressBookFindLastContact(benchmark::State& state)
{
    makeBook(int(state.range(0)));
    // The last contact, by a keyword in the wrong letter case: every record is tested.
    const QString keyword = QStringLiteral("mobile%1").arg(state.range(0) - 1);
    for (auto _ : state) {
        const auto found = addressbook::findContact(bookOwner, keyword);
        if (!found || *found != state.range(0))
            state.SkipWithError("not found");
    }
}

void BM_AddressBookSortAndShow(benchmark::State& state)
{
    makeBook(int(state.range(0)));
    GridTableProvider provider;
    for (auto _ : state) {
        provider.setProviderTable({});
        addressbook::sortBook(bookOwner);
        provider.setProviderTable(*addressbook::bookPath(bookOwner));
    }
}

void BM_AddressBookExport(benchmark::State& state)
{
    makeBook(int(state.range(0)));
    const QString target = QDir::current().filePath(QStringLiteral("通讯录.xls"));
    for (auto _ : state) {
        if (!spreadsheet::exportTableToSpreadsheet(*addressbook::bookPath(bookOwner), target).ok())
            state.SkipWithError("export failed");
    }
}

// 查询 in 邮政编码、区号查询 on an installed data directory: qh read under its table password, the result
// written into qhcx under it and shown in the grid. The window starts deriving qh's key as it opens, as the
// first opening of a run does; a search started before the key is made waits for it.
void BM_AreaCodeSearch(benchmark::State& state, const QString& keyword)
{
    const QString previous = QDir::currentPath();
    benchmembers::useDataDirectory(0);
    TableKey::forgetDerivedKeys(); // the installation's key: the program run starts afresh
    AreaCodeLookupWindow window;
    window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(keyword);
    auto* search = window.findChild<QPushButton*>(QStringLiteral("按钮1"));
    const auto once = [&] {
        search->click();
        return window.dataSource()->sheet().sheetRowCount();
    };
    benchmembers::timed(state, once);
    state.counters["found"] = double(once());
    QDir::setCurrent(previous);
}
BENCHMARK_CAPTURE(BM_AreaCodeSearch, city, QStringLiteral("南京"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AreaCodeSearch, digit0, QStringLiteral("0"))->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK(BM_DiaryListDates)->Arg(3650)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiaryKeywordQuery)->Arg(3650)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiaryWindowOpens)->Arg(3650)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressBookWindowOpens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressBookFindLastContact)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressBookSortAndShow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressBookExport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QApplication>(argc, argv);
}
