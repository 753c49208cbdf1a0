// Engine time of the main window's member list on data directories of 1 000, 10 000 and 100 000 generated
// members: refreshMemberList's copies into 查询库 (a category value, the whole list), the birthday table
// of the first activation, and one paged fill read from the middle of a full 查询库.
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "members/logic/ListPaging.h"
#include "members/logic/ResultSet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>


using records::RecordTable;

namespace {

using benchmembers::useDataDirectory;

const QStringList listFields = { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别"),
    QStringLiteral("出生年月日"), QStringLiteral("学历"), QStringLiteral("联系电话一"), QStringLiteral("婚姻情况") };

void BM_RefreshCategoryValue(benchmark::State& state)
{
    useDataDirectory(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            resultset::copyCategoryToResult(QStringLiteral("民族"), QStringLiteral("回族"), listFields));
}

void BM_RefreshWholeList(benchmark::State& state)
{
    useDataDirectory(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(resultset::copyMembersToResult({}, listFields));
}

void BM_BirthdayTable(benchmark::State& state)
{
    useDataDirectory(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(resultset::buildBirthdayTable(5));
}

// One page of the paged list, from the middle of 查询库, as a scroll-bar drag asks it.
void BM_PagedFill(benchmark::State& state)
{
    useDataDirectory(int(state.range(0)));
    resultset::copyMembersToResult({}, listFields);
    ListPaging paging;
    for (auto _ : state) {
        const resultset::ListPage page = resultset::readResultPage(
            [&paging](int total) {
                const int middle = ListPaging::scrollMaximum(total) / 2;
                return resultset::PageRange { paging.pageFirstRecord(total, middle + 3), 40 };
            },
            listFields);
        paging = ListPaging(); // every fill a jump
        benchmark::DoNotOptimize(page.rows.size());
    }
}

} // namespace

BENCHMARK(BM_RefreshCategoryValue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshWholeList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BirthdayTable)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagedFill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
