/*
 * A dialog that exports the members selected when it opened: the constructor takes a snapshot of
 * them and keeps any failure in m_snapshotError. The operator ticks fields, picks a format and
 * chooses a folder through the drive box and folder tree, which both set m_folder. On export the
 * ticked fields of the snapshot are copied to the export table, then either written to 会员档案.xls in
 * m_folder with progress shown, or handed to TextExportWindow, which reads the folder through a
 * callback. The fields shown in the main list are ticked on the first activation.
 */
#include "reporting/windows/ExportWindow.h"

#include "common/MemberRecord.h"
#include "common/export/SpreadsheetWriter.h"
#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ProgressWindow.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Drives.h"
#include "members/logic/DisplayFields.h"
#include "reporting/logic/MemberSnapshot.h"
#include "reporting/windows/ExportReplaceQuestion.h"
#include "reporting/windows/TextExportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

ExportWindow::ExportWindow(const MainWindowHost::TreeSelection& selection, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportWindow"));
    setWindowTitle(QStringLiteral("数据导出窗口"));

    // The fields before the memos; here any choice is allowed, 卡号 and 姓名 included.
    m_fields = new FieldCheckBoxGroup(
        QStringLiteral("请选择要导出的栏目"), member::fieldNames().first(member::familyMembersPosition - 1), {}, this);

    auto* format = new QGroupBox(QStringLiteral("导出后的格式"), this);
    m_spreadsheetFormat = new QRadioButton(QStringLiteral("Excel(电子表格)"), format);
    m_spreadsheetFormat->setObjectName(QStringLiteral("单选框3"));
    // The two radio buttons share the group box as parent, so they are mutually exclusive;
    // spreadsheet is the default.
    m_spreadsheetFormat->setChecked(true);
    m_textFormat = new QRadioButton(QStringLiteral("Txt(文本文件)"), format);
    m_textFormat->setObjectName(QStringLiteral("单选框4"));
    auto* formatLayout = new QHBoxLayout(format);
    formatLayout->addWidget(m_spreadsheetFormat);
    formatLayout->addWidget(m_textFormat);
    formatLayout->addStretch();

    auto* place = new QGroupBox(QStringLiteral("导出路径"), this);
    m_drives = new QComboBox(place);
    m_drives->setObjectName(QStringLiteral("驱动器框1"));
    for (const drives::Drive& drive : drives::availableDrives())
        m_drives->addItem(QStringLiteral("%1:  %2").arg(drive.letter, drive.root), drive.letter);
    m_folderModel = new QFileSystemModel(this);
    // Only folders are listed, without the "." and ".." entries.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders = new QTreeView(place);
    m_folders->setObjectName(QStringLiteral("目录框1"));
    m_folders->setModel(m_folderModel);
    m_folders->setHeaderHidden(true);
    // Every column after the name column is hidden, so the tree shows folder names only.
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folders->hideColumn(column);
    m_folders->setMinimumHeight(160);
    auto* placeLayout = new QVBoxLayout(place);
    placeLayout->addWidget(m_drives);
    placeLayout->addWidget(m_folders);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("进度条1"));
    m_progress->hide();
    ui::shrinkBackWhenHidden(m_progress);

    m_exportButton = new QPushButton(QStringLiteral("数据导出"), this);
    m_exportButton->setObjectName(QStringLiteral("超级按钮1"));
    m_exitButton = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exitButton->setObjectName(QStringLiteral("超级按钮2"));
    for (QPushButton* button : { m_exportButton, m_exitButton })
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_exitButton);
    buttons->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(format);
    right->addWidget(place, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_fields, 0, Qt::AlignTop);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(top, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(720, 460);

    connect(m_drives, &QComboBox::currentIndexChanged, this, &ExportWindow::driveChanged);
    connect(
        m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
            // An invalid index, as driveChanged sets, is ignored, so m_folder stays at the drive
            // root.
            if (current.isValid())
                m_folder = m_folderModel->filePath(current);
        });
    connect(m_exportButton, &QPushButton::clicked, this, &ExportWindow::exportMembers);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // driveChanged is called directly because setCurrentIndex emits nothing when the drive is
    // already current, or when no "c" item exists and the first drive stays selected.
    selectDrive(QStringLiteral("c"));
    driveChanged();

    const ui::BusyCursor busy;
    // A failure without a message gets a generic one, so exportMembers can detect failure by a
    // non-empty m_snapshotError alone.
    if (!membersnapshot::snapshotSelectedMembers(selection, &m_snapshotError) && m_snapshotError.isEmpty())
        m_snapshotError = QStringLiteral("不能读取会员数据");
}

void ExportWindow::selectDrive(const QString& letter)
{
    // findData matches exactly and case-sensitively, so the lowercased letter finds only items
    // stored in lowercase; no match leaves the drive unchanged.
    const int index = m_drives->findData(letter.toLower());
    if (index >= 0)
        m_drives->setCurrentIndex(index);
}

void ExportWindow::driveChanged()
{
    const std::optional<QString> root = drives::driveRoot(m_drives->currentData().toString());
    // A drive without a root gives an empty folder and an invalid root index, so the tree shows
    // the model's top level.
    m_folder = root ? *root : QString();
    m_folders->setRootIndex(m_folder.isEmpty() ? QModelIndex() : m_folderModel->setRootPath(m_folder));
    // Clearing the current folder leaves m_folder at the drive root until the operator picks one.
    m_folders->setCurrentIndex({});
}

