// Engine time of the main window's start-up check of the member table on data directories of 1 000,
// 10 000 and 100 000 generated members: opening 数据库 and reading every page of its record file.
#include "bench/BenchMembers.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Installer.h"
#include "foundation/logic/TableDamage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// An installed data directory with `count` generated members, made once per size; it becomes the
// current directory.
void useDataDirectory(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    auto& dir = made[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        installDataDirectory(dir->path(), nullptr);
        QDir::setCurrent(dir->path());
        records::RecordTable table;
        table.open(datastore::dataPath(datastore::memberTable));
        benchmembers::addGeneratedMembers(table, count);
    }
    QDir::setCurrent(dir->path());
}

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
