#pragma once

#include "bench/BenchMembers.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Installer.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace benchmembers {

// A fresh installed data directory, the current directory while the object lives. A failure ends the
// benchmark run: a benchmark on a half-made directory measures nothing.
class ScopedInstalledData
{
public:
    ScopedInstalledData()
        : m_previous(QDir::currentPath())
    {
        QString error;
        if (!installDataDirectory(file(QStringLiteral("data")), &error))
            qFatal("installing the data directory failed: %s", qPrintable(error));
        QDir::setCurrent(file(QStringLiteral("data")));
    }
    ~ScopedInstalledData() { QDir::setCurrent(m_previous); }
    ScopedInstalledData(const ScopedInstalledData&) = delete;
    ScopedInstalledData& operator=(const ScopedInstalledData&) = delete;

    // A file beside the data directory (its own folder is file("data")).
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The member table 数据库 of the directory, open.
    static void openMembers(records::RecordTable& members)
    {
        if (!members.open(datastore::dataPath(datastore::memberTable)))
            qFatal("no member table: %s", qPrintable(members.errorString()));
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The folder of the generated tables: MATCHDESK_BENCH_DIR when set, which keeps them between runs
// (bench/engine_sqlite_compare.sh), else a temporary folder of the run.
inline QString benchDirectory()
{
    static QTemporaryDir temp;
    const QByteArray env = qgetenv("MATCHDESK_BENCH_DIR");
    if (!env.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(env));
        return QString::fromLocal8Bit(env);
    }
    return temp.path();
}

// The path of a member table of `count` generated members in benchDirectory(), made once per size (and
// kept from an earlier run when it holds that many).
inline QString generatedMemberTable(int count)
{
    static std::map<int, QString> made;
    if (auto it = made.find(count); it != made.end())
        return it->second;
    const QString path = benchDirectory() + QStringLiteral("/members_%1").arg(count);
    records::RecordTable t;
    if (!t.open(path) || t.recordCount() != count) {
        t.close();
        writeGeneratedMemberTable(path, count);
    }
    made[count] = path;
    return path;
}

// An installed data directory with `count` generated members, made once per size; it becomes the
// current directory. With MATCHDESK_BENCH_DIR set, its member table is a copy of generatedMemberTable(),
// so that a later program run does not generate it again.
inline void useDataDirectory(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    auto& dir = made[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        installDataDirectory(dir->path(), nullptr);
        QDir::setCurrent(dir->path());
        const QString members = datastore::dataPath(datastore::memberTable);
        if (qEnvironmentVariableIsEmpty("MATCHDESK_BENCH_DIR")) {
            records::RecordTable table;
            table.open(members);
            addGeneratedMembers(table, count);
        } else {
            const QString kept = generatedMemberTable(count);
            for (const char* ext : { ".edb", ".edt" }) {
                QFile::remove(members + QLatin1String(ext));
                QFile::copy(kept + QLatin1String(ext), members + QLatin1String(ext));
            }
        }
    }
    QDir::setCurrent(dir->path());
}

} // namespace benchmembers
