#include "foundation/logic/Backup.h"

#include "common/ErrorText.h"
#include "common/SystemErrors.h"
#include "common/records/RecordTable.h"
#include "common/text/TextFile.h"
#include "foundation/logic/DataStore.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace backup {

namespace {

using records::RecordTable;

const QString backupScratchName = QStringLiteral(".备份写入中");
const QString restoreScratchName = QStringLiteral(".恢复中");
const QString diaryFolder = QStringLiteral("记事本");
const QString addressBookFolder = QStringLiteral("通讯录");
const QString iniFileName = QStringLiteral("kqzt.ini");

std::function<SwapHookAnswer(const QString&)>& swapHook()
{
    static std::function<SwapHookAnswer(const QString&)> hook;
    return hook;
}

using errortext::fail;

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
    const int failure = errno;
    return fail(error, QStringLiteral("无法把 %1 移到 %2：%3").arg(from, to, systemerrors::reason(failure)));
}

// Creates a folder with every missing folder above it; the reason of a failure is the system's.
bool makeFolder(const QString& path, QString* error, const QString& what = QStringLiteral("文件夹"))
{
    errno = 0;
    if (QDir().mkpath(path))
        return true;
    const int failure = errno;
    const QString reason = failure != 0 ? systemerrors::reason(failure) : systemerrors::probeWriteReason(path);
    return fail(error,
        reason.isEmpty() ? QStringLiteral("无法建立%1 %2。").arg(what, path)
                         : QStringLiteral("无法建立%1 %2：%3").arg(what, path, reason));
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
    if (!makeFolder(path, error))
        return false;
    return true;
}

// Replaces `to` by a copy of `from` through a temporary file beside it, so no half file is ever left.
bool copyFileWhole(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    errno = 0;
    bool read = source.open(QIODevice::ReadOnly);
    QByteArray bytes;
    if (read) {
        bytes = source.readAll();
        read = source.error() == QFileDevice::NoError;
    }
    if (!read) {
        const int failure = errno;
        return fail(error,
            QStringLiteral("无法读取文件 %1：%2")
                .arg(from, systemerrors::deviceReason(source, failure, systemerrors::Access::Read)));
    }
    return textfile::writeFileAtomically(to, bytes, error);
}

