// The list print of a large member list, as the toolbar's 打印 runs it with every field chosen: 打印库
// written from 数据库, read into a sheet and laid out as the printed list, then printed to PDF pages.
#include "common/MemberRecord.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "members/windows/ListPrinting.h"

#include "bench/BenchDataDirectory.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

const QString title = QStringLiteral("禾岫鸿雁会员登记表");

// A value of the member `i` that fits the declared size of field `position`.
QString fieldText(int i, int position)
{
    const int size = member::fieldDefinitions().at(position - 1).size;
    const QString text = QStringLiteral("会员%1-%2").arg(i).arg(position);
    // When the text's UTF-8 bytes exceed a positive declared size, only the last size digits of i
    // are kept (at least one): i = 12345 with size 3 gives "345", while size 0 keeps the full
    // text.
    return size > 0 && text.toUtf8().size() > size ? QString::number(i).right(std::max(1, size)) : text;
}

// A data directory with `count` members, the current directory while it lives.
class MemberData : public benchmembers::ScopedInstalledData
{
public:
    // Fills the member table in one transaction and then builds 打印库 from it, so that
    // listprinting::printTable already exists for the benchmarks that only lay out or print; any
    // failure stops the run through qFatal.
    explicit MemberData(int count)
    {
        QString error;
        records::RecordTable members;
        openMembers(members);
        members.beginTransaction();
        for (int i = 1; i <= count; ++i) {
            QList<records::Value> values;
            for (int p = 1; p <= member::fieldCount; ++p) {
                // The photo gets an empty byte value, and every position from the family-members
                // field on gets a memo value, so each record carries memo rows as well as fixed
                // fields.
                if (p == member::photoPosition)
                    values << records::Value(QByteArray());
                else if (p >= member::familyMembersPosition)
                    values << records::Value::memo(QStringLiteral("备注%1").arg(i));
                else
                    values << records::Value(fieldText(i, p));
            }
            if (!members.addRecord(values))
                qFatal("adding a member failed: %s", qPrintable(members.errorString()));
        }
        if (!members.commitTransaction())
            qFatal("writing the members failed: %s", qPrintable(members.errorString()));
        QStringList fields;
        // Only the fields before the family-members field are chosen, so the memo fields stay out
        // of the print table.
        for (int p = 1; p < member::familyMembersPosition; ++p)
            fields << member::fieldName(p);
        if (!listprinting::buildPrintTable({ listprinting::PrintSource::AllMembers, {}, {} }, fields, &error))
            qFatal("building the print table failed: %s", qPrintable(error));
    }
};

void BM_BuildPrintTable(benchmark::State& state)
{
    MemberData data(int(state.range(0)));
    QStringList fields;
    for (int p = 1; p < member::familyMembersPosition; ++p)
        fields << member::fieldName(p);
    // Each iteration rebuilds 打印库 from the same members with the same fields, replacing the table
    // the constructor built.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            listprinting::buildPrintTable({ listprinting::PrintSource::AllMembers, {}, {} }, fields));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildPrintTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_BuildListSheet(benchmark::State& state)
{
    MemberData data(int(state.range(0)));
    for (auto _ : state) {
        GridSheet sheet;
        // The sheet is new in every iteration, so each build lays out the list from an empty
        // sheet.
        benchmark::DoNotOptimize(listprinting::buildListSheet(listprinting::printTable, title, sheet));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildListSheet)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PrintListToPdf(benchmark::State& state)
{
    MemberData data(int(state.range(0)));
    GridSheet sheet;
    listprinting::buildListSheet(listprinting::printTable, title, sheet);
    // Every iteration writes the same file in the data directory, and the registration allows only
    // one iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(GridPrinter::printToPdf(sheet, data.file(QStringLiteral("list.pdf"))));
    // Pagination runs after the timed loop, so the page counter adds nothing to the measured time.
    state.counters["pages"] = double(GridPrinter::paginate(sheet).size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintListToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QApplication>(argc, argv);
}
