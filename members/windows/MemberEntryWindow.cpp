/*
 * A dialog for adding members one after another. The constructor builds a two-entry toolbar and
 * the shared member form with two photo buttons. The first show fills the form's category lists
 * and focuses box(1). 确认添加 hands the form's values to appendMember(). Each refusal shows its
 * message and focuses the box to correct, while success empties the form for the next member.
 * Leaving through reject() refreshes the main list so that the new members appear there.
 */
#include "members/windows/MemberEntryWindow.h"

#include "common/MemberRecord.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberFormFields.h"

#include <QAction>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString confirmCaption = QStringLiteral("确认添加");
const QString cancelCaption = QStringLiteral("取消退出");
} // namespace

MemberEntryWindow::MemberEntryWindow(MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("MemberEntryWindow"));
    setWindowTitle(QStringLiteral("档案录入窗口"));

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("工具条1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), confirmCaption);
    m_toolbar->addAction(style()->standardIcon(QStyle::SP_DialogCancelButton), cancelCaption);
    connect(m_toolbar, &QToolBar::actionTriggered, this, &MemberEntryWindow::toolbarClicked);

    m_form = new MemberFormFields(host, this);
    m_addPhoto = new QPushButton(QStringLiteral("加入照片"), this);
    m_addPhoto->setObjectName(QStringLiteral("超级按钮1"));
    m_addPhoto->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_addPhoto->setIconSize(QSize(16, 16));
    m_clearPhoto = new QPushButton(QStringLiteral("清除照片"), this);
    m_clearPhoto->setObjectName(QStringLiteral("超级按钮2"));
    for (QPushButton* button : { m_addPhoto, m_clearPhoto }) {
        // Keeps Return in a box from pressing a photo button, which could otherwise become the
        // dialog's default button.
        button->setAutoDefault(false);
        m_form->photoButtonArea()->addWidget(button);
    }
    connect(m_addPhoto, &QPushButton::clicked, this, [this] { m_form->choosePhoto(QStringLiteral("选择照片")); });
    connect(m_clearPhoto, &QPushButton::clicked, this, [this] { m_form->setPhoto({}); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setMenuBar(m_toolbar);
    layout->addWidget(m_form);
}

void MemberEntryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show fills the lists and moves the focus.
    if (m_activated)
        return;
    m_activated = true;
    m_form->fillCategoryLists();
    m_form->box(1)->setFocus();
}

void MemberEntryWindow::toolbarClicked(QAction* action)
{
    if (action->text() == confirmCaption)
        confirmAdd();
    else if (action->text() == cancelCaption)
        reject();
}

void MemberEntryWindow::confirmAdd()
{
    // The date check may stop the add before anything is written.
    if (!m_form->confirmDatesToStore())
        return;
    // appendMember() checks for a card number and a name and for a card number already in use;
    // each refusal focuses the box to correct.
    const memberrecords::AppendResult result = memberrecords::appendMember(m_form->values());
    switch (result.outcome) {
    case memberrecords::AppendOutcome::CardNumberMissing:
        refuse(QStringLiteral("卡号必须输入！"), member::cardNumberPosition);
        return;
    case memberrecords::AppendOutcome::NameMissing:
        refuse(QStringLiteral("姓名必须输入！"), member::namePosition);
        return;
    case memberrecords::AppendOutcome::CardNumberInUse:
        refuse(QStringLiteral("当前卡号已经被使用，卡号不能重复！"), member::cardNumberPosition);
        return;
    case memberrecords::AppendOutcome::Failed:
        // The form keeps what was typed, so nothing is lost.
        ui::messageBox(result.error, ui::messageflags::Error, QStringLiteral("错误"));
        return;
    case memberrecords::AppendOutcome::Appended:
        break;
    }
    // The window stays open after a successful add, with empty boxes for the next member.
    m_form->clear();
    m_form->box(1)->setFocus();
}

void MemberEntryWindow::refuse(const QString& message, int focusPosition)
{
    ui::messageBox(message, ui::messageflags::Information);
    m_form->box(focusPosition)->setFocus();
}

void MemberEntryWindow::reject()
{
    // The main list is refilled once here instead of after each add. QDialog sends Escape and the
    // close button through reject() too, so every way out refreshes it.
    if (m_host)
        m_host->refreshMemberList();
    QDialog::reject();
}

void openMemberEntryWindow(MainWindow* mainWindow)
{
    // The main window is both the host and the parent.
    MemberEntryWindow window(mainWindow, mainWindow);
    ui::loadDialog(window);
}