// Copies the folder `from` with everything in it into `to`, merged into what `to` holds: files of the same
// name are replaced, others stay. Symbolic links are not followed.
bool mergeFolder(const QString& from, const QString& to, QString* error)
{
    if (!makeFolder(to, error))
        return false;
    const QDir base(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + base.relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!makeFolder(target, error))
                return false;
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

// The restore's swap. Before the first rename a journal naming every item to replace is written into the
// scratch folder; each live item is then moved aside into old/ and its new copy moved from new/ into place.
// When the swap is complete the journal is renamed to the done marker. A restore killed during the swap
// (power cut, crash) thus leaves a scratch folder that tells how to put the old files back: the next restore,
// or the opening of the restore window, rolls it back instead of deleting the only copy of the old data.
const QString journalName = QStringLiteral("交换日志");
const QString doneMarkerName = QStringLiteral("交换完成");
const QString journalSwapPhase = QStringLiteral("交换");

// One item of the swap: a file or a folder of the data directory, by its path relative to it.
struct SwapItem
{
    QString relative;
    bool hadLive = false; // the data directory held the item before the swap
    bool hadFresh = false; // the restore brings a new copy of it
};

struct ScratchFolders
{
    QString live; // the data directory
    QString scratch;
    QString fresh() const { return scratch + QStringLiteral("/new"); }
    QString aside() const { return scratch + QStringLiteral("/old"); }
    QString journal() const { return scratch + QLatin1Char('/') + journalName; }
    QString doneMarker() const { return scratch + QLatin1Char('/') + doneMarkerName; }
    QString livePath(const QString& relative) const { return live + QLatin1Char('/') + relative; }
    QString freshPath(const QString& relative) const { return fresh() + QLatin1Char('/') + relative; }
    QString asidePath(const QString& relative) const { return aside() + QLatin1Char('/') + relative; }
};

ScratchFolders restoreScratch()
{
    const QString live = datastore::dataDirectory();
    return { live, live + QLatin1Char('/') + restoreScratchName };
}

bool writeJournal(const ScratchFolders& folders, const QList<SwapItem>& items, QString* error)
{
    QStringList lines { journalSwapPhase };
    for (const SwapItem& item : items)
        lines << QStringLiteral("%1%2\t%3")
                     .arg(item.hadLive ? QLatin1Char('1') : QLatin1Char('0'))
                     .arg(item.hadFresh ? QLatin1Char('1') : QLatin1Char('0'))
                     .arg(item.relative);
    return textfile::writeLines(folders.journal(), lines, error);
}

std::optional<QList<SwapItem>> readJournal(const ScratchFolders& folders, QString* error)
{
    const textfile::ReadResult read = textfile::readLines(folders.journal());
    if (!read.ok || read.hadInvalidBytes || read.lines.value(0) != journalSwapPhase) {
        fail(error, QStringLiteral("无法读取数据恢复的交换日志 %1。").arg(folders.journal()));
        return std::nullopt;
    }
    QList<SwapItem> items;
    for (qsizetype i = 1; i < read.lines.size(); ++i) {
        const QString& line = read.lines.at(i);
        const QString relative = line.mid(3);
        const bool wellFormed = line.size() > 3 && line.at(2) == QLatin1Char('\t')
            && !relative.contains(QLatin1String("..")) && !relative.startsWith(QLatin1Char('/'));
        if (!wellFormed) {
            fail(error, QStringLiteral("数据恢复的交换日志 %1 已损坏。").arg(folders.journal()));
            return std::nullopt;
        }
        items.append({ relative, line.at(0) == QLatin1Char('1'), line.at(1) == QLatin1Char('1') });
    }
    return items;
}

// The newest modification time of a file or of the files inside a folder. A folder's own time is left out:
// moving a folder to another parent rewrites its ".." entry, which some file systems count as a change.
QDateTime newestChange(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return info.lastModified();
    QDateTime newest;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QDateTime changed = it.fileInfo().lastModified();
        if (!newest.isValid() || changed > newest)
            newest = changed;
    }
    return newest;
}

// The first new copy that was moved into the data directory and has been changed since the journal was
// written, that is worked on after the restore was killed; empty when there is none. Rolling back would
// throw that work away.
QString changedSinceTheSwap(const ScratchFolders& folders, const QList<SwapItem>& items)
{
    const QDateTime journalTime = QFileInfo(folders.journal()).lastModified();
    for (const SwapItem& item : items) {
        const QString live = folders.livePath(item.relative);
        const bool liveIsNewCopy = exists(live)
            && (exists(folders.asidePath(item.relative))
                || (!item.hadLive && item.hadFresh && !exists(folders.freshPath(item.relative))));
        const QDateTime changed = liveIsNewCopy ? newestChange(live) : QDateTime();
        if (changed.isValid() && changed > journalTime)
            return live;
    }
    return {};
}

// Puts back what the swap of `items` replaced, from the journal's knowledge only, so that it also works
// after a restore that was killed at any point of its swap. Each step is a rename and can be repeated: a
// rollback that is itself interrupted is finished by the next one.
bool rollBack(const ScratchFolders& folders, const QList<SwapItem>& items, QString* error)
{
    bool whole = true;
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const QString live = folders.livePath(it->relative);
        const QString fresh = folders.freshPath(it->relative);
        const QString aside = folders.asidePath(it->relative);
        QString problem;
        bool ok = true;
        if (exists(aside)) {
            // The old item was moved aside; whatever stands in its place is the new copy.
            if (exists(live))
                ok = exists(fresh) ? removeEntirely(live) : renameOver(live, fresh, &problem);
            ok = ok && renameOver(aside, live, &problem);
        } else if (!it->hadLive && it->hadFresh && exists(live) && !exists(fresh)) {
            // Nothing stood there before: the item is the new copy moved in.
            ok = renameOver(live, fresh, &problem);
        }
        if (!ok) {
            whole = false;
            if (error)
                *error = problem.isEmpty() ? QStringLiteral("无法复原 %1。").arg(live) : problem;
        }
    }
    return whole;
}

