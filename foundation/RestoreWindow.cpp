/*
 * Restore dialog: after a confirmation, the backup folder of the chosen drive is restored over the
 * program's data. Before the operator can start a restore, the constructor settles any restore
 * left unfinished, through recoverAndReportInterruptedRestore, which speaks up only when it rolled
 * data back or could not. startRestore turns each RestoreResult into its own message and rebuilds
 * the category tree only after a complete restore. The drive box is filled and read as in the
 * backup dialog.
 */
#include "foundation/RestoreWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "foundation/Backup.h"
#include "foundation/BackupWindow.h"
#include "foundation/CategoryTree.h"
#include "foundation/Drives.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

RestoreWindow::RestoreWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RestoreWindow"));
    setWindowTitle(QStringLiteral("数据恢复"));

    auto* group = new QGroupBox(QStringLiteral("请选择备份数据的驱动器"), this);
    group->setObjectName(QStringLiteral("分组框1"));
    m_drives = new QComboBox(group);
    m_drives->setObjectName(QStringLiteral("驱动器框1"));
    m_drives->setMinimumWidth(260);
    fillDriveBox(m_drives);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_drives);

    m_start = new QPushButton(QStringLiteral("开始恢复"), this);
    m_start->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));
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
    setFixedSize(sizeHint());

    connect(m_start, &QPushButton::clicked, this, &RestoreWindow::startRestore);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, so a leftover restore is rolled back or cleared before a new one can be started
    // from this dialog.
    recoverInterruptedRestore();
}

void RestoreWindow::recoverInterruptedRestore()
{
    recoverAndReportInterruptedRestore();
}

void recoverAndReportInterruptedRestore()
{
    QString error;
    // NothingLeft and Cleared leave the live data as it was, so neither needs a message.
    switch (backup::recoverInterruptedRestore(&error)) {
    case backup::RecoveryResult::NothingLeft:
    case backup::RecoveryResult::Cleared:
        return;
    case backup::RecoveryResult::RolledBack:
        ui::messageBox(QStringLiteral("上次的数据恢复没有完成，当前系统中的数据已复原为那次恢复之前的数据。"), 64,
            QStringLiteral("提示信息："));
        return;
    case backup::RecoveryResult::Failed:
        // The error carries recovery's reason, such as a file changed since the killed restore.
        ui::messageBox(
            QStringLiteral("上次的数据恢复没有完成，有些数据未能复原。\n%1").arg(error), 16, QStringLiteral("错误："));
        return;
    }
}

void RestoreWindow::startRestore()
{
    // Anything but Ok cancels before any file is touched.
    if (ui::messageBox(QStringLiteral("执行数据恢复后，当前系统中的数据将被新数据覆盖，确实要这么做吗？！"), 33)
        != ui::answers::Ok)
        return;

    ui::BusyCursor busy;
    // A drive with no backup folder is reported the same way as a missing backup.
    const std::optional<QString> folder = drives::backupFolderOf(selectedDrive());
    QString error;
    const backup::RestoreResult result
        = folder ? backup::restoreBackup(*folder, &error) : backup::RestoreResult::NoBackup;
    busy.restore();
    switch (result) {
    case backup::RestoreResult::NoBackup:
        ui::messageBox(QStringLiteral("未找到‘备份数据库’可能是驱动器不对，请选择之前备份数据的驱动器"), 16,
            QStringLiteral("错误"));
        return;
    case backup::RestoreResult::Failed:
        // Nothing was replaced: the restore is all or nothing.
        ui::messageBox(
            QStringLiteral("数据恢复失败\n当前系统中的数据没有改变。\n%1").arg(error), 16, QStringLiteral("错误："));
        return;
    // Some old files may not be back in place, so unlike Failed this message does not claim the
    // data is unchanged.
    case backup::RestoreResult::FailedPartly:
        ui::messageBox(QStringLiteral("数据恢复失败\n%1").arg(error), 16, QStringLiteral("错误："));
        return;
    case backup::RestoreResult::Restored:
        break;
    }
    // Rebuilt only after a complete restore, the one outcome in which every restored file is in
    // place.
    rebuildCategoryTree();
    ui::messageBox(QStringLiteral("数据恢复成功！"), 64);
}

QString RestoreWindow::selectedDrive() const
{
    return m_drives->currentData().toString();
}

void RestoreWindow::selectDrive(const QString& letter)
{
    // The same lower-case lookup as in the backup dialog; an unknown letter leaves no drive
    // selected.
    m_drives->setCurrentIndex(m_drives->findData(letter.toLower()));
}
