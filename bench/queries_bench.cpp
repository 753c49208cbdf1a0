// Engine time of the member queries on generated member tables of 1 000, 10 000 and 100 000 members: each
// case is the whole copy of a query result (数据库 into 打印预备库 by the query's filter with all fields and
// into 查询库 with the display fields, in one pass), as the main window runs it.
#include "bench/BenchDataDirectory.h"
#include "common/DateTime.h"
#include "common/records/RecordTable.h"
#include "members/logic/MemberQueries.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace records;
using namespace memberqueries;
using benchmembers::displayFields;

namespace {

using benchmembers::benchDirectory;
using benchmembers::generatedMemberTable;

// The two copies of showing a query result, the work the sqlite3 shell is set beside in
// engine_sqlite_compare.sh (the first one of a program run from the member table's open); the result is
// opened and counted after the timed copies.
void runQuery(benchmark::State& state, const RecordFilter& filter)
{
    RecordTable members;
    const QString path = generatedMemberTable(int(state.range(0)));
    const QString prepared = benchDirectory() + QStringLiteral("/打印预备库");
    const QString result = benchDirectory() + QStringLiteral("/查询库");
    bool copied = true;
    const auto query = [&] {
        copied = members.copyRecordsToTables({ { prepared, {} }, { result, displayFields() } }, filter) && copied;
        return copied;
    };
    benchmembers::timedFromOpen(state, members, path, query);
    RecordTable p;
    if (!copied || !p.open(prepared)) {
        state.SkipWithError("the query's copy failed");
        return;
    }
    state.counters["found"] = p.recordCount();
}

void BM_KeywordQueryFew(benchmark::State& state)
{
    runQuery(state, keywordCondition(QStringLiteral("建国路42号")));
}

void BM_KeywordQueryNone(benchmark::State& state)
{
    // Found nowhere: every one of the 31 fields of every member is searched.
    runQuery(state, keywordCondition(QStringLiteral("律师事务所")));
}

void BM_KeywordQueryEmpty(benchmark::State& state)
{
    // 查询 with an empty box: nobody is found, and no member is read.
    runQuery(state, keywordCondition(QString()));
}

void BM_KeywordQueryMany(benchmark::State& state)
{
    runQuery(state, keywordCondition(QStringLiteral("本科")));
}

void BM_CombinedAndTwoRowsAndDates(benchmark::State& state)
{
    runQuery(state,
        combinedQueryCondition(QueryLogic::And,
            { { QStringLiteral("性别"), QStringLiteral("女") }, { QStringLiteral("学历"), QStringLiteral("本科") } },
            DateRange {
                QStringLiteral("出生年月日"), datetime::fromDate(1985, 1, 1), datetime::fromDate(1975, 1, 1) }));
}

void BM_CombinedOrFourRowsAndDates(benchmark::State& state)
{
    runQuery(state,
        combinedQueryCondition(QueryLogic::Or,
            { { QStringLiteral("民族"), QStringLiteral("回族") },
                { QStringLiteral("婚姻情况"), QStringLiteral("丧偶") },
                { QStringLiteral("月收入"), QStringLiteral("5000以上") },
                { QStringLiteral("身高"), QStringLiteral("180") } },
            DateRange {
                QStringLiteral("登记时间"), datetime::fromDate(2010, 1, 1), datetime::fromDate(2010, 12, 31) }));
}

void BM_CombinedDatesOnly(benchmark::State& state)
{
    runQuery(state,
        combinedQueryCondition(QueryLogic::And, {},
            DateRange {
                QStringLiteral("登记时间"), datetime::fromDate(2010, 1, 1), datetime::fromDate(2010, 12, 31) }));
}

void BM_NameQueryInitials(benchmark::State& state)
{
    runQuery(state, nameCondition(QStringLiteral("zwf")));
}

void BM_NameQueryPinyin(benchmark::State& state)
{
    runQuery(state, nameCondition(QStringLiteral("shanxing")));
}

} // namespace

BENCHMARK(BM_KeywordQueryFew)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordQueryNone)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordQueryEmpty)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordQueryMany)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombinedAndTwoRowsAndDates)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombinedOrFourRowsAndDates)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombinedDatesOnly)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameQueryInitials)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameQueryPinyin)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