// True when a folder holds a file anywhere inside it (empty sub-folders do not count).
bool holdsFiles(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return it.hasNext();
}

// Removes the scratch folder of a finished or rolled-back restore. The old copies go first and the journal
// or marker last, so an interruption here still leaves a scratch folder that explains itself.
void dropScratch(const ScratchFolders& folders)
{
    QDir(folders.aside()).removeRecursively();
    QDir(folders.fresh()).removeRecursively();
    QDir(folders.scratch).removeRecursively();
}

SwapHookAnswer askSwapHook(const QString& path)
{
    return swapHook() ? swapHook()(path) : SwapHookAnswer::Go;
}

// The backup folder and its two neighbours on the same drive: the new backup is written whole into `fresh`;
// where the file system cannot exchange two folders in one step, the earlier backup waits in `aside` while
// the new one is moved into place.
struct BackupFolders
{
    QString live;
    QString parent;
    QString fresh;
    QString aside;
};

// The folder a backup is written into or read from: the backup folder, or the folder a link of its name
// points to (a backup kept on another disk), so the backup's neighbours lie beside the folder that is
// replaced. A file of that name, or a link to anything but a folder, is the user's and is never replaced.
std::optional<QString> ownBackupFolder(const QString& backupFolder, QString* error)
{
    const QFileInfo info(QDir::cleanPath(backupFolder));
    if (info.isSymLink()) {
        if (info.isDir())
            return info.canonicalFilePath();
        fail(error,
            QStringLiteral("%1 是一个链接，它指向的 %2 不存在或不是文件夹。")
                .arg(info.filePath(), QDir::cleanPath(info.symLinkTarget())));
        return std::nullopt;
    }
    if (info.exists() && !info.isDir()) {
        fail(error, QStringLiteral("%1 是一个文件，不是备份文件夹。请把这个文件改名或移走。").arg(info.filePath()));
        return std::nullopt;
    }
    return info.filePath();
}

BackupFolders backupFolders(const QString& backupFolder)
{
    const QFileInfo info(QDir::cleanPath(backupFolder));
    const QString parent = info.path();
    const QString prefix = parent + QStringLiteral("/.") + info.fileName();
    return { info.filePath(), parent, prefix + QStringLiteral(".写入中"), prefix + QStringLiteral(".旧") };
}

std::function<SwapHookAnswer(BackupSwapStep)>& backupSwapHook()
{
    static std::function<SwapHookAnswer(BackupSwapStep)> hook;
    return hook;
}

// The files of a table in a backup folder: the record file, the memo file and what the engine keeps beside
// them while it writes.
bool isTableFile(const QString& name)
{
    for (const QString& table : backedUpTables())
        if (name.startsWith(table + QStringLiteral(".ed")))
            return true;
    return false;
}

// Copies into `fresh` every file of the earlier backup `live` that the new backup did not write, except the
// tables' files and the scratch folder that older versions kept inside the backup folder.
bool carryOver(const QString& live, const QString& fresh, QString* error)
{
    const QDir base(live);
    QDirIterator it(live, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = base.relativeFilePath(source);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (top == backupScratchName || (top == relative && isTableFile(relative)))
            continue;
        const QString target = fresh + QLatin1Char('/') + relative;
        if (exists(target))
            continue;
        if (!makeFolder(QFileInfo(target).path(), error))
            return false;
        if (!copyFileWhole(source, target, error))
            return false;
    }
    return true;
}

