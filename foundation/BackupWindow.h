#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;

// Writes one backup into the backup folder of the drive `driveLetter` and reports the result in a message
// box: "数据备份成功！" or "数据备份失败". True when the backup succeeded. The busy cursor shows meanwhile.
bool backupToDrive(const QString& driveLetter);

// Fills a drive box with the machine's drives; each item's data is the drive's letter.
void fillDriveBox(QComboBox* box);

// 数据备份: the operator picks a drive and backs the data up into its backup folder.
class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BackupWindow(QWidget* parent = nullptr);

    // 开始备份: closes the window when the backup succeeded.
    void startBackup();
    // The letter of the drive box's drive, empty when it has none.
    QString selectedDrive() const;
    void selectDrive(const QString& letter);

private:
    QComboBox* m_drives; // 驱动器框1
    QPushButton* m_start; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
};
