// Engine time of the member-list operations on generated member tables of 1 000, 10 000 and 100 000
// members (and of MATCHDESK_BENCH_MEMBERS): the tree filter's copy (in SQL and as a routine), the keyword query's
// filter over 31 fields, the sort and a count. Set MATCHDESK_BENCH_DIR to keep the generated tables
// (bench/engine_sqlite_compare.sh reads them).
#include "bench/BenchDataDirectory.h"
#include "common/records/RecordTable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace records;
using benchmembers::displayFields;
using benchmembers::timedFromOpen;

namespace {

using benchmembers::benchDirectory;
using benchmembers::generatedMemberTable;

void BM_TreeFilterCopy(benchmark::State& state)
{
    RecordTable t;
    const QString path = generatedMemberTable(int(state.range(0)));
    const QString target = benchDirectory() + QStringLiteral("/查询库");
    timedFromOpen(state, t, path, [&] {
        return t.copyRecordsTo(target, RecordFilter::fieldEquals(17, QStringLiteral("本科")), displayFields());
    });
}

void BM_TreeFilterCopyByRoutine(benchmark::State& state)
{
    RecordTable t;
    const QString path = generatedMemberTable(int(state.range(0)));
    const QString target = benchDirectory() + QStringLiteral("/查询库");
    const RecordFilter f = [](const RecordTable& r) { return r.readField(17).text() == QStringLiteral("本科"); };
    timedFromOpen(state, t, path, [&] { return t.copyRecordsTo(target, f, displayFields()); });
}

void BM_KeywordFilterCopy(benchmark::State& state)
{
    RecordTable t;
    const QString path = generatedMemberTable(int(state.range(0)));
    const QString target = benchDirectory() + QStringLiteral("/打印预备库");
    // The keyword search of the queries: fields 1 to 31 (the photo is never searched).
    QList<int> searched;
    for (int i = 1; i <= 31; ++i)
        searched << i;
    const RecordFilter f
        = RecordFilter::matching(RecordCondition::anyFieldContains(searched, QStringLiteral("朝阳区建国路42号")));
    timedFromOpen(state, t, path, [&] { return t.copyRecordsTo(target, f); });
}

void BM_SortByField(benchmark::State& state)
{
    RecordTable t;
    const QString path = generatedMemberTable(int(state.range(0)));
    const QString target = benchDirectory() + QStringLiteral("/排序库");
    timedFromOpen(state, t, path, [&] { return t.sortTableByField(target, QStringLiteral("姓名")); });
}

void BM_CountWhere(benchmark::State& state)
{
    RecordTable t;
    const QString path = generatedMemberTable(int(state.range(0)));
    timedFromOpen(
        state, t, path, [&] { return t.countRecordsWhere(RecordFilter::fieldEquals(4, QStringLiteral("女"))); });
}

void BM_CountWhereByRoutine(benchmark::State& state)
{
    RecordTable t;
    const QString path = generatedMemberTable(int(state.range(0)));
    const RecordFilter f = [](const RecordTable& r) { return r.readField(4).text() == QStringLiteral("女"); };
    timedFromOpen(state, t, path, [&] { return t.countRecordsWhere(f); });
}

// Opening the member table and going to a record in its middle: the open reads no record while the ids
// run 1..n, and after a purge of one member in a hundred (the gaps are listed in the file).
void openAndGoToMiddle(benchmark::State& state, const QString& path)
{
    RecordTable t;
    for (auto _ : state) {
        if (!t.open(path) || !t.gotoRecord(t.recordCount() / 2)) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(t.recordId());
        t.close();
    }
}

void BM_Open(benchmark::State& state)
{
    openAndGoToMiddle(state, generatedMemberTable(int(state.range(0))));
}

void BM_OpenAfterPurge(benchmark::State& state)
{
    const QString purged = benchDirectory() + QStringLiteral("/purged_%1").arg(state.range(0));
    {
        RecordTable t;
        if (!t.open(generatedMemberTable(int(state.range(0)))) || !t.copyRecordsTo(purged) || !t.open(purged)
            || !t.deleteRecords(RecordFilter([](const RecordTable& r) { return r.recordNumber() % 100 == 7; }))
            || !t.purgeDeletedRecords()) {
            state.SkipWithError(t.errorString().toStdString().c_str());
            return;
        }
    }
    openAndGoToMiddle(state, purged);
}

} // namespace

BENCHMARK(BM_Open)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAfterPurge)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFilterCopy)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFilterCopyByRoutine)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordFilterCopy)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByField)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountWhere)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountWhereByRoutine)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