// Puts the new backup in place of the earlier one. Where the file system can, both folders swap places in
// one step; elsewhere the earlier backup is moved aside, the new one moved in and, should that fail, the
// earlier one moved back. Either way a kill leaves a whole backup in place or, between the two moves, the
// earlier one aside, where settleInterruptedBackup finds it. The earlier backup is removed last.
bool swapInBackup(const BackupFolders& folders, bool& stopped, QString* error)
{
    auto ask = [&](BackupSwapStep step) {
        const SwapHookAnswer answer = backupSwapHook() ? backupSwapHook()(step) : SwapHookAnswer::Go;
        stopped = answer == SwapHookAnswer::Stop;
        return answer;
    };
    auto stop = [&] { return fail(error, QStringLiteral("数据备份在替换备份文件夹时中断。")); };
    const QByteArray live = QFile::encodeName(folders.live);
    const QByteArray fresh = QFile::encodeName(folders.fresh);
    if (exists(folders.live)) {
        const SwapHookAnswer answer = ask(BackupSwapStep::Exchange);
        if (stopped)
            return stop();
        if (answer == SwapHookAnswer::Go
            && ::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, live.constData(), RENAME_EXCHANGE) == 0) {
            // The scratch folder now holds the earlier backup.
            if (ask(BackupSwapStep::RemoveEarlier) == SwapHookAnswer::Stop)
                return stop();
            removeEntirely(folders.fresh);
            return true;
        }
        const SwapHookAnswer aside = ask(BackupSwapStep::MoveEarlierAside);
        if (stopped)
            return stop();
        if (aside == SwapHookAnswer::Fail)
            return fail(error, QStringLiteral("无法把 %1 移到 %2。").arg(folders.live, folders.aside));
        if (!renameOver(folders.live, folders.aside, error))
            return false;
    }
    const SwapHookAnswer moveIn = ask(BackupSwapStep::MoveNewIn);
    if (stopped)
        return stop();
    QString problem;
    if (moveIn == SwapHookAnswer::Fail)
        problem = QStringLiteral("无法把 %1 移到 %2。").arg(folders.fresh, folders.live);
    else
        renameOver(folders.fresh, folders.live, &problem);
    if (!problem.isEmpty()) {
        if (exists(folders.aside) && !renameOver(folders.aside, folders.live))
            problem += QStringLiteral("\n原来的备份保存在文件夹 %1 中。").arg(folders.aside);
        return fail(error, problem);
    }
    if (exists(folders.aside)) {
        if (ask(BackupSwapStep::RemoveEarlier) == SwapHookAnswer::Stop)
            return stop();
        removeEntirely(folders.aside);
    }
    return true;
}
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
    const std::optional<QString> own = ownBackupFolder(backupFolder, error);
    if (!own)
        return false;
    const BackupFolders folders = backupFolders(*own);
    if (!makeFolder(folders.parent, error, QStringLiteral("备份文件夹")))
        return false;
    // What a killed backup left: the earlier backup goes back into place, the scratch folders go.
    if (!settleInterruptedBackup(*own, error))
        return false;
    if (!removeEntirely(folders.aside))
        return fail(error, QStringLiteral("无法清除临时文件夹 %1。").arg(folders.aside));

    const QString dataFolder = datastore::dataDirectory();
    OpenedTables tables;
    for (const QString& name :
        { datastore::basicSettingsTable, datastore::operatorTable, datastore::memberTable, datastore::displayFieldTable,
            datastore::queryResultTable, datastore::customReportTable, datastore::reportBindingTable })
        tables.open(dataFolder, name);

    // The whole new backup is written beside the backup folder first.
    const QString fresh = folders.fresh;
    if (!makeFreshFolder(fresh, error))
        return false;
    auto failAndDrop = [&](const QString& problem) {
        removeEntirely(fresh);
        return fail(error, problem);
    };
    for (const QString& name : backedUpTables()) {
        RecordTable* table = tables.get(name);
        if (!table)
            return failAndDrop(QStringLiteral("无法打开表“%1”：%2").arg(name, tables.errors[name]));
        if (!table->copyRecordsTo(fresh + QLatin1Char('/') + name))
            return failAndDrop(QStringLiteral("无法复制表“%1”：%2").arg(name, table->errorString()));
    }
    tables.tables.clear();

    QString problem;
    for (const QString& category : datastore::categoryNames()) {
        const QString list = datastore::categoryListPath(category);
        if (exists(list)
            && !copyFileWhole(list, fresh + QLatin1Char('/') + category + QStringLiteral("设置"), &problem))
            return failAndDrop(problem);
    }
    if (exists(datastore::iniPath())
        && !copyFileWhole(datastore::iniPath(), fresh + QLatin1Char('/') + iniFileName, &problem))
        return failAndDrop(problem);
    for (const QString& folder : { diaryFolder, addressBookFolder }) {
        const QString source = datastore::dataPath(folder);
        if (QFileInfo(source).isDir() && !mergeFolder(source, fresh + QLatin1Char('/') + folder, &problem))
            return failAndDrop(problem);
    }
    // What the earlier backup holds beyond this one stays in the backup (a diary whose operator is gone, a
    // list missing from the data directory); its tables never do, a stale memo file least of all.
    if (QFileInfo(folders.live).isDir() && !carryOver(folders.live, fresh, &problem))
        return failAndDrop(problem);

    bool stopped = false;
    if (!swapInBackup(folders, stopped, &problem))
        return stopped ? fail(error, problem) : failAndDrop(problem);
    return true;
}

