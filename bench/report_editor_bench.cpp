// The report editor: opening and saving a large template with pictures through the main window, and the
// table view of a large member table (opening it, jumping to its middle and end, scrolling through it page by
// page, reading one page of records, and converting all its texts).
#include "common/MemberRecord.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridTemplateFile.h"
#include "common/grid/GridWidget.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "report_editor/windows/EditorMainWindow.h"

#include "bench/BenchMembers.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The editor writes its preferences and the file type into the user's folders: keep them apart.
QTemporaryDir& userFolders()
{
    static QTemporaryDir dir;
    static const bool set = [] {
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/share")).toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + QStringLiteral("/config"));
        ui::testing::setTestMode(true);
        return true;
    }();
    (void)set;
    return dir;
}

QByteArray pngPicture(int seed)
{
    QImage image(120, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * seed) & 0xFF, (y * 3 + seed) & 0xFF, (x + y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 1 000 rows x 50 columns of texts with lines, and a picture in every 20th row.
QString writeLargeTemplate(const QString& path)
{
    GridSheet sheet(1000, 50);
    for (int r = 1; r <= 1000; ++r)
        for (int c = 1; c <= 50; ++c)
            sheet.setCellText(r, c, QStringLiteral("第%1行%2列").arg(r).arg(c));
    sheet.addCellLines({ 1, 1, 1000, 50 }, grid::LineAll);
    for (int r = 1; r <= 1000; r += 20) {
        sheet.setCellType({ r, 1, 1, 1 }, grid::PictureDataCell);
        sheet.setCellPicture(r, 1, pngPicture(r));
    }
    saveGridTemplate(sheet, path);
    return path;
}

void BM_OpenLargeTemplate(benchmark::State& state)
{
    userFolders();
    QTemporaryDir dir;
    const QString path = writeLargeTemplate(dir.filePath(QStringLiteral("大表.grd")));
    EditorMainWindow window;
    for (auto _ : state)
        benchmark::DoNotOptimize(window.loadTemplate(path));
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_OpenLargeTemplate)->Unit(benchmark::kMillisecond);

void BM_SaveLargeTemplate(benchmark::State& state)
{
    userFolders();
    QTemporaryDir dir;
    const QString path = writeLargeTemplate(dir.filePath(QStringLiteral("大表.grd")));
    EditorMainWindow window;
    window.loadTemplate(path);
    const QString target = dir.filePath(QStringLiteral("另存.grd"));
    for (auto _ : state)
        benchmark::DoNotOptimize(window.saveTemplate(target));
}
BENCHMARK(BM_SaveLargeTemplate)->Unit(benchmark::kMillisecond);

// One member table per size, written once.
QString memberTable(int members)
{
    static QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("会员%1").arg(members));
    if (!QFileInfo::exists(base + QStringLiteral(".edb")))
        benchmembers::writeGeneratedMemberTable(base, members);
    return base + QStringLiteral(".edb");
}

// The editor opened on a member table until its first page is painted.
void BM_OpenTableView(benchmark::State& state)
{
    userFolders();
    const QString path = memberTable(int(state.range(0)));
    for (auto _ : state) {
        EditorMainWindow window({ path });
        window.resize(1000, 700);
        benchmark::DoNotOptimize(window.grid()->viewport()->grab());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenTableView)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The open table view jumps to a place of the table it has not read yet (the scroll bar dragged there)
// and paints it. Between the jumps the sheet forgets every row it holds (outside the timing).
void scrollTableViewTo(benchmark::State& state, double fraction)
{
    userFolders();
    EditorMainWindow window({ memberTable(int(state.range(0))) });
    window.resize(1000, 700);
    GridWidget* grid = window.grid();
    QScrollBar* bar = grid->verticalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        window.tableProvider()->refresh();
        state.ResumeTiming();
        bar->setValue(int(bar->maximum() * fraction));
        benchmark::DoNotOptimize(grid->viewport()->grab());
    }
    state.counters["rows held"] = window.tableProvider()->sheet().cellStorage().cachedRowCount();
    state.SetComplexityN(state.range(0));
}

void BM_ScrollTableViewToMiddle(benchmark::State& state)
{
    scrollTableViewTo(state, 0.5);
}
BENCHMARK(BM_ScrollTableViewToMiddle)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ScrollTableViewToEnd(benchmark::State& state)
{
    scrollTableViewTo(state, 1.0);
}
BENCHMARK(BM_ScrollTableViewToEnd)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// A page down and its painting, the grid showing the table's rows near the middle.
void BM_ScrollTableViewPage(benchmark::State& state)
{
    userFolders();
    EditorMainWindow window({ memberTable(int(state.range(0))) });
    window.resize(1000, 700);
    GridWidget* grid = window.grid();
    grid->setGridCursor(int(state.range(0)) / 2, 3);
    QScrollBar* bar = grid->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep());
        benchmark::DoNotOptimize(grid->viewport()->grab());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScrollTableViewPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// 语言转换 of a whole member table in table view, from the menu item to the grid showing the converted
// records: the question answered at once, the texts converted and written inside the engine. The
// iterations go from simplified to traditional characters and back.
void BM_ConvertTableView(benchmark::State& state)
{
    userFolders();
    EditorMainWindow window({ memberTable(int(state.range(0))) });
    window.resize(1000, 700);
    window.show();
    QAction* toTraditional = window.action(EditorCommand::ConvertGbkToBig5);
    QAction* toSimplified = window.action(EditorCommand::ConvertBig5ToGbk);
    bool forth = true;
    const qsizetype messagesBefore = ui::testing::shownMessages().size();
    for (auto _ : state) {
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        (forth ? toTraditional : toSimplified)->trigger();
        benchmark::DoNotOptimize(window.grid()->viewport()->grab());
        forth = !forth;
    }
    // One question per conversion; anything more is a failure the timing must not hide.
    state.counters["other messages"]
        = double(ui::testing::shownMessages().size() - messagesBefore) - double(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ConvertTableView)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// One page of records (every field of 30 members in the middle of the table) read through the bound
// sheet that has not read them yet, without a window.
void BM_ReadTablePage(benchmark::State& state)
{
    const int members = int(state.range(0));
    GridTableProvider provider;
    provider.setProviderTable(memberTable(members));
    const GridSheet& sheet = provider.sheet();
    for (auto _ : state) {
        state.PauseTiming();
        provider.refresh();
        state.ResumeTiming();
        for (int r = members / 2; r < members / 2 + 30; ++r)
            for (int c = 1; c <= sheet.sheetColumnCount(); ++c)
                benchmark::DoNotOptimize(sheet.cell(r, c));
    }
    state.SetComplexityN(members);
}
BENCHMARK(BM_ReadTablePage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QApplication>(argc, argv);
}
