// Engine time of the main window's start-up check of the member table on data directories of 1 000,
// 10 000 and 100 000 generated members: opening 数据库 and reading every page of its record file.
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/TableDamage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>


namespace {

using benchmembers::useDataDirectory;

void BM_MemberTableCheck(benchmark::State& state)
{
    useDataDirectory(int(state.range(0)));
    tabledamage::damageMessage(datastore::memberTable);
    for (auto _ : state)
        benchmark::DoNotOptimize(tabledamage::damageMessage(datastore::memberTable));
}

} // namespace

BENCHMARK(BM_MemberTableCheck)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
