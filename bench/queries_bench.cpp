// Engine time of the member queries on generated member tables of 1 000, 10 000 and 100 000 members: each
// case is the whole copy of a query result (数据库 into 打印预备库 by the query's filter, that into 查询库
// with the display fields), as the main window runs it.
#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "members/MemberQueries.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <random>

using namespace records;
using namespace memberqueries;

namespace {

QString benchDirectory()
{
    static QTemporaryDir temp;
    return temp.path();
}

// A member table of `count` generated members, made once per size.
QString memberTable(int count)
{
    static std::map<int, QString> made;
    if (auto it = made.find(count); it != made.end())
        return it->second;
    const QString path = benchDirectory() + QStringLiteral("/members_%1").arg(count);
    RecordTable::createTable(path, member::fieldDefinitions());
    RecordTable t;
    t.open(path);
    std::mt19937 rng(count);
    const auto pick = [&rng](const QStringList& list) { return list[int(rng() % list.size())]; };
    const QStringList surnames { QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("赵"),
        QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("单") };
    const QStringList given { QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("敏"),
        QStringLiteral("静"), QStringLiteral("强"), QStringLiteral("磊"), QStringLiteral("行") };
    const QStringList nations { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族"),
        QStringLiteral("蒙古族"), QStringLiteral("壮族") };
    const QStringList education { QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"),
        QStringLiteral("高中") };
    const QStringList marriage { QStringLiteral("未婚"), QStringLiteral("离异"), QStringLiteral("丧偶") };
    const QStringList income { QStringLiteral("2000以下"), QStringLiteral("2000-5000"), QStringLiteral("5000以上") };
    const auto dateText = [&rng](int fromYear, int years) {
        return QStringLiteral("%1-%2-%3")
            .arg(fromYear + int(rng() % years))
            .arg(1 + int(rng() % 12), 2, 10, QLatin1Char('0'))
            .arg(1 + int(rng() % 28), 2, 10, QLatin1Char('0'));
    };
    t.beginTransaction();
    for (int i = 0; i < count; ++i) {
        QList<Value> v;
        for (int f = 1; f <= 29; ++f)
            v << Value(QString());
        v[0] = Value(dateText(2000, 20));
        v[1] = Value(QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')));
        v[2] = Value(pick(surnames) + pick(given) + pick(given));
        v[3] = Value(rng() % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        v[4] = Value(dateText(1950, 50));
        v[5] = Value(pick(nations));
        v[6] = Value(QStringLiteral("中国"));
        v[7] = Value(QStringLiteral("北京市海淀区"));
        v[8] = Value(QString::number(150 + rng() % 40));
        v[13] = Value(QStringLiteral("某某科技有限公司"));
        v[16] = Value(pick(education));
        v[18] = Value(QStringLiteral("北京市朝阳区建国路%1号").arg(rng() % 500));
        v[20] = Value(QStringLiteral("138%1").arg(rng() % 100000000, 8, 10, QLatin1Char('0')));
        v[22] = Value(pick(marriage));
        v[27] = Value(pick(income));
        v << Value::memo(QStringLiteral("父母健在，有一个妹妹")) << Value::memo(QStringLiteral("身体健康，性格开朗"));
        v << Value(QByteArray());
        t.addRecord(v);
    }
    t.commitTransaction();
    made[count] = path;
    return path;
}

const QStringList& displayFields()
{
    static const QStringList f { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别"),
        QStringLiteral("出生年月日"), QStringLiteral("民族"), QStringLiteral("学历"), QStringLiteral("联系电话一") };
    return f;
}

// The two copies of showing a query result.
void runQuery(benchmark::State& state, const RecordFilter& filter)
{
    RecordTable members;
    members.open(memberTable(int(state.range(0))));
    const QString prepared = benchDirectory() + QStringLiteral("/打印预备库");
    const QString result = benchDirectory() + QStringLiteral("/查询库");
    int found = 0;
    for (auto _ : state) {
        members.copyRecordsTo(prepared, filter);
        RecordTable p;
        p.open(prepared);
        p.copyRecordsTo(result, {}, displayFields());
        found = p.recordCount();
    }
    state.counters["found"] = found;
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

BENCHMARK(BM_KeywordQueryFew)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordQueryNone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordQueryMany)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombinedAndTwoRowsAndDates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombinedOrFourRowsAndDates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombinedDatesOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameQueryInitials)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameQueryPinyin)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
