/*
 * Edits the value list of one category, fixed at construction from presetCategoryName. The
 * constructor fills the widget from the stored list. 保存设置 and 删除设置 each change the widget and then
 * rewrite the whole file from it through writeList. Leaving by 退 出 rebuilds the host's category
 * tree and refills the member forms, while the title-bar close or Escape only rebuilds the tree.
 * loadCategoryListEditor builds the dialog on its own stack over the active window, so the editor
 * is destroyed when that call returns.
 */
#include "foundation/windows/CategoryListEditorWindow.h"

#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"
#include "foundation/logic/ProgramState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CategoryListEditorWindow::CategoryListEditorWindow(
    MainWindowHost* host, std::function<void()> refillMemberForms, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
    , m_refillMemberForms(std::move(refillMemberForms))
    , m_category(programState().presetCategoryName)
{
    setObjectName(QStringLiteral("CategoryListEditorWindow"));
    setWindowTitle(m_category + QStringLiteral("设置"));

    m_values = new QListWidget(this);
    m_values->setObjectName(QStringLiteral("列表框1"));
    m_newValue = new QLineEdit(this);
    m_newValue->setObjectName(QStringLiteral("编辑框1"));
    m_save = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Confirm), QStringLiteral("保存设置"), this);
    m_save->setObjectName(QStringLiteral("超级按钮1"));
    m_delete = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Dismiss), QStringLiteral("删除设置"), this);
    m_delete->setObjectName(QStringLiteral("超级按钮2"));
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral(" 退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮3"));
    // No button is auto-default, so pressing Enter in the value box presses none of them.
    for (QPushButton* button : { m_save, m_delete, m_exit })
        button->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* right = new QVBoxLayout;
    right->addWidget(m_newValue);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_values, 1);
    layout->addLayout(right);
    resize(360, 260);

    // A missing list is created empty.
    m_values->addItems(datastore::readCategoryList(m_category));
    m_newValue->setFocus();

    connect(m_save, &QPushButton::clicked, this, &CategoryListEditorWindow::saveList);
    connect(m_delete, &QPushButton::clicked, this, &CategoryListEditorWindow::deleteSelected);
    connect(m_exit, &QPushButton::clicked, this, &CategoryListEditorWindow::exit);
}

void CategoryListEditorWindow::saveList()
{
    // No check for duplicates, blanks or length: the list holds what the operator adds.
    if (!m_newValue->text().isEmpty()) {
        m_values->addItem(m_newValue->text());
        m_newValue->clear();
    }
    m_newValue->setFocus();
    writeList();
    m_newValue->clear();
}

void CategoryListEditorWindow::deleteSelected()
{
    const QList<QListWidgetItem*> selected = m_values->selectedItems();
    // Only the first selected item is removed. Deleting a QListWidgetItem also takes it out of the
    // widget.
    if (!selected.isEmpty())
        delete selected.first();
    // The list would move the selection to the next value, and the next click would delete that one
    // unasked: after a delete nothing is selected.
    m_values->selectionModel()->clear();
    // The file is rewritten even when nothing was selected and nothing changed.
    writeList();
    m_newValue->clear();
    m_newValue->setFocus();
}

void CategoryListEditorWindow::writeList()
{
    // Values are written in the widget's order, with newly added ones last.
    QStringList values;
    for (int i = 0; i < m_values->count(); ++i)
        values << m_values->item(i)->text();
    QString error;
    // A failed write is only reported. The widget keeps the change, so widget and file differ
    // until a later write succeeds.
    if (!datastore::writeCategoryList(m_category, values, &error))
        ui::messageBox(QStringLiteral("不能保存%1设置：%2").arg(m_category, error), ui::messageflags::Error,
            QStringLiteral("错误"));
}

void CategoryListEditorWindow::exit()
{
    // The host is optional. Without one, only the forms are refilled before the dialog is
    // accepted.
    if (m_host)
        m_host->rebuildCategoryTree();
    if (m_refillMemberForms)
        m_refillMemberForms();
    accept();
}

void CategoryListEditorWindow::reject()
{
    // The close path rebuilds the tree too, because every click has already changed the file the
    // tree is built from.
    if (m_host)
        m_host->rebuildCategoryTree();
    QDialog::reject();
}

void loadCategoryListEditor(MainWindowHost* host, std::function<void()> refillMemberForms)
{
    CategoryListEditorWindow editor(host, std::move(refillMemberForms), QApplication::activeWindow());
    ui::loadDialog(editor);
}
