/*
 * Backs the data up to a chosen drive. The picker's start button calls startBackup, which hands
 * the selected letter to backupToDrive. That function finds the drive's backup folder, writes the
 * backup and reports the outcome either way, and only a success closes the window.
 */
#include "foundation/windows/BackupWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/Backup.h"
#include "foundation/logic/Drives.h"

#include <QPushButton>

bool backupToDrive(const QString& driveLetter)
{
    ui::BusyCursor busy;
    const std::optional<QString> folder = drives::backupFolderOf(driveLetter);
    // The error text starts as the no-such-drive message, so a drive without a backup folder still
    // has something to show. When the folder exists, the text shown is whatever writeBackup leaves
    // here.
    QString error = QStringLiteral("没有驱动器 %1。").arg(driveLetter);
    if (!folder || !backup::writeBackup(*folder, &error)) {
        // The normal cursor comes back before the failure box, so the box is not answered under
        // the busy cursor.
        busy.restore();
        ui::messageBox(
            QStringLiteral("数据备份失败\n%1").arg(error), ui::messageflags::Error, QStringLiteral("错误："));
        return false;
    }
    ui::messageBox(QStringLiteral("数据备份成功！"), ui::messageflags::Information);
    return true;
}

BackupWindow::BackupWindow(QWidget* parent)
    : DrivePickWindow(QStringLiteral("BackupWindow"), QStringLiteral("数据备份"), QStringLiteral("请选择备份目录"),
        QStringLiteral("开始备份"), parent)
{
    connect(startButton(), &QPushButton::clicked, this, &BackupWindow::startBackup);
}

void BackupWindow::startBackup()
{
    if (backupToDrive(selectedDrive()))
        accept();
}
