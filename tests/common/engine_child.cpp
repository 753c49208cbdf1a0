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
    records::setBulkWriteProgressHook([killAt](qint64 n) {
        if (n >= killAt)
            std::raise(SIGKILL);
    });
    records::RecordTable t;
    if (!t.open(source))
        return 3;
    bool ok = false;
    if (op == QLatin1String("copy"))
        ok = t.copyRecordsTo(target);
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
