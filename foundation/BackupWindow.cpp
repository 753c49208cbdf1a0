/*
 * Backup dialog plus two helpers that the restore dialog also uses. fillDriveBox lists the
 * available drives with each item's data set to the drive letter, and the dialog reads that data
 * back as the selected drive. Clicking start hands the letter to backupToDrive, which finds the
 * drive's backup folder, writes the backup and shows the outcome; the dialog is accepted only on
 * success, and exit rejects it.
 */
#include "foundation/BackupWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "foundation/Backup.h"
#include "foundation/Drives.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

bool backupToDrive(const QString& driveLetter)
{
    ui::BusyCursor busy;
    const std::optional<QString> folder = drives::backupFolderOf(driveLetter);
    QString error;
    // A drive without a backup folder and a failed write both end here with the same failure
    // message.
    if (!folder || !backup::writeBackup(*folder, &error)) {
        busy.restore();
        ui::messageBox(QStringLiteral("数据备份失败"), 16, QStringLiteral("错误："));
        return false;
    }
    ui::messageBox(QStringLiteral("数据备份成功！"), 64);
    return true;
}

void fillDriveBox(QComboBox* box)
{
    box->clear();
    for (const drives::Drive& drive : drives::availableDrives())
        box->addItem(QStringLiteral("%1:  %2").arg(drive.letter, drive.root), drive.letter);
    // With no drives the index is -1, so selectedDrive reads invalid data and returns an empty
    // string.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

BackupWindow::BackupWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BackupWindow"));
    setWindowTitle(QStringLiteral("数据备份"));

    auto* group = new QGroupBox(QStringLiteral("请选择备份目录"), this);
    group->setObjectName(QStringLiteral("分组框1"));
    m_drives = new QComboBox(group);
    m_drives->setObjectName(QStringLiteral("驱动器框1"));
    m_drives->setMinimumWidth(260);
    fillDriveBox(m_drives);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_drives);

    m_start = new QPushButton(QStringLiteral("开始备份"), this);
    m_start->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));
    // Off so that Enter does not press whichever button has focus.
    for (QPushButton* button : { m_start, m_exit })
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_exit);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Taken after every widget is in the layout, so the window is fixed at the size its content
    // asks for.
    setFixedSize(sizeHint());

    connect(m_start, &QPushButton::clicked, this, &BackupWindow::startBackup);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

void BackupWindow::startBackup()
{
    // After a failure the dialog stays open so another drive can be tried.
    if (backupToDrive(selectedDrive()))
        accept();
}

QString BackupWindow::selectedDrive() const
{
    return m_drives->currentData().toString();
}

void BackupWindow::selectDrive(const QString& letter)
{
    // The letter is lowered before the lookup; a letter not in the box makes findData return -1
    // and leaves no drive selected.
    m_drives->setCurrentIndex(m_drives->findData(letter.toLower()));
}
