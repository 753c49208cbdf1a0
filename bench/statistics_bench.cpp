// Counting of the statistics charts on generated snapshot tables of 1 000, 10 000 and 100 000 members: each
// case opens the snapshot and counts it for one kind, as a build of a chart does.
#include "bench/BenchDataDirectory.h"
#include "common/records/RecordTable.h"
#include "reporting/logic/MemberSnapshot.h"
#include "reporting/logic/MemberStatistics.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <map>

using namespace records;

namespace {

QString snapshotTable(int count)
{
    static std::map<int, QString> made;
    if (auto it = made.find(count); it != made.end())
        return it->second;
    // The snapshot's copy of the member table, as the windows take it.
    const QString path = benchmembers::benchDirectory() + QStringLiteral("/lsk_%1").arg(count);
    RecordTable table;
    table.open(benchmembers::generatedMemberTable(count));
    table.copyRecordsTo(path, {}, membersnapshot::snapshotFieldNames());
    made[count] = path;
    return path;
}

// The 56 ethnic groups of a full 民族 list: counting them one by one was the slow way.
QStringList ethnicGroups()
{
    QStringList groups { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族"),
        QStringLiteral("蒙古族"), QStringLiteral("壮族") };
    while (groups.size() < 56)
        groups << QStringLiteral("民族%1").arg(groups.size() + 1);
    return groups;
}

void runCount(benchmark::State& state, int kind, const QStringList& categories, bool withRemainder)
{
    const QString path = snapshotTable(int(state.range(0)));
    int members = 0;
    for (auto _ : state) {
        RecordTable lsk;
        lsk.open(path);
        const std::optional<statistics::Tally> tally
            = statistics::countMembers(lsk, kind, categories, withRemainder, 2026);
        if (!tally) {
            state.SkipWithError("counting failed");
            return;
        }
        members = tally->memberCount;
    }
    state.counters["members"] = members;
}

void BM_CountBySex(benchmark::State& state)
{
    runCount(state, statistics::sexKind, { QStringLiteral("男"), QStringLiteral("女") }, false);
}

void BM_CountByAgeGroup(benchmark::State& state)
{
    runCount(state, statistics::ageKind, statistics::ageGroups(), false);
}

void BM_CountBy56EthnicGroups(benchmark::State& state)
{
    runCount(state, 2, ethnicGroups(), false);
}

void BM_CountByMonthlyIncomeWithRemainder(benchmark::State& state)
{
    runCount(state, 12, { QStringLiteral("2000以下"), QStringLiteral("2000-5000") }, true);
}

} // namespace

BENCHMARK(BM_CountBySex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountByAgeGroup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountBy56EthnicGroups)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountByMonthlyIncomeWithRemainder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
