/*
 * Builds the merge dialog (a drive box, a folder tree of that drive and two buttons) and runs the
 * merge of the chosen folder into the member data. m_folder is the only state the merge reads. It
 * is reset to the drive root whenever the drive changes, then follows the tree's current row or a
 * path given to selectFolder. mergeDataFolder confirms with the operator, hands m_folder to the
 * merge logic and reports each result status. Only the two success statuses refresh the host's
 * member list and close the dialog, so after an error the operator can pick another folder.
 */
#include "reporting/windows/MergeDataWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/Drives.h"
#include "foundation/logic/MainWindowHost.h"
#include "reporting/logic/MergeData.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

MergeDataWindow::MergeDataWindow(MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("MergeDataWindow"));
    setWindowTitle(QStringLiteral("数据导入"));

    auto* label = new QLabel(QStringLiteral("选择欲导入数据所在的路径："), this);
    label->setObjectName(QStringLiteral("标签1"));

    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("驱动器框1"));
    // Each item shows letter and root but carries only the letter as its data, which selectDrive
    // and driveChanged look up.
    for (const drives::Drive& drive : drives::availableDrives())
        m_drives->addItem(QStringLiteral("%1:  %2").arg(drive.letter, drive.root), drive.letter);

    m_folderModel = new QFileSystemModel(this);
    // Only directories are listed, without the . and .. entries, since a merge is pointed at a
    // folder.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders = new QTreeView(this);
    m_folders->setObjectName(QStringLiteral("目录框1"));
    m_folders->setModel(m_folderModel);
    m_folders->setHeaderHidden(true);
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folders->hideColumn(column);
    m_folders->setMinimumSize(320, 260);

    m_mergeButton = new QPushButton(QStringLiteral("导入"), this);
    m_mergeButton->setObjectName(QStringLiteral("按钮1"));
    m_exitButton = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退出"), this);
    m_exitButton->setObjectName(QStringLiteral("按钮2"));
    // With auto-default off, pressing Enter does not fire whichever button has focus.
    for (QPushButton* button : { m_mergeButton, m_exitButton })
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_mergeButton);
    buttons->addWidget(m_exitButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(label);
    layout->addWidget(m_drives);
    layout->addWidget(m_folders, 1);
    layout->addLayout(buttons);

    connect(m_drives, &QComboBox::currentIndexChanged, this, &MergeDataWindow::driveChanged);
    connect(
        m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
            // An invalid index arrives when driveChanged clears the current row; ignoring it keeps
            // m_folder at the drive root.
            if (current.isValid())
                m_folder = m_folderModel->filePath(current);
        });
    connect(m_mergeButton, &QPushButton::clicked, this, &MergeDataWindow::mergeDataFolder);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // The first addItem made item 0 current before the connect above, so no signal fires if c is
    // item 0 or absent; the explicit call roots the tree and sets m_folder in every case.
    selectDrive(QStringLiteral("c"));
    driveChanged();
}

void MergeDataWindow::selectDrive(const QString& letter)
{
    // When no item carries the lowercased letter, the current drive stays as it was.
    const int index = m_drives->findData(letter.toLower());
    if (index >= 0)
        m_drives->setCurrentIndex(index);
}

void MergeDataWindow::driveChanged()
{
    // A drive with no known root leaves m_folder empty and gives the tree an invalid root index,
    // the model's top level.
    const std::optional<QString> root = drives::driveRoot(m_drives->currentData().toString());
    m_folder = root ? *root : QString();
    m_folders->setRootIndex(m_folder.isEmpty() ? QModelIndex() : m_folderModel->setRootPath(m_folder));
    // Clearing the current row drops a folder picked on the previous drive; the lambda ignores the
    // invalid index, so m_folder stays the root.
    m_folders->setCurrentIndex({});
}

void MergeDataWindow::selectFolder(const QString& path)
{
    // m_folder takes the cleaned path even when the model gives no valid index for it, so the
    // merge reads that path although the tree shows no selection.
    m_folder = QDir::cleanPath(path);
    const QModelIndex index = m_folderModel->index(m_folder);
    if (index.isValid()) {
        // Setting the current row also fires the currentChanged lambda, which writes the same path
        // back into m_folder.
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
}

void MergeDataWindow::mergeDataFolder()
{
    if (ui::messageBox(
            QStringLiteral("本操作将把您选定目录中的数据(必须是由本软件生成的备份数据)添加到现在数据库的尾部，"
                           "您确认要继续吗？"),
            ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;

    ui::BusyCursor busy;
    const mergedata::MergeResult result = mergedata::mergeDataFolder(m_folder);
    // Restored before any message box so the boxes do not appear under the busy cursor.
    busy.restore();
    const QString error = QStringLiteral("错误：");
    const QString counts = mergedata::mergeSummary(result);
    using mergedata::MergeStatus;
    // Each failure status returns with the dialog still open; only RenameFailed and Merged fall
    // through to the refresh and accept below.
    switch (result.status) {
    case MergeStatus::NotFound:
        ui::messageBox(
            QStringLiteral("可能下列原因导致本次操作失败：1、要导入的数据目录选择的不对；2、即将导入的文件不全；"
                           "3、这些数据已经导入过。"),
            ui::messageflags::Error, error);
        return;
    case MergeStatus::DataDirectory:
        ui::messageBox(QStringLiteral("所选目录是本系统正在使用的数据目录，不能把它的数据导入到它自己！"
                                      "请选择备份数据所在的目录。"),
            ui::messageflags::Error, error);
        return;
    case MergeStatus::ForeignLayout:
        ui::messageBox(
            QStringLiteral("所选目录中的“数据库”不是本软件的会员数据表，不能导入！"), ui::messageflags::Error, error);
        return;
    case MergeStatus::Failed:
        ui::messageBox(QStringLiteral("数据导入失败\n") + result.error + QStringLiteral("\n会员数据库没有改变。"),
            ui::messageflags::Error, error);
        return;
    // The members went in but the source files kept their names; as the message says, importing
    // the same folder again skips members whose card number already exists.
    case MergeStatus::RenameFailed:
        ui::messageBox(QStringLiteral("数据数据导入成功！") + counts
                + QStringLiteral(
                    "\n但所选目录中的数据库文件未能改名（%1）。再次导入这个目录时，卡号已存在的会员会被跳过。")
                      .arg(result.error),
            ui::messageflags::Warning);
        break;
    case MergeStatus::Merged:
        ui::messageBox(QStringLiteral("数据数据导入成功！") + counts, ui::messageflags::Information);
        break;
    }
    if (m_host)
        m_host->refreshMemberList();
    // accept() closes the dialog with the Accepted result, while Exit rejects.
    accept();
}
