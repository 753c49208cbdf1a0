/*
 * A standalone window, deleted on close, that guards the diary. enter() checks the typed text
 * against the current operator's login password, then checks the diary's owner mark, and only when
 * both pass opens a DiaryWindow in its place. The outcomes are told apart: a failed check and a
 * wrong password leave the window open for another try, while a damaged diary or one that fails
 * the owner check closes it.
 */
#include "tools/windows/DiaryPasswordWindow.h"

#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "tools/logic/Diary.h"
#include "tools/windows/DiaryWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DiaryPasswordWindow::DiaryPasswordWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DiaryPasswordWindow"));
    setWindowTitle(QStringLiteral("输入密码进入日记本"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(292, 151);

    auto* label = new QLabel(QStringLiteral("请输入密码："), this);
    label->setObjectName(QStringLiteral("标签1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("编辑框1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_enter = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Confirm), QStringLiteral("进 入"), this);
    m_enter->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(ui::buttonIcon(ui::ButtonIcon::Exit), QStringLiteral(" 退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(m_password, 1, 0, 1, 2);
    layout->addWidget(m_enter, 2, 0);
    layout->addWidget(m_exit, 2, 1);

    connect(m_enter, &QPushButton::clicked, this, &DiaryPasswordWindow::enter);
    connect(m_password, &QLineEdit::returnPressed, this, &DiaryPasswordWindow::enter);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
}

void DiaryPasswordWindow::enter()
{
    // The operator name is read from the program state on each attempt.
    const QString name = programState().currentOperatorName;
    ui::BusyCursor busy;
    operators::Failure failure;
    // The login password is kept as a hash: it is verified, never deciphered.
    const auto matches = operators::passwordMatches(name, m_password->text(), &failure);
    // matches is empty when the check itself could not run, with failure.text saying why; it holds
    // false when the password is wrong.
    if (!matches) {
        busy.restore();
        ui::messageBox(failure.text, ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    if (!*matches) {
        busy.restore();
        ui::messageBox(QStringLiteral("密码输入错误！"), ui::messageflags::Information, QStringLiteral("提示信息："));
        // The typed text is kept and focus returned so the operator can correct it.
        m_password->setFocus();
        return;
    }
    QString error;
    const diary::OwnerCheck owner = diary::checkOwnerMark(name, &error);
    if (owner == diary::OwnerCheck::Damaged) {
        // Not someone else's diary but a damaged one: which file, and that 数据恢复 brings it back.
        busy.restore();
        ui::messageBox(diary::failureMessage(name, error), ui::messageflags::Error, QStringLiteral("错误"));
        close();
        return;
    }
    if (owner == diary::OwnerCheck::NotOwner) {
        busy.restore();
        ui::messageBox(QStringLiteral("系统在读取日记信息时发现错误！"), ui::messageflags::Ok);
        close();
        return;
    }
    // The diary takes the place of its gate.
    auto* diaryWindow = new DiaryWindow;
    ui::centreOn(*diaryWindow, this);
    // The diary is loaded under the gate's parent, not the gate, because the gate is closed and
    // deleted on the next line.
    ui::loadIndependent(diaryWindow, parentWidget());
    close();
}
