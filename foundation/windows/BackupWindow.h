#pragma once

#include "foundation/windows/DrivePickWindow.h"

#include <QString>

// Writes one backup into the backup folder of the drive `driveLetter` and reports the result in a message
// box: "数据备份成功！" or "数据备份失败". True when the backup succeeded. The busy cursor shows meanwhile.
bool backupToDrive(const QString& driveLetter);

// 数据备份: the operator picks a drive and backs the data up into its backup folder.
class BackupWindow : public DrivePickWindow
{
    Q_OBJECT
public:
    explicit BackupWindow(QWidget* parent = nullptr);

    // 开始备份: closes the window when the backup succeeded.
    void startBackup();
};
