/*
 * A dialog that lists the custom reports as name and template-file rows and lets the operator add
 * one from the two edit boxes, delete the selected one, or start the report editor. Construction
 * builds the widgets, wires each button to its slot and fills the list once through reloadReports.
 * Adding and deleting both go through customreports and then reload, so the list is rebuilt from
 * what was read back rather than edited in place. The button icons are set on the first show only,
 * guarded by m_activated.
 */
#include "reporting/windows/CustomReportsWindow.h"

#include "common/ui/ButtonIcons.h"
#include "common/ui/Desktop.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/DataStore.h"
#include "reporting/logic/CustomReports.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

CustomReportsWindow::CustomReportsWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomReportsWindow"));
    setWindowTitle(QStringLiteral("自定义报表设置"));
    resize(560, 380);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("超级列表框1"));
    m_list->setHeaderLabels({ QStringLiteral("报表名称"), QStringLiteral("报表文件") });
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);

    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(QStringLiteral("编辑框1"));
    m_fileBox = new QLineEdit(this);
    m_fileBox->setObjectName(QStringLiteral("编辑框2"));
    // The narrow button beside the file box opens the template file dialog; its fixed width of 28
    // keeps the file box taking the row's remaining room.
    m_chooseButton = new QPushButton(QStringLiteral("|"), this);
    m_chooseButton->setObjectName(QStringLiteral("按钮1"));
    m_chooseButton->setFixedWidth(28);

    // Each command button gets its object name from UTF-8 and autoDefault off, so none becomes the
    // dialog's default button when it takes focus and Enter in an edit box does not press add,
    // delete or exit.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    m_addButton = button("超级按钮1", QStringLiteral("&I.添加"));
    m_deleteButton = button("超级按钮2", QStringLiteral("&D.删除"));
    m_editorButton = button("超级按钮3", QStringLiteral("&E.版式台"));
    m_exitButton = button("超级按钮4", QStringLiteral("&Q.退出"));

    connect(m_chooseButton, &QPushButton::clicked, this, &CustomReportsWindow::chooseTemplateFile);
    connect(m_addButton, &QPushButton::clicked, this, &CustomReportsWindow::addReport);
    connect(m_deleteButton, &QPushButton::clicked, this, &CustomReportsWindow::deleteReport);
    // Only starts the editor with no arguments and the data directory; the list is not read again
    // afterwards.
    connect(m_editorButton, &QPushButton::clicked, this,
        [] { ui::startProgram(datastore::reportEditorProgram(), {}, datastore::dataDirectory()); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::close);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileBox, 1);
    fileRow->addWidget(m_chooseButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("报表名称："), m_nameBox);
    form->addRow(QStringLiteral("报表文件："), fileRow);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { m_addButton, m_deleteButton, m_editorButton, m_exitButton })
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The list is filled here, so it already holds the rows before the first show.
    reloadReports();
}

void CustomReportsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows skip the icons, which were set on the first one.
    if (m_activated)
        return;
    m_activated = true;
    m_addButton->setIcon(ui::buttonIcon(ui::ButtonIcon::Confirm));
    m_deleteButton->setIcon(ui::buttonIcon(ui::ButtonIcon::Delete));
    m_editorButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_exitButton->setIcon(ui::buttonIcon(ui::ButtonIcon::Exit));
}

void CustomReportsWindow::reloadReports()
{
    // Cleared first, so a failed read leaves an empty list instead of stale rows.
    m_list->clear();
    QString error;
    const auto reports = customreports::readCustomReports(&error);
    // An empty result means the read failed and `error` holds the reason.
    if (!reports) {
        ui::messageBox(
            QStringLiteral("自定义报表表不能读取：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
    } else {
        for (const CustomReportRecord& r : *reports)
            m_list->addTopLevelItem(new QTreeWidgetItem({ r.name, r.templatePath }));
    }
    // Columns are fitted only when there are rows; an empty list keeps its current widths.
    if (m_list->topLevelItemCount() > 0) {
        m_list->resizeColumnToContents(0);
        m_list->resizeColumnToContents(1);
    }
    m_nameBox->setFocus();
}

void CustomReportsWindow::chooseTemplateFile()
{
    // No path comes back when the dialog is cancelled, and the file box then keeps its text.
    const auto path = ui::openFileName(QStringLiteral("报表文件"), QStringLiteral("报表文件(*.grd)|*.grd"));
    if (path)
        m_fileBox->setText(*path);
}

void CustomReportsWindow::addReport()
{
    // addCustomReport does the checks; the outcome decides which box takes the focus, name errors
    // the name box, file errors the file box.
    const customreports::AddResult result = customreports::addCustomReport(m_nameBox->text(), m_fileBox->text());
    switch (result.outcome) {
    case customreports::AddOutcome::Added:
        m_nameBox->clear();
        m_fileBox->clear();
        // The boxes are cleared only on success, ready for the next entry.
        reloadReports();
        return;
    case customreports::AddOutcome::NameMissing:
    case customreports::AddOutcome::NameInUse:
        ui::messageBox(result.message, ui::messageflags::Ok);
        m_nameBox->setFocus();
        return;
    case customreports::AddOutcome::FileMissing:
    case customreports::AddOutcome::FileNameShared:
        ui::messageBox(result.message, ui::messageflags::Ok);
        m_fileBox->setFocus();
        return;
    // On failure both boxes keep their text so the operator can try again.
    case customreports::AddOutcome::Failed:
        ui::messageBox(
            QStringLiteral("报表没有添加：%1").arg(result.message), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
}

void CustomReportsWindow::deleteReport()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // A current item is not always selected, so deleting needs both.
    if (!item || !item->isSelected()) {
        ui::messageBox(QStringLiteral("请选择要删除的报表！"), ui::messageflags::Ok);
        return;
    }
    // The report is deleted by the name in column 0.
    const QString name = item->text(0);
    if (ui::messageBox(QStringLiteral("确实要删除<%1>吗？").arg(name), ui::messageflags::YesNo, QStringLiteral("询问"))
        != ui::answers::Yes)
        return;
    QString error;
    if (!customreports::deleteCustomReport(name, &error))
        ui::messageBox(QStringLiteral("报表没有删除：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
    // The list is read again even after a failed delete, so it shows what the table now holds.
    reloadReports();
}
