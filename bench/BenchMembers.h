#pragma once

// The generated members of the benchmarks: tables of any size with plausible, varied values (names,
// dates, categories, an address and a phone number), the same for the same size.
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>

namespace benchmembers {

// The values of generated member `i`, every field of the member table in order; `rng` picks them.
inline QList<records::Value> generatedMember(std::mt19937& rng, int i)
{
    using records::Value;
    const auto pick = [&rng](const QStringList& list) { return list[int(rng() % list.size())]; };
    static const QStringList surnames { QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"),
        QStringLiteral("赵"), QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("单") };
    static const QStringList given { QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"),
        QStringLiteral("敏"), QStringLiteral("静"), QStringLiteral("强"), QStringLiteral("磊"), QStringLiteral("行") };
    static const QStringList nations { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族"),
        QStringLiteral("蒙古族"), QStringLiteral("壮族") };
    static const QStringList education { QStringLiteral("大专"), QStringLiteral("本科"), QStringLiteral("硕士"),
        QStringLiteral("高中") };
    static const QStringList marriage { QStringLiteral("未婚"), QStringLiteral("离异"), QStringLiteral("丧偶") };
    static const QStringList income { QStringLiteral("2000以下"), QStringLiteral("2000-5000"),
        QStringLiteral("5000以上") };
    const auto dateText = [&rng](int fromYear, int years) {
        return QStringLiteral("%1-%2-%3")
            .arg(fromYear + int(rng() % years))
            .arg(1 + int(rng() % 12), 2, 10, QLatin1Char('0'))
            .arg(1 + int(rng() % 28), 2, 10, QLatin1Char('0'));
    };
    QList<Value> v;
    for (int f = 1; f <= 29; ++f)
        v << Value(QString());
    v[0] = Value(dateText(2000, 20));
    v[member::cardNumberPosition - 1] = Value(QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')));
    v[member::namePosition - 1] = Value(pick(surnames) + pick(given) + pick(given));
    v[member::sexPosition - 1] = Value(rng() % 2 ? QStringLiteral("男") : QStringLiteral("女"));
    v[member::birthDatePosition - 1] = Value(dateText(1950, 50));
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
    return v;
}

// Adds `count` generated members to the open `table` in one transaction; the size seeds the choice.
inline void addGeneratedMembers(records::RecordTable& table, int count)
{
    std::mt19937 rng(count);
    table.beginTransaction();
    for (int i = 0; i < count; ++i)
        table.addRecord(generatedMember(rng, i));
    table.commitTransaction();
}

// Makes the member table at `path` anew with `count` generated members.
inline void writeGeneratedMemberTable(const QString& path, int count)
{
    records::RecordTable::createTable(path, member::fieldDefinitions());
    records::RecordTable table;
    table.open(path);
    addGeneratedMembers(table, count);
}

// The display fields the engine benchmarks copy into 查询库.
inline const QStringList& displayFields()
{
    static const QStringList f { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别"),
        QStringLiteral("出生年月日"), QStringLiteral("民族"), QStringLiteral("学历"), QStringLiteral("联系电话一") };
    return f;
}

// MATCHDESK_BENCH_FIRST=1: a case times the first operation of its program run, with nothing run before
// it (bench/engine_sqlite_compare.sh runs such a case with --benchmark_min_time=0.000001: one iteration).
inline bool firstRunOnly()
{
    return qEnvironmentVariableIntValue("MATCHDESK_BENCH_FIRST") == 1;
}

// Runs `operation` once untimed, then as the benchmark's loop: the first operation of a program run also
// fills SQLite's page cache and checks what a table holds once. With firstRunOnly() the first one is timed.
template <typename Operation> void timed(benchmark::State& state, const Operation& operation)
{
    if (!firstRunOnly())
        operation();
    for (auto _ : state)
        benchmark::DoNotOptimize(operation());
}

// Runs `operation` on `table` as timed() does, with the table opened from `path` first. The first operation of a
// program run is timed from the table's open, as a window's first action opens its table and the sqlite3
// shell's first statement reads the files' schema.
template <typename Operation>
void timedFromOpen(
    benchmark::State& state, records::RecordTable& table, const QString& path, const Operation& operation)
{
    if (!firstRunOnly()) {
        table.open(path);
        operation();
    }
    for (auto _ : state) {
        if (firstRunOnly())
            table.open(path);
        benchmark::DoNotOptimize(operation());
    }
}

// The member counts of the benchmarks set beside the shell: 1 000, 10 000 and 100 000, and the count in
// MATCHDESK_BENCH_MEMBERS when it is set (bench/engine_sqlite_compare.sh runs 1 000 000 so), which is left
// out otherwise: generating a million members takes a while.
inline int extraMemberCount()
{
    const int n = qEnvironmentVariableIntValue("MATCHDESK_BENCH_MEMBERS");
    return n == 1000 || n == 10000 || n == 100000 ? 0 : std::max(n, 0);
}
inline void memberCounts(benchmark::internal::Benchmark* b)
{
    for (const int n : { 1000, 10000, 100000 })
        b->Arg(n);
    if (extraMemberCount() > 0)
        b->Arg(extraMemberCount());
}

// The main of a benchmark program under the application `App`; a widget benchmark runs offscreen unless
// told otherwise.
template <typename App> int runBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchmembers
