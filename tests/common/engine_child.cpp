// Runs one bulk write of the record engine and kills itself in the middle of it, so the test that
// starts it can check that the tables are still whole afterwards.
#include "common/records/RecordTable.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString op = QString::fromUtf8(argv[1]);
    const QString source = QString::fromUtf8(argv[2]);
    const QString target = QString::fromUtf8(argv[3]);
    // Purge and remove-all are single statements: they are killed between their two steps.
    const bool singleStep = op == QLatin1String("purge") || op == QLatin1String("removeall");
    const qint64 killAt = singleStep ? 0 : (argc > 4 ? QByteArray(argv[4]).toLongLong() : 2000);
    // With a stage named, the write is killed when it reaches that stage instead.
    const QString stage = argc > 5 ? QString::fromUtf8(argv[5]) : QString();
    if (stage.isEmpty()) {
        records::setBulkWriteProgressHook([killAt](qint64 n) {
            if (n >= killAt)
                std::raise(SIGKILL);
        });
    } else {
        const std::pair<const char*, records::BulkWriteStage> stages[] = {
            { "written", records::BulkWriteStage::RecordsWritten },
            { "complete", records::BulkWriteStage::FilesComplete },
            { "memo", records::BulkWriteStage::MemoFileInPlace },
            { "placed", records::BulkWriteStage::TableInPlace },
        };
        for (const auto& [name, value] : stages)
            if (stage == QLatin1String(name))
                records::setBulkWriteStageHook([at = value](records::BulkWriteStage reached) {
                    if (reached == at)
                        std::raise(SIGKILL);
                });
    }
    records::RecordTable t;
    if (!t.open(source))
        return 3;
    bool ok = false;
    if (op == QLatin1String("copy"))
        ok = t.copyRecordsTo(target);
    else if (op == QLatin1String("copytwo"))
        ok = t.copyRecordsToTables(
            { { target, {} }, { target + QStringLiteral("_names"), { QStringLiteral("name") } } });
    else if (op == QLatin1String("copyfiltered"))
        ok = t.copyRecordsTo(target,
            records::RecordFilter::matching(records::RecordCondition::anyFieldContains({ 2 }, QStringLiteral("r49"))));
    else if (op == QLatin1String("copyroutine"))
        ok = t.copyRecordsTo(target, [](const records::RecordTable& r) { return r.readField(1).integer() % 3 != 0; });
    else if (op == QLatin1String("create"))
        ok = records::RecordTable::createTable(target, t.fields());
    else if (op == QLatin1String("sort"))
        ok = t.sortTableByField(target, QStringLiteral("name"));
    else if (op == QLatin1String("append")) {
        records::RecordTable other;
        if (!other.open(target))
            return 3;
        ok = other.appendRecordsFrom(t);
    } else if (op == QLatin1String("purge")) {
        ok = t.deleteRecords([](const records::RecordTable& r) { return r.readField(1).integer() % 2 == 0; })
            && t.purgeDeletedRecords();
    } else if (op == QLatin1String("removeall"))
        ok = t.removeAllRecords();
    std::fprintf(stderr, "not killed: %s\n", ok ? "ok" : qPrintable(t.errorString()));
    return 4;
}
