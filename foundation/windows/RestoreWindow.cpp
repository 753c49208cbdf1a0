/*
 * Builds the restore window on the shared drive-picking dialog and restores from the backup folder
 * of the chosen drive. Construction first runs the recovery of an interrupted restore, the routine
 * start-up also runs, so a data directory left half-swapped is dealt with before a new restore can
 * begin. startRestore maps each backup::RestoreResult to one message and rebuilds the host's
 * category tree only after a full restore.
 */
#include "foundation/windows/RestoreWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/Backup.h"
#include "foundation/logic/Drives.h"
#include "foundation/logic/MainWindowHost.h"

#include <QPushButton>

RestoreWindow::RestoreWindow(MainWindowHost* host, QWidget* parent)
    : DrivePickWindow(QStringLiteral("RestoreWindow"), QStringLiteral("数据恢复"),
        QStringLiteral("请选择备份数据的驱动器"), QStringLiteral("开始恢复"), parent)
    , m_host(host)
{
    connect(startButton(), &QPushButton::clicked, this, &RestoreWindow::startRestore);

    // Runs in the constructor, before the window can be shown, so recovery always comes before any
    // 开始恢复 click.
    recoverInterruptedRestore();
}

void RestoreWindow::recoverInterruptedRestore()
{
    recoverAndReportInterruptedRestore();
}

void recoverAndReportInterruptedRestore()
{
    QString error;
    // NothingLeft and Cleared need no message; the user hears only of a rollback or of a recovery
    // that left data unrestored.
    switch (backup::recoverInterruptedRestore(&error)) {
    case backup::RecoveryResult::NothingLeft:
    case backup::RecoveryResult::Cleared:
        return;
    case backup::RecoveryResult::RolledBack:
        ui::messageBox(QStringLiteral("上次的数据恢复没有完成，当前系统中的数据已复原为那次恢复之前的数据。"),
            ui::messageflags::Information, QStringLiteral("提示信息："));
        return;
    case backup::RecoveryResult::Failed:
        ui::messageBox(QStringLiteral("上次的数据恢复没有完成，有些数据未能复原。\n%1").arg(error),
            ui::messageflags::Error, QStringLiteral("错误："));
        return;
    }
}

void RestoreWindow::startRestore()
{
    if (ui::messageBox(QStringLiteral("执行数据恢复后，当前系统中的数据将被新数据覆盖，确实要这么做吗？！"),
            ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;

    ui::BusyCursor busy;
    const std::optional<QString> folder = drives::backupFolderOf(selectedDrive());
    QString error;
    // With no backup folder on the drive, restoreBackup is not called and the result is NoBackup.
    const backup::RestoreResult result
        = folder ? backup::restoreBackup(*folder, &error) : backup::RestoreResult::NoBackup;
    // The cursor is put back before any message box, so no box appears under the busy cursor.
    busy.restore();
    switch (result) {
    case backup::RestoreResult::NoBackup:
        ui::messageBox(QStringLiteral("未找到‘备份数据库’可能是驱动器不对，请选择之前备份数据的驱动器"),
            ui::messageflags::Error, QStringLiteral("错误"));
        return;
    case backup::RestoreResult::Failed:
        // Nothing was replaced: the restore is all or nothing.
        ui::messageBox(QStringLiteral("数据恢复失败\n当前系统中的数据没有改变。\n%1").arg(error),
            ui::messageflags::Error, QStringLiteral("错误："));
        return;
    // Unlike Failed, this message does not say the current data is unchanged.
    case backup::RestoreResult::FailedPartly:
        ui::messageBox(
            QStringLiteral("数据恢复失败\n%1").arg(error), ui::messageflags::Error, QStringLiteral("错误："));
        return;
    case backup::RestoreResult::Restored:
        break;
    }
    // With a null host the tree is not rebuilt, but success is still reported.
    if (m_host)
        m_host->rebuildCategoryTree();
    ui::messageBox(QStringLiteral("数据恢复成功！"), ui::messageflags::Information);
}
