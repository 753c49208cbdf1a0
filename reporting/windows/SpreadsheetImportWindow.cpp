/*
 * Builds the spreadsheet import dialog and drives its three steps. readWorkbookHeaders reads the
 * chosen workbook's header row into the left list and the member table's field names into the
 * middle one, and keeps the headers in m_workbook. addColumnMapping pairs a ticked header with a
 * ticked field in the right list, and removeColumnMapping undoes a pair. Each pair stores column,
 * field and header in item roles, which columnMappings turns into ColumnMapping values.
 * runSpreadsheetImport checks the pairs, runs importMembers with a progress callback and reports
 * the result.
 */
#include "reporting/windows/SpreadsheetImportWindow.h"

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using spreadsheetimport::ColumnMapping;

// Item data roles: the header's 1-based worksheet column, the paired field name and the header
// text.
constexpr int ColumnRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;
constexpr int HeaderRole = Qt::UserRole + 2;

QLabel* namedLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QListWidget* namedList(const QString& objectName, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setMinimumSize(190, 300);
    return list;
}

QListWidgetItem* addCheckItem(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    // Checkable but unticked; pairing goes by check state, not by selection.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

} // namespace

SpreadsheetImportWindow::SpreadsheetImportWindow(MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("SpreadsheetImportWindow"));
    setWindowTitle(QStringLiteral("导入Excel数据"));

    auto* note = namedLabel(QStringLiteral("标签5"),
        QStringLiteral("导入数据针对的是Excel工作簿中的sheet1工作表，如果要导入的工作表名称不是sheet1，"
                       "那么应该首先把工作表名称修改成sheet1才能正确导入。"),
        this);
    note->setWordWrap(true);

    m_pathBox = new QLineEdit(this);
    m_pathBox->setObjectName(QStringLiteral("编辑框1"));
    // The import reads the workbook whose headers are listed, so the box only shows its path.
    m_pathBox->setReadOnly(true);
    m_chooseButton = new QPushButton(QStringLiteral("选择"), this);
    m_chooseButton->setObjectName(QStringLiteral("按钮1"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(namedLabel(QStringLiteral("标签1"), QStringLiteral("要导入Excel文件："), this));
    pathRow->addWidget(m_pathBox, 1);
    pathRow->addWidget(m_chooseButton);

    m_headerList = namedList(QStringLiteral("选择列表框1"), this);
    m_fieldList = namedList(QStringLiteral("选择列表框2"), this);
    m_mappingList = namedList(QStringLiteral("列表框1"), this);
    m_mappingList->setMinimumWidth(280);
    m_mapButton = new QPushButton(QStringLiteral("==>"), this);
    m_mapButton->setObjectName(QStringLiteral("按钮2"));

    auto* lists = new QGridLayout;
    lists->addWidget(namedLabel(QStringLiteral("标签2"), QStringLiteral("Excel文件中的字段"), this), 0, 0);
    lists->addWidget(m_headerList, 1, 0);
    lists->addWidget(m_mapButton, 1, 1, Qt::AlignVCenter);
    lists->addWidget(namedLabel(QStringLiteral("标签3"), QStringLiteral("本系统数据库字段"), this), 0, 2);
    lists->addWidget(m_fieldList, 1, 2);
    lists->addWidget(
        namedLabel(QStringLiteral("标签4"), QStringLiteral("Excel文件与本系统数据库字段转换对应表"), this), 0, 3);
    lists->addWidget(m_mappingList, 1, 3);
    lists->setColumnStretch(3, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("进度条1"));
    m_progress->setVisible(false);

    m_importButton = new QPushButton(QStringLiteral("开始导入"), this);
    m_importButton->setObjectName(QStringLiteral("按钮3"));
    // Import stays off until a workbook's headers and the member fields have both loaded.
    m_importButton->setEnabled(false);
    m_exitButton = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退出"), this);
    m_exitButton->setObjectName(QStringLiteral("按钮4"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_exitButton);
    // With auto-default off, Enter does not press whichever button has focus.
    for (QPushButton* button : { m_chooseButton, m_mapButton, m_importButton, m_exitButton })
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(note);
    layout->addLayout(pathRow);
    layout->addLayout(lists, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    connect(m_chooseButton, &QPushButton::clicked, this, &SpreadsheetImportWindow::readWorkbookHeaders);
    connect(m_mapButton, &QPushButton::clicked, this, &SpreadsheetImportWindow::addColumnMapping);
    connect(m_mappingList, &QListWidget::itemDoubleClicked, this, &SpreadsheetImportWindow::removeColumnMapping);
    connect(m_importButton, &QPushButton::clicked, this, &SpreadsheetImportWindow::runSpreadsheetImport);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SpreadsheetImportWindow::readWorkbookHeaders()
{
    const std::optional<QString> path
        = ui::openFileName(QStringLiteral("选择要导入的Excel文件"), QStringLiteral("Excel文件(*.xls)|*.xls"));
    // Cancelling leaves the previous workbook, lists and pairs as they were.
    if (!path)
        return;
    // Disabled first so any failure below leaves import off.
    m_importButton->setEnabled(false);
    m_pathBox->setText(*path);

    // Pairings belong to the headers they were made with: a new workbook starts afresh.
    m_workbook.reset();
    m_headerList->clear();
    m_fieldList->clear();
    m_mappingList->clear();

    ui::BusyCursor busy;
    QString error;
    std::optional<spreadsheetimport::WorksheetHeaders> headers = spreadsheetimport::readWorksheetHeaders(*path, &error);
    if (!headers) {
        busy.restore();
        ui::messageBox(error);
        return;
    }
    for (int i = 0; i < headers->headers.size(); ++i)
        addCheckItem(m_headerList, headers->headers[i])->setData(ColumnRole, i + 1);

    records::RecordTable members;
    if (!members.open(datastore::dataPath(datastore::memberTable))) {
        busy.restore();
        ui::messageBox(QStringLiteral("无法打开会员数据库：") + members.errorString(), ui::messageflags::Error,
            QStringLiteral("错误："));
        // The headers are dropped too, so the lists never show one side without the other.
        m_headerList->clear();
        return;
    }
    // Every field but the last (the photo).
    for (int j = 1; j < members.fieldCount(); ++j)
        addCheckItem(m_fieldList, members.fieldName(j));
    members.close();

    // m_workbook is set only after both reads succeed, and runSpreadsheetImport requires it.
    m_workbook = std::move(headers);
    m_importButton->setEnabled(true);
}

void SpreadsheetImportWindow::addColumnMapping()
{
    QString header;
    int column = 0;
    // With several headers ticked, the last in list order wins. The header's tick stays and the
    // header stays enabled, so one column can feed several fields.
    for (int i = 0; i < m_headerList->count(); ++i) {
        const QListWidgetItem* item = m_headerList->item(i);
        if (item->checkState() == Qt::Checked) {
            header = item->text();
            column = item->data(ColumnRole).toInt();
        }
    }
    if (header.isEmpty()) {
        ui::messageBox(QStringLiteral("Excel中的字段还没有选择！"));
        return;
    }
    QListWidgetItem* field = nullptr;
    QList<QListWidgetItem*> ticked;
    for (int i = 0; i < m_fieldList->count(); ++i) {
        QListWidgetItem* item = m_fieldList->item(i);
        // Disabled fields are already paired and are skipped even if still ticked; the last ticked
        // free field wins.
        if (item->checkState() == Qt::Checked && (item->flags() & Qt::ItemIsEnabled)) {
            ticked << item;
            field = item;
        }
    }
    if (!field) {
        ui::messageBox(QStringLiteral("本系统数据库中的字段还没有选择！"));
        return;
    }
    // Only the paired field is taken out of the list; other ticked fields stay free.
    for (QListWidgetItem* item : ticked)
        item->setCheckState(Qt::Unchecked);
    // Disabling the field keeps it from being paired twice until its mapping is removed.
    field->setFlags(field->flags() & ~Qt::ItemIsEnabled);

    auto* mapping = new QListWidgetItem(header + QStringLiteral("==>>") + field->text(), m_mappingList);
    mapping->setData(ColumnRole, column);
    mapping->setData(FieldRole, field->text());
    mapping->setData(HeaderRole, header);
}

void SpreadsheetImportWindow::removeColumnMapping(QListWidgetItem* item)
{
    if (!item)
        return;
    // Fields are matched by name, so every field item with that text is re-enabled.
    const QString fieldName = item->data(FieldRole).toString();
    for (int i = 0; i < m_fieldList->count(); ++i) {
        QListWidgetItem* field = m_fieldList->item(i);
        if (field->text() == fieldName)
            field->setFlags(field->flags() | Qt::ItemIsEnabled);
    }
    // takeItem detaches the item from the list and hands it over; delete frees it.
    delete m_mappingList->takeItem(m_mappingList->row(item));
}

QList<ColumnMapping> SpreadsheetImportWindow::columnMappings() const
{
    QList<ColumnMapping> mappings;
    // Pairs come out in mapping-list order, which is the order they were added.
    for (int i = 0; i < m_mappingList->count(); ++i) {
        const QListWidgetItem* item = m_mappingList->item(i);
        mappings.append(
            { item->data(HeaderRole).toString(), item->data(ColumnRole).toInt(), item->data(FieldRole).toString() });
    }
    return mappings;
}

void SpreadsheetImportWindow::showProgress(int rowsDone)
{
    // With divisor 10, 12345 rows done show as 1234.
    m_progress->setValue(rowsDone / m_progressDivisor);
    // Lets the bar repaint; input waits until the import is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SpreadsheetImportWindow::runSpreadsheetImport()
{
    const QList<ColumnMapping> mappings = columnMappings();
    if (mappings.isEmpty()) {
        ui::messageBox(QStringLiteral("请设置对应的转换字段！"));
        return;
    }
    if (!m_workbook)
        return;
    const QString cardNumberField = member::fieldName(member::cardNumberPosition);
    // The card number field must be among the pairs; as the message says, rows with an empty card
    // number cannot be imported.
    if (std::none_of(mappings.cbegin(), mappings.cend(),
            [&](const ColumnMapping& mapping) { return mapping.fieldName == cardNumberField; })) {
        ui::messageBox(QStringLiteral("请设置“卡号”的对应字段！卡号为空的行不能导入。"));
        return;
    }

    ui::BusyCursor busy;
    // Above 32767 data rows the bar counts tens of rows, so its maximum stays within 32767.
    const int dataRows = std::max(0, m_workbook->rowCount - 1);
    m_progressDivisor = dataRows > 32767 ? 10 : 1;
    m_progress->setRange(0, dataRows > 32767 ? m_workbook->rowCount / 10 : std::max(dataRows, 1));
    m_progress->setValue(0);
    m_progress->setVisible(true);
    const spreadsheetimport::ImportResult result = spreadsheetimport::importMembers(
        *m_workbook, mappings, [this](int rowsDone, int) { showProgress(rowsDone); });
    busy.restore();
    m_progress->setVisible(false);

    using spreadsheetimport::ImportStatus;
    switch (result.status) {
    case ImportStatus::CannotOpen:
        ui::messageBox(QStringLiteral("导入数据时连接Excel文件失败！可能是文件格式有问题。\n") + result.error);
        break;
    case ImportStatus::NoData:
        ui::messageBox(QStringLiteral("出现以下问题导致数据没有导入：1、没有数据可以导入；"
                                      "2、要导入的表名称不是Excel默认的默认名称<sheet1>！"));
        break;
    case ImportStatus::Failed:
        ui::messageBox(
            (result.failedRow
                    ? QStringLiteral("工作表“%1”第 %2 行的数据无法写入会员数据库，数据没有导入。\n")
                          .arg(result.failedSheet)
                          .arg(result.failedRow)
                    : QStringLiteral("数据没有导入。\n"))
                + result.error + QStringLiteral("\n会员数据库没有改变。"),
            ui::messageflags::Error, QStringLiteral("错误："));
        break;
    case ImportStatus::Imported:
        ui::messageBox(spreadsheetimport::importSummary(result.counts));
        break;
    }
    // The host's list is refreshed after any status, failures included, and the dialog stays open.
    if (m_host)
        m_host->refreshMemberList();
}
