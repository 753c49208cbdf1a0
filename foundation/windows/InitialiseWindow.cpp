/*
 * Checks the current operator's password, then empties the member data through
 * backup::emptyMemberData and reports the outcome. 确 认 ends the dialog on every path. An
 * unreadable password store reports the damage and rejects the dialog. Otherwise the member list
 * is refreshed and the dialog accepted, whether the password matched or not and whether the
 * emptying worked or not.
 */
#include "foundation/windows/InitialiseWindow.h"

#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/Backup.h"
#include "foundation/logic/MainWindowHost.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/OperatorWindowSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString infoTitle = QStringLiteral("提示信息：");

} // namespace

InitialiseWindow::InitialiseWindow(MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("InitialiseWindow"));
    setWindowTitle(QStringLiteral("初始化"));

    auto* label = new QLabel(QStringLiteral("请输入密码："), this);
    label->setObjectName(QStringLiteral("标签1"));
    m_password = operators::newPasswordBox(QStringLiteral("编辑框1"), this);
    m_password->setMinimumWidth(160);
    label->setBuddy(m_password);

    m_confirm = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Confirm), QStringLiteral("确 认"), this);
    m_confirm->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));

    auto* field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(m_password, 1);
    operators::layOutPasswordDialog(this, field, m_confirm, m_exit);

    connect(m_confirm, &QPushButton::clicked, this, &InitialiseWindow::confirm);
}

void InitialiseWindow::confirm()
{
    ui::BusyCursor busy;
    operators::Failure failure;
    const std::optional<bool> matches
        = operators::passwordMatches(programState().currentOperatorName, m_password->text(), &failure);
    if (!matches) {
        // Every branch restores the normal cursor before showing its message box, so no box is
        // answered under the busy cursor.
        busy.restore();
        operators::reportDamage(failure.text);
        reject();
        return;
    }
    if (*matches) {
        QString error;
        // The busy cursor stays on while the member data is emptied and is restored only after
        // that call returns.
        const bool emptied = backup::emptyMemberData(&error);
        busy.restore();
        if (emptied)
            ui::messageBox(QStringLiteral("初始化完成！"), ui::messageflags::Information, infoTitle);
        else
            ui::messageBox(
                QStringLiteral("初始化失败：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误："));
    } else {
        busy.restore();
        ui::messageBox(QStringLiteral("密码输入错误！"), ui::messageflags::Information, infoTitle);
    }
    // The list is refreshed even after a wrong password, when nothing has changed.
    if (m_host)
        m_host->refreshMemberList();
    accept();
}
