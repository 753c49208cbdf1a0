/*
 * Builds the accounts dialog and carries out its two actions against the operator store through
 * the operators helpers. create() must run after construction: it loads the list, and the later
 * checks depend on that list, since duplicate names are found by comparing list texts and the
 * administrator is recognised only as row 0. Adding checks the typed name and password before the
 * store is touched, and the list changes only after the store succeeds. Deleting asks for
 * confirmation and removes the row only after the store has deleted the operator.
 */
#include "foundation/windows/OperatorAccountsWindow.h"

#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "foundation/windows/OperatorWindowSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString infoTitle = QStringLiteral("提示信息：");

} // namespace

OperatorAccountsWindow::OperatorAccountsWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OperatorAccountsWindow"));
    setWindowTitle(QStringLiteral("系统操作员管理窗口"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("列表框1"));
    m_list->setMinimumSize(150, 180);

    auto* nameLabel = new QLabel(QStringLiteral("用户名："), this);
    nameLabel->setObjectName(QStringLiteral("标签1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("编辑框1"));
    nameLabel->setBuddy(m_name);
    auto* passwordLabel = new QLabel(QStringLiteral("密码："), this);
    passwordLabel->setObjectName(QStringLiteral("标签2"));
    m_password = operators::newPasswordBox(QStringLiteral("编辑框2"), this);
    passwordLabel->setBuddy(m_password);

    m_add = new QPushButton(QStringLiteral("添加"), this);
    m_add->setObjectName(QStringLiteral("超级按钮1"));
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_delete->setObjectName(QStringLiteral("超级按钮2"));
    m_exit = new QPushButton(QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮3"));
    // In a QDialog an auto-default button becomes the default when it gets focus, so with it on,
    // Enter typed in a field could press 添加 or 删除.
    for (QPushButton* button : { m_add, m_delete, m_exit })
        button->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->setColumnMinimumWidth(1, 150);

    auto* buttons = new QVBoxLayout;
    buttons->addLayout(fields);
    buttons->addSpacing(10);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_exit);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // The size is measured once the whole layout is in place, so the hint covers the list, the
    // fields and all three buttons.
    setFixedSize(sizeHint());

    connect(m_add, &QPushButton::clicked, this, &OperatorAccountsWindow::addOperator);
    connect(m_delete, &QPushButton::clicked, this, &OperatorAccountsWindow::deleteOperator);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

bool OperatorAccountsWindow::create()
{
    m_delete->setIcon(ui::buttonIcon(ui::ButtonIcon::Delete));
    m_exit->setIcon(ui::buttonIcon(ui::ButtonIcon::Exit));
    // A damaged operator file has already been reported inside fillOperatorList; the false is
    // passed on and focus is not set.
    if (!operators::fillOperatorList(m_list))
        return false;
    m_name->setFocus();
    return true;
}

void OperatorAccountsWindow::addOperator()
{
    const QString name = m_name->text();
    // Duplicates are found in the list, not the store, with exact, case-sensitive QString
    // equality: with "Li" listed, "li" passes. This runs before the completeness check, so an
    // empty name reaches that check unless some row has empty text.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text() == name) {
            ui::messageBox(QStringLiteral("用户名不能重复！"), ui::messageflags::Information, infoTitle);
            m_name->setFocus();
            return;
        }
    }
    if (name.isEmpty() || m_password->text().isEmpty()) {
        ui::messageBox(QStringLiteral("操作员资料填写不全！"), ui::messageflags::Information, infoTitle);
        m_name->setFocus();
        return;
    }
    // The name becomes the file name of his diary and address book.
    if (!operators::isSafeOperatorName(name)) {
        ui::messageBox(QStringLiteral("用户名不能含有“/”、“\\”或控制字符，也不能是“.”或“..”！"),
            ui::messageflags::Information, infoTitle);
        m_name->setFocus();
        return;
    }
    operators::Failure failure;
    // The store is written first; on failure the list and both fields keep their contents, so the
    // user can try again.
    if (!operators::addOperator(name, m_password->text(), &failure)) {
        operators::reportFailure(failure);
        return;
    }
    // New names are appended, so the administrator stays at row 0.
    m_list->addItem(name);
    // Both fields are cleared so the next operator starts from empty boxes and the password is not
    // left in the box.
    m_name->clear();
    m_password->clear();
    m_name->setFocus();
}

void OperatorAccountsWindow::deleteOperator()
{
    const int position = m_list->currentRow();
    // currentRow can stay set while nothing is selected, so both are tested; a row of 0 or more
    // means currentItem() is not null.
    if (position < 0 || !m_list->currentItem()->isSelected()) {
        ui::messageBox(QStringLiteral("请选择要删除的项目！"), ui::messageflags::Information, infoTitle);
        m_name->setFocus();
        return;
    }
    // The administrator is known only by position: whatever name stands at row 0 cannot be
    // deleted.
    if (position == 0) {
        ui::messageBox(QStringLiteral("管理员不能删除！"), ui::messageflags::Information, infoTitle);
        m_name->setFocus();
        return;
    }
    if (ui::messageBox(QStringLiteral("删除操作员后，与之相对应的通讯录和记事本信息也将一同删除，您确认删除吗？"),
            ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;
    operators::Failure failure;
    // The name comes from the list row, not from the name field, which may hold something else.
    if (!operators::deleteOperator(m_list->item(position)->text(), &failure)) {
        operators::reportFailure(failure);
        return;
    }
    // takeItem gives the row to the caller, so it is deleted here. Clearing the current row and
    // the selection makes a second 删除 click ask for a selection instead of deleting the
    // neighbouring operator.
    delete m_list->takeItem(position);
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    m_name->setFocus();
}