bool settleInterruptedBackup(const QString& backupFolder, QString* error)
{
    const std::optional<QString> own = ownBackupFolder(backupFolder, error);
    if (!own)
        return false;
    const BackupFolders folders = backupFolders(*own);
    if (!exists(folders.live) && QFileInfo(folders.aside).isDir() && !renameOver(folders.aside, folders.live, error))
        return false;
    if (!removeEntirely(folders.fresh))
        return fail(error, QStringLiteral("无法清除临时文件夹 %1。").arg(folders.fresh));
    return true;
}

RecoveryResult recoverInterruptedRestore(QString* error)
{
    const ScratchFolders folders = restoreScratch();
    if (!exists(folders.scratch))
        return RecoveryResult::NothingLeft;
    if (exists(folders.doneMarker())) {
        // The swap was complete: the data directory is the restored one, only the old copies are left.
        dropScratch(folders);
        return RecoveryResult::Cleared;
    }
    if (!exists(folders.journal())) {
        // Killed while copying: nothing of the data directory had been moved yet. Old files without a
        // journal are never deleted: nothing would tell where they belong.
        if (holdsFiles(folders.aside())) {
            fail(error,
                QStringLiteral("文件夹 %1 中保存着一次未完成的数据恢复之前的文件，请先检查并处理该文件夹。")
                    .arg(folders.scratch));
            return RecoveryResult::Failed;
        }
        dropScratch(folders);
        return RecoveryResult::Cleared;
    }
    const std::optional<QList<SwapItem>> items = readJournal(folders, error);
    if (!items)
        return RecoveryResult::Failed;
    const QString changed = changedSinceTheSwap(folders, *items);
    if (!changed.isEmpty()) {
        fail(error,
            QStringLiteral("%1 在那次未完成的数据恢复之后又被修改过，不能自动复原。原来的文件保存在文件夹 %2 中。")
                .arg(changed, folders.aside()));
        return RecoveryResult::Failed;
    }
    QString problem;
    if (!rollBack(folders, *items, &problem)) {
        fail(error,
            QStringLiteral("%1\n有些文件未能复原，原来的文件保存在文件夹 %2 中。").arg(problem, folders.aside()));
        return RecoveryResult::Failed;
    }
    dropScratch(folders);
    return RecoveryResult::RolledBack;
}

