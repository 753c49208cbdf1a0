#include "foundation/Backup.h"

#include "common/records/RecordTable.h"
#include "common/text/TextFile.h"
#include "foundation/DataStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace backup {

namespace {

using records::RecordTable;

const QString backupScratchName = QStringLiteral(".备份写入中");
const QString restoreScratchName = QStringLiteral(".恢复中");
const QString diaryFolder = QStringLiteral("记事本");
const QString addressBookFolder = QStringLiteral("通讯录");
const QString iniFileName = QStringLiteral("kqzt.ini");

std::function<bool(const QString&)>& swapHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString edb(const QString& table)
{
    return table + QStringLiteral(".edb");
}

QString edt(const QString& table)
{
    return table + QStringLiteral(".edt");
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A rename that replaces an existing file of the target name in one step.
bool renameOver(const QString& from, const QString& to, QString* error = nullptr)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return fail(
        error, QStringLiteral("无法把 %1 移到 %2：%3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

bool removeFileIfPresent(const QString& path, QString* error)
{
    if (exists(path) && !QFile::remove(path))
        return fail(error, QStringLiteral("无法删除文件 %1。").arg(path));
    return true;
}

// Removes a file, a link (never what it points to) or a folder with everything in it.
bool removeEntirely(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool makeFreshFolder(const QString& path, QString* error)
{
    if (!removeEntirely(path))
        return fail(error, QStringLiteral("无法清除临时文件夹 %1。").arg(path));
    if (!QDir().mkpath(path))
        return fail(error, QStringLiteral("无法建立文件夹 %1。").arg(path));
    return true;
}

// Replaces `to` by a copy of `from` through a temporary file beside it, so no half file is ever left.
bool copyFileWhole(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取文件 %1：%2").arg(from, source.errorString()));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("无法读取文件 %1：%2").arg(from, source.errorString()));
    return textfile::writeFileAtomically(to, bytes, error);
}

// Copies the folder `from` with everything in it into `to`, merged into what `to` holds: files of the same
// name are replaced, others stay. Symbolic links are not followed.
bool mergeFolder(const QString& from, const QString& to, QString* error)
{
    if (!QDir().mkpath(to))
        return fail(error, QStringLiteral("无法建立文件夹 %1。").arg(to));
    const QDir base(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + base.relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return fail(error, QStringLiteral("无法建立文件夹 %1。").arg(target));
        } else if (!copyFileWhole(source, target, error)) {
            return false;
        }
    }
    return true;
}

// The tables of a folder, opened by name; a table that does not open is kept with its error.
struct OpenedTables
{
    std::map<QString, std::unique_ptr<RecordTable>> tables;
    std::map<QString, QString> errors;

    void open(const QString& folder, const QString& name)
    {
        auto table = std::make_unique<RecordTable>();
        if (table->open(folder + QLatin1Char('/') + name))
            tables[name] = std::move(table);
        else
            errors[name] = table->errorString();
    }
    RecordTable* get(const QString& name) const
    {
        const auto it = tables.find(name);
        return it == tables.end() ? nullptr : it->second.get();
    }
};

// One rename of a restore's swap, kept to be undone.
struct Move
{
    QString from;
    QString to;
};

// The renames of a restore: each replaced item is moved aside into `oldFolder`, then its new copy from
// `newFolder` moved into place. A failure undoes every rename done so far, newest first.
class Swap
{
public:
    Swap(QString liveFolder, QString newFolder, QString oldFolder)
        : m_live(std::move(liveFolder))
        , m_new(std::move(newFolder))
        , m_old(std::move(oldFolder))
    {
    }

    // Puts the new copy of `relative` in place of the live one. Without a new copy the live item is only
    // moved aside (a memo file the restored table does not have, a left-over journal).
    bool replace(const QString& relative, QString* error)
    {
        const QString live = m_live + QLatin1Char('/') + relative;
        const QString fresh = m_new + QLatin1Char('/') + relative;
        const QString aside = m_old + QLatin1Char('/') + relative;
        if (exists(live)) {
            if (!QDir().mkpath(QFileInfo(aside).path()))
                return fail(error, QStringLiteral("无法建立文件夹 %1。").arg(QFileInfo(aside).path()));
            if (!move(live, aside, live, error))
                return false;
        }
        if (exists(fresh) && !move(fresh, live, live, error))
            return false;
        return true;
    }

    // Undoes every rename; false when one could not be undone (the old files then stay in the old folder).
    bool undo(QString* error)
    {
        bool whole = true;
        for (auto it = m_done.crbegin(); it != m_done.crend(); ++it) {
            QString problem;
            if (!renameOver(it->to, it->from, &problem)) {
                whole = false;
                if (error)
                    *error = problem;
            }
        }
        m_done.clear();
        return whole;
    }

private:
    bool move(const QString& from, const QString& to, const QString& live, QString* error)
    {
        if (swapHook() && !swapHook()(live))
            return fail(error, QStringLiteral("无法替换 %1。").arg(live));
        if (!renameOver(from, to, error))
            return false;
        m_done.append({ from, to });
        return true;
    }

    QString m_live;
    QString m_new;
    QString m_old;
    QList<Move> m_done;
};

} // namespace

const QStringList& backedUpTables()
{
    static const QStringList names { datastore::memberTable, datastore::operatorTable, datastore::basicSettingsTable,
        datastore::displayFieldTable, datastore::queryResultTable, datastore::customReportTable,
        datastore::reportBindingTable };
    return names;
}

bool writeBackup(const QString& backupFolder, QString* error)
{
    if (!QDir().mkpath(backupFolder))
        return fail(error, QStringLiteral("无法建立备份文件夹 %1。").arg(backupFolder));

    const QString dataFolder = datastore::dataDirectory();
    OpenedTables tables;
    for (const QString& name :
        { datastore::basicSettingsTable, datastore::operatorTable, datastore::memberTable, datastore::displayFieldTable,
            datastore::queryResultTable, datastore::customReportTable, datastore::reportBindingTable })
        tables.open(dataFolder, name);

    // Every table is written whole beside the backup before any of the backup's tables is replaced.
    const QString scratch = backupFolder + QLatin1Char('/') + backupScratchName;
    if (!makeFreshFolder(scratch, error))
        return false;
    auto dropScratch = [&] { QDir(scratch).removeRecursively(); };
    for (const QString& name : backedUpTables()) {
        RecordTable* table = tables.get(name);
        if (!table) {
            dropScratch();
            return fail(error, QStringLiteral("无法打开表“%1”：%2").arg(name, tables.errors[name]));
        }
        if (!table->copyRecordsTo(scratch + QLatin1Char('/') + name)) {
            const QString problem = table->errorString();
            dropScratch();
            return fail(error, QStringLiteral("无法复制表“%1”：%2").arg(name, problem));
        }
    }
    tables.tables.clear();

    // A record file only ever stands in the backup folder with its own memo file: the old record file goes
    // first, then the memo file, then the new record file.
    for (const QString& name : backedUpTables()) {
        const QString target = backupFolder + QLatin1Char('/') + name;
        const QString written = scratch + QLatin1Char('/') + name;
        const bool ok = removeFileIfPresent(edb(target), error)
            && removeFileIfPresent(edb(target) + QStringLiteral("-journal"), error)
            && (exists(edt(written)) ? renameOver(edt(written), edt(target), error)
                                     : removeFileIfPresent(edt(target), error))
            && renameOver(edb(written), edb(target), error);
        if (!ok) {
            dropScratch();
            return false;
        }
    }
    dropScratch();

    for (const QString& category : datastore::categoryNames()) {
        const QString list = datastore::categoryListPath(category);
        if (exists(list)
            && !copyFileWhole(list, backupFolder + QLatin1Char('/') + category + QStringLiteral("设置"), error))
            return false;
    }
    if (exists(datastore::iniPath())
        && !copyFileWhole(datastore::iniPath(), backupFolder + QLatin1Char('/') + iniFileName, error))
        return false;
    for (const QString& folder : { diaryFolder, addressBookFolder }) {
        const QString source = datastore::dataPath(folder);
        if (QFileInfo(source).isDir() && !mergeFolder(source, backupFolder + QLatin1Char('/') + folder, error))
            return false;
    }
    return true;
}

RestoreResult restoreBackup(const QString& backupFolder, QString* error)
{
    OpenedTables tables;
    tables.open(backupFolder, datastore::memberTable);
    if (!tables.get(datastore::memberTable)) {
        fail(error, tables.errors[datastore::memberTable]);
        return RestoreResult::NoBackup;
    }
    for (const QString& name : { datastore::basicSettingsTable, datastore::operatorTable, datastore::displayFieldTable,
             datastore::queryResultTable, datastore::customReportTable, datastore::reportBindingTable })
        tables.open(backupFolder, name);
    for (const QString& name : backedUpTables()) {
        if (!tables.get(name)) {
            fail(error, QStringLiteral("备份中的表“%1”无法打开：%2").arg(name, tables.errors[name]));
            return RestoreResult::Failed;
        }
    }

    // Everything is copied into a scratch folder inside the data directory first: the copies read every
    // record of the backup, and the swap below is then renames within one file system.
    const QString dataFolder = datastore::dataDirectory();
    const QString scratch = dataFolder + QLatin1Char('/') + restoreScratchName;
    const QString fresh = scratch + QStringLiteral("/new");
    const QString aside = scratch + QStringLiteral("/old");
    if (!makeFreshFolder(scratch, error) || !QDir().mkpath(fresh) || !QDir().mkpath(aside)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("无法建立文件夹 %1。").arg(scratch);
        QDir(scratch).removeRecursively();
        return RestoreResult::Failed;
    }
    auto failAndDrop = [&](const QString& problem) {
        QDir(scratch).removeRecursively();
        fail(error, problem);
        return RestoreResult::Failed;
    };

    for (const QString& name : backedUpTables()) {
        RecordTable* table = tables.get(name);
        if (!table->copyRecordsTo(fresh + QLatin1Char('/') + name))
            return failAndDrop(QStringLiteral("无法复制备份中的表“%1”：%2").arg(name, table->errorString()));
    }
    tables.tables.clear();

    QStringList replaced;
    for (const QString& name : backedUpTables())
        replaced << edt(name) << edb(name) + QStringLiteral("-journal") << edb(name);
    QString problem;
    if (!QDir().mkpath(fresh + QStringLiteral("/设置")))
        return failAndDrop(QStringLiteral("无法建立文件夹 %1。").arg(fresh + QStringLiteral("/设置")));
    for (const QString& category : datastore::categoryNames()) {
        const QString file = category + QStringLiteral("设置");
        const QString source = backupFolder + QLatin1Char('/') + file;
        if (!exists(source))
            continue;
        if (!copyFileWhole(source, fresh + QStringLiteral("/设置/") + file, &problem))
            return failAndDrop(problem);
        replaced << QStringLiteral("设置/") + file;
    }
    if (exists(backupFolder + QLatin1Char('/') + iniFileName)) {
        if (!copyFileWhole(
                backupFolder + QLatin1Char('/') + iniFileName, fresh + QLatin1Char('/') + iniFileName, &problem))
            return failAndDrop(problem);
        replaced << iniFileName;
    }
    for (const QString& folder : { diaryFolder, addressBookFolder }) {
        const QString source = backupFolder + QLatin1Char('/') + folder;
        if (!QFileInfo(source).isDir())
            continue;
        if (!mergeFolder(source, fresh + QLatin1Char('/') + folder, &problem))
            return failAndDrop(problem);
        replaced << folder;
    }

    Swap swap(dataFolder, fresh, aside);
    for (const QString& relative : replaced) {
        if (swap.replace(relative, &problem))
            continue;
        QString undoProblem;
        if (!swap.undo(&undoProblem)) {
            // The data that could not be put back stays in the scratch folder, never deleted.
            fail(error,
                QStringLiteral("%1\n有些文件未能复原，原来的文件保存在文件夹 %2 中：%3")
                    .arg(problem, aside, undoProblem));
            return RestoreResult::FailedPartly;
        }
        return failAndDrop(problem);
    }
    QDir(scratch).removeRecursively();
    return RestoreResult::Restored;
}

bool emptyMemberData(QString* error)
{
    {
        RecordTable members;
        if (!members.open(datastore::dataPath(datastore::memberTable)))
            return fail(error, QStringLiteral("无法打开会员表：%1").arg(members.errorString()));
        if (!members.removeAllRecords())
            return fail(error, QStringLiteral("无法清空会员表：%1").arg(members.errorString()));
    }
    const QString folders = datastore::dataPath(QStringLiteral("zszl"));
    if (!removeEntirely(folders))
        return fail(error, QStringLiteral("无法删除文件夹 %1。").arg(folders));
    if (!QDir().mkpath(folders))
        return fail(error, QStringLiteral("无法建立文件夹 %1。").arg(folders));
    return true;
}

void setRestoreSwapHook(std::function<bool(const QString& livePath)> hook)
{
    swapHook() = std::move(hook);
}

} // namespace backup
