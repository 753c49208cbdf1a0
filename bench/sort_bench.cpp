// 记录排序 → 姓名 on data directories of 10 000 and 100 000 generated members, as the window runs it: the
// member table sorted into 排序库, the sorted copy put in place of the member table, and the list's
// refresh (the whole member list copied into 查询库 with the list's fields).
// bench/engine_sqlite_compare.sh prints its growth from 10 000 to 100 000 members.
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "members/logic/ResultSet.h"
#include "members/logic/MemberTables.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

const QStringList listFields = { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别"),
    QStringLiteral("出生年月日"), QStringLiteral("民族"), QStringLiteral("学历"), QStringLiteral("联系电话一") };

void BM_SortMembersByName(benchmark::State& state)
{
    benchmembers::useDataDirectory(int(state.range(0)));
    const auto sortAndShow = [] {
        QString error;
        const bool ok
            = sortMemberTable(QStringLiteral("姓名"), &error) && resultset::copyMembersToResult({}, listFields, &error);
        if (!ok)
            qFatal("%s", qPrintable(error));
        return ok;
    };
    benchmembers::timed(state, sortAndShow);
}

} // namespace

BENCHMARK(BM_SortMembersByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