RestoreResult restoreBackup(const QString& givenFolder, QString* error)
{
    // A file of the backup folder's name holds no backup; a link is read through.
    const std::optional<QString> own = ownBackupFolder(givenFolder, error);
    if (!own)
        return RestoreResult::NoBackup;
    const QString& backupFolder = *own;
    // A backup killed between its two moves left the earlier backup aside: it is the backup to restore.
    if (!settleInterruptedBackup(backupFolder, error))
        return RestoreResult::Failed;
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

    // A scratch folder left by an earlier restore is rolled back or cleared first, never simply deleted.
    if (recoverInterruptedRestore(error) == RecoveryResult::Failed)
        return RestoreResult::Failed;

    // Everything is copied into a scratch folder inside the data directory first: the copies read every
    // record of the backup, and the swap below is then renames within one file system.
    const ScratchFolders folders = restoreScratch();
    const QString fresh = folders.fresh();
    if (!makeFreshFolder(folders.scratch, error) || !makeFolder(fresh, error) || !makeFolder(folders.aside(), error)) {
        dropScratch(folders);
        return RestoreResult::Failed;
    }
    auto failAndDrop = [&](const QString& problem) {
        dropScratch(folders);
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
    if (!makeFolder(fresh + QStringLiteral("/设置"), &problem))
        return failAndDrop(problem);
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

    QList<SwapItem> items;
    for (const QString& relative : replaced) {
        const SwapItem item { relative, exists(folders.livePath(relative)), exists(folders.freshPath(relative)) };
        if (item.hadLive || item.hadFresh)
            items.append(item);
    }
    if (!writeJournal(folders, items, &problem))
        return failAndDrop(problem);

    // Without rollback: the test hook's simulated kill leaves everything as a killed program would.
    bool stopped = false;
    auto rename = [&](const QString& from, const QString& to, const QString& hookPath) {
        switch (askSwapHook(hookPath)) {
        case SwapHookAnswer::Go:
            return renameOver(from, to, &problem);
        case SwapHookAnswer::Fail:
            return fail(&problem, QStringLiteral("无法替换 %1。").arg(hookPath));
        case SwapHookAnswer::Stop:
            stopped = true;
            return false;
        }
        return false;
    };
    bool swapped = true;
    for (const SwapItem& item : items) {
        const QString live = folders.livePath(item.relative);
        const QString aside = folders.asidePath(item.relative);
        if (item.hadLive && !(QDir().mkpath(QFileInfo(aside).path()) && rename(live, aside, live))) {
            swapped = false;
            break;
        }
        if (item.hadFresh && !rename(folders.freshPath(item.relative), live, live)) {
            swapped = false;
            break;
        }
    }
    // The marker says the swap is whole; from then on only the old copies are left to remove.
    swapped = swapped && rename(folders.journal(), folders.doneMarker(), folders.doneMarker());
    if (stopped) {
        fail(error, QStringLiteral("数据恢复在交换文件时中断。"));
        return RestoreResult::FailedPartly;
    }
    if (!swapped) {
        QString undoProblem;
        if (!rollBack(folders, items, &undoProblem)) {
            // The data that could not be put back stays in the scratch folder with its journal, never deleted;
            // the next restore or the next opening of the restore window tries again.
            fail(error,
                QStringLiteral("%1\n有些文件未能复原，原来的文件保存在文件夹 %2 中：%3")
                    .arg(problem, folders.aside(), undoProblem));
            return RestoreResult::FailedPartly;
        }
        return failAndDrop(problem);
    }
    dropScratch(folders);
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
    if (!makeFolder(folders, error))
        return false;
    return true;
}

void setRestoreSwapHook(std::function<SwapHookAnswer(const QString& path)> hook)
{
    swapHook() = std::move(hook);
}

void setBackupSwapHook(std::function<SwapHookAnswer(BackupSwapStep step)> hook)
{
    backupSwapHook() = std::move(hook);
}

} // namespace backup