void ExportWindow::selectFolder(const QString& path)
{
    // m_folder is set even when the model has no index for the path, and then the tree's current
    // item is left as it was.
    m_folder = QDir::cleanPath(path);
    const QModelIndex index = m_folderModel->index(m_folder);
    if (index.isValid()) {
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
}

bool ExportWindow::event(QEvent* event)
{
    // Only the first activation ticks the display fields; later ones keep the operator's ticks.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        tickDisplayFields();
    }
    return QDialog::event(event);
}

void ExportWindow::tickDisplayFields()
{
    // The fields the main list shows start ticked; an unreadable 显示字段 leaves the boxes as they are.
    if (const std::optional<QStringList> names = readDisplayFieldTable())
        m_fields->tickFields(*names);
}

void ExportWindow::exportMembers()
{
    ui::BusyCursor busy;
    const QStringList fields = m_fields->tickedFieldNames();
    if (fields.isEmpty()) {
        // The cursor is restored before every message box so it is normal while the box waits.
        busy.restore();
        ui::messageBox(
            QStringLiteral("请选择要导出的栏目!"), ui::messageflags::Information, QStringLiteral("提示信息："));
        return;
    }
    // The snapshot error is reported only after the field check, so an empty choice is reported
    // first.
    if (!m_snapshotError.isEmpty()) {
        busy.restore();
        ui::messageBox(QStringLiteral("导出失败！\n") + m_snapshotError);
        return;
    }
    QString error;
    // Both formats read the export table that this fills with the ticked fields of the snapshot.
    if (!membersnapshot::copySnapshotToExportTable(fields, &error)) {
        busy.restore();
        ui::messageBox(QStringLiteral("导出失败！\n") + error);
        return;
    }
    if (m_spreadsheetFormat->isChecked()) {
        // The spreadsheet always gets this fixed name inside the chosen folder.
        const QString path = m_folder + QStringLiteral("/会员档案.xls");
        busy.restore();
        if (mayReplaceExportFile(path))
            exportToSpreadsheet(path);
        return;
    }
    busy.restore();
    // The callback returns m_folder as it is when the text window asks, not as it is now.
    TextExportWindow text([this] { return m_folder; }, this);
    ui::loadDialog(text);
}

void ExportWindow::exportToSpreadsheet(const QString& path)
{
    // The callbacks below capture `window` by reference, so they must not run after
    // window.reset().
    auto window = std::make_unique<ui::ProgressWindow>(QStringLiteral("正在导出会员档案……"), this);
    ExportProgress progress;
    // The bar's range is the maximum the exporter reports, and it starts at 0.
    progress.start = [this](int maximum) {
        m_progress->setRange(0, maximum);
        m_progress->setValue(0);
        m_progress->show();
    };
    progress.setPosition = [this, &window](int position) {
        m_progress->setValue(position);
        // Each position is shown both in the bar and in the progress window against the same
        // maximum.
        window->setProgress(position, m_progress->maximum());
    };
    progress.finish = [this, &window] {
        m_progress->hide();
        // The writing message appears only when the export was not cancelled.
        if (!window->wasCancelled())
            window->finishing(QStringLiteral("正在写入文件……"));
    };
    // The exporter is told to stop once the progress window reports a cancel.
    progress.keepGoing = [&window] { return !window->wasCancelled(); };
    const spreadsheet::ExportResult result = spreadsheet::exportTableToSpreadsheet(
        datastore::dataPath(membersnapshot::exportTable) + QStringLiteral(".edb"), path, progress);
    // Hidden again whatever callbacks ran, before the progress window is destroyed.
    m_progress->hide();
    window.reset();
    // Cancel is checked before success and reports that no file was written.
    if (result.failure == spreadsheet::ExportFailure::Cancelled) {
        ui::messageBox(QStringLiteral("导出已取消，没有写入文件。"));
        return;
    }
    if (result.ok()) {
        QString message = QStringLiteral("导出成功！");
        // With more than one sheet the message names the span, e.g. sheetCount 3 gives "Sheet1 到
        // Sheet3" with the record count and the rows per sheet.
        if (result.sheetCount > 1)
            message += QStringLiteral("\n共 %1 条记录，一个工作表最多放 %2 条，已依次写入 Sheet1 到 Sheet%3。")
                           .arg(result.recordCount)
                           .arg(SpreadsheetWriter::dataRowsPerSheet)
                           .arg(result.sheetCount);
        if (result.cutCells > 0)
            message += QStringLiteral(
                "\n有 %1 个单元格的内容超过了 %2 个字符（一个单元格最多能放的长度），超出的部分已截去。")
                           .arg(result.cutCells)
                           .arg(SpreadsheetWriter::maxCellTextLength);
        ui::messageBox(message);
        return;
    }
    // A source that could not be opened gives two boxes; any other failure gives one with the
    // exporter's error text.
    if (result.failure == spreadsheet::ExportFailure::SourceNotOpened) {
        ui::messageBox(QStringLiteral("要转换的数据库不能打开！"));
        ui::messageBox(QStringLiteral("导出失败！"));
    } else {
        ui::messageBox(QStringLiteral("导出失败！\n") + result.error);
    }
}
