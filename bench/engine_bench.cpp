// Engine time of the member-list operations on generated member tables of 1 000, 10 000 and 100 000
// members: the tree filter's copy, the keyword query's filter over 31 fields, the sort and a count.
// Set MATCHDESK_BENCH_DIR to keep the generated tables (bench/engine_sqlite_compare.sh reads them).
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/text/TextRoutines.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <random>

using namespace records;

namespace {

QString benchDirectory()
{
    static QTemporaryDir temp;
    const QByteArray env = qgetenv("MATCHDESK_BENCH_DIR");
    if (!env.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(env));
        return QString::fromLocal8Bit(env);
    }
    return temp.path();
}

// A member table of `count` generated members, made once per size.
QString memberTable(int count)
{
    static std::map<int, QString> made;
    if (auto it = made.find(count); it != made.end())
        return it->second;
    const QString path = benchDirectory() + QStringLiteral("/members_%1").arg(count);
    RecordTable t;
    if (!t.open(path) || t.recordCount() != count) {
        t.close();
        RecordTable::createTable(path, member::fieldDefinitions());
        t.open(path);
        std::mt19937 rng(count);
        const QStringList surnames { QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"),
            QStringLiteral("赵"), QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨") };
        const QStringList given { QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"),
            QStringLiteral("敏"), QStringLiteral("静"), QStringLiteral("强"), QStringLiteral("磊") };
        const QStringList nations { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族"),
            QStringLiteral("蒙古族"), QStringLiteral("壮族") };
        const QStringList education { QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"),
            QStringLiteral("高中") };
        t.beginTransaction();
        for (int i = 0; i < count; ++i) {
            QList<Value> v;
            for (int f = 1; f <= 29; ++f)
                v << Value(QString());
            v[0] = Value(QStringLiteral("2020-%1-%2")
                             .arg(1 + rng() % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + rng() % 28, 2, 10, QLatin1Char('0')));
            v[1] = Value(QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')));
            v[2] = Value(surnames[rng() % surnames.size()] + given[rng() % given.size()] + given[rng() % given.size()]);
            v[3] = Value(rng() % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            v[4] = Value(QStringLiteral("%1-%2-%3")
                             .arg(1950 + rng() % 50)
                             .arg(1 + rng() % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + rng() % 28, 2, 10, QLatin1Char('0')));
            v[5] = Value(nations[rng() % nations.size()]);
            v[6] = Value(QStringLiteral("中国"));
            v[7] = Value(QStringLiteral("北京市海淀区"));
            v[13] = Value(QStringLiteral("某某科技有限公司"));
            v[16] = Value(education[rng() % education.size()]);
            v[18] = Value(QStringLiteral("北京市朝阳区建国路%1号").arg(rng() % 500));
            v[20] = Value(QStringLiteral("138%1").arg(rng() % 100000000, 8, 10, QLatin1Char('0')));
            v << Value::memo(QStringLiteral("父母健在，有一个妹妹"))
              << Value::memo(QStringLiteral("身体健康，性格开朗"));
            t.addRecord(v);
        }
        t.commitTransaction();
    }
    made[count] = path;
    return path;
}

const QStringList& displayFields()
{
    static const QStringList f { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别"),
        QStringLiteral("出生年月日"), QStringLiteral("民族"), QStringLiteral("学历"), QStringLiteral("联系电话一") };
    return f;
}

void BM_TreeFilterCopy(benchmark::State& state)
{
    RecordTable t;
    t.open(memberTable(int(state.range(0))));
    const QString target = benchDirectory() + QStringLiteral("/查询库");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            t.copyRecordsTo(target, RecordFilter::fieldEquals(17, QStringLiteral("本科")), displayFields()));
}

void BM_TreeFilterCopyByRoutine(benchmark::State& state)
{
    RecordTable t;
    t.open(memberTable(int(state.range(0))));
    const QString target = benchDirectory() + QStringLiteral("/查询库");
    const RecordFilter f = [](const RecordTable& r) { return r.readField(17).text() == QStringLiteral("本科"); };
    for (auto _ : state)
        benchmark::DoNotOptimize(t.copyRecordsTo(target, f, displayFields()));
}

void BM_KeywordFilterCopy(benchmark::State& state)
{
    RecordTable t;
    t.open(memberTable(int(state.range(0))));
    const QString target = benchDirectory() + QStringLiteral("/打印预备库");
    const QString keyword = QStringLiteral("朝阳区建国路42号");
    const RecordFilter f = [&keyword](const RecordTable& r) {
        for (int i = 1; i <= 31; ++i)
            if (text::findText(r.readField(i).text(), keyword) > 0)
                return true;
        return false;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(t.copyRecordsTo(target, f));
}

void BM_SortByField(benchmark::State& state)
{
    RecordTable t;
    t.open(memberTable(int(state.range(0))));
    const QString target = benchDirectory() + QStringLiteral("/排序库");
    for (auto _ : state)
        benchmark::DoNotOptimize(t.sortTableByField(target, QStringLiteral("姓名")));
}

void BM_CountWhere(benchmark::State& state)
{
    RecordTable t;
    t.open(memberTable(int(state.range(0))));
    const RecordFilter f = [](const RecordTable& r) { return r.readField(4).text() == QStringLiteral("女"); };
    for (auto _ : state)
        benchmark::DoNotOptimize(t.countRecordsWhere(f));
}

} // namespace

BENCHMARK(BM_TreeFilterCopy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFilterCopyByRoutine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordFilterCopy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByField)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountWhere)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
