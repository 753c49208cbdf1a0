#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Backing the data directory up into a backup folder, restoring it from one, and emptying the member data.
// No windows: BackupWindow, RestoreWindow, InitialiseWindow and the exit procedure show the results.
namespace backup {

// The seven tables a backup holds, in the order they are copied.
const QStringList& backedUpTables();

// Writes one backup of the data directory into `backupFolder`: the seven tables, the twelve category lists
// (flat), kqzt.ini and the folders 记事本 and 通讯录 merged into earlier copies. The whole new backup is first
// written into a scratch folder beside the backup folder, with what the earlier backup holds beyond it (a
// diary only the earlier backup has), and then put in place of the earlier one by renames. So the backup
// folder always holds one whole backup, the earlier or the new one; a failed backup leaves the earlier one
// as it was, and the scratch folders of a killed backup are removed by the next one. A link of the backup
// folder's name is followed (the backup goes into the folder it points to); a file of that name, or a link to
// no folder, is refused and left as it is.
bool writeBackup(const QString& backupFolder, QString* error = nullptr);

// Puts the earlier backup back into place when a backup was killed between moving it aside and moving the
// new one in, and removes the scratch folder of a killed backup. writeBackup and restoreBackup run it first.
bool settleInterruptedBackup(const QString& backupFolder, QString* error = nullptr);

enum class RestoreResult {
    Restored,
    NoBackup, // the backup folder holds no member table that opens
    Failed, // nothing was changed
    FailedPartly, // a swap could not be undone; the error names the folder that keeps the replaced files
};
// Replaces the data directory's seven tables, the category lists and kqzt.ini the backup holds, and 记事本
// and 通讯录 when the backup holds them. Every backup table must open, and everything is first copied into
// a scratch folder inside the data directory; only then are the files swapped in by renames, and a failed
// rename puts back everything swapped so far. So the data directory is either restored or unchanged. A
// journal written before the swap lets recoverInterruptedRestore put the old files back after a restore
// that was killed during its swap. A link of the backup folder's name is read through; a file of that name
// is no backup.
RestoreResult restoreBackup(const QString& backupFolder, QString* error = nullptr);

enum class RecoveryResult {
    NothingLeft, // no earlier restore left anything
    Cleared, // an earlier restore left its scratch folder before or after its swap: removed, no data changed
    RolledBack, // an earlier restore was killed during its swap: the data directory is as before it
    Failed, // the old files could not all be put back; the error names the folder that keeps them
};
// Deals with the scratch folder of a restore that did not finish. restoreBackup runs it first; the restore
// window runs it when it opens.
RecoveryResult recoverInterruptedRestore(QString* error = nullptr);

// Removes every record of 数据库 and recreates the folder zszl empty.
bool emptyMemberData(QString* error = nullptr);

enum class SwapHookAnswer { Go, Fail, Stop };

// Test hook: asked before each rename of the restore's swap with the path being replaced (and last with the
// done marker). Fail makes that rename fail (the restore then rolls back); Stop ends the restore there
// without any rollback or cleaning, as if the program had been killed. An empty hook removes it.
void setRestoreSwapHook(std::function<SwapHookAnswer(const QString& path)> hook);

// Test hook: asked before each step of a backup's swap. Fail makes the step fail (a failed exchange falls
// back to the two moves, as on a file system without exchange); Stop ends the backup there as if killed.
enum class BackupSwapStep {
    Exchange, // the new backup and the earlier one swap places in one step
    MoveEarlierAside,
    MoveNewIn,
    RemoveEarlier,
};
void setBackupSwapHook(std::function<SwapHookAnswer(BackupSwapStep step)> hook);

} // namespace backup
