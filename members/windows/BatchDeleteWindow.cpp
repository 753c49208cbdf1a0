/*
 * A tool window that gathers the members clicked in the main window's list and deletes them by
 * card number. Two list widgets run side by side: 列表框1 shows names and hidden 列表框2 holds card
 * numbers. Each step adds or removes the same row in both, so row i of one matches row i of the
 * other. The main window's memberClicked feeds addToBatchDelete, which reaches the window only
 * while one is open, found by its object name.
 */
#include "members/windows/BatchDeleteWindow.h"

#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberDeletion.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The object name that findLoadedWindow looks for; it is how both the click feed and the menu find
// the open window.
const QString windowName = QStringLiteral("BatchDeleteWindow");
}

// A tool window of the main window: the window manager keeps it above its owner while the operator clicks
// the members into it.
BatchDeleteWindow::BatchDeleteWindow(MainWindowHost* host, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_host(host)
{
    setObjectName(windowName);
    setWindowTitle(QStringLiteral("批量删除员工资料"));
    auto* title = new QLabel(QStringLiteral("要删除的员工"), this);
    title->setObjectName(QStringLiteral("标签1"));
    m_names = new QListWidget(this);
    m_names->setObjectName(QStringLiteral("列表框1"));
    m_cardNumbers = new QListWidget(this);
    m_cardNumbers->setObjectName(QStringLiteral("列表框2"));
    m_cardNumbers->hide();
    auto* hint = new QLabel(QStringLiteral("用鼠标单击主窗口中的人员名单，可以添加到本窗口中。"), this);
    hint->setObjectName(QStringLiteral("标签2"));
    hint->setWordWrap(true);
    m_delete = new QPushButton(QStringLiteral("批量删除"), this);
    m_delete->setObjectName(QStringLiteral("按钮1"));
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setObjectName(QStringLiteral("按钮2"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_names, 1);
    layout->addWidget(hint);
    layout->addWidget(m_delete);
    layout->addWidget(m_exit);
    resize(200, 340);

    // At the lower right of the screen, 50 pixels above its bottom (clear of a task bar).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // With the window at 200×340 on a 1920×1080 screen, it goes to x 1720, y 690.
        move(s.width() - width(), s.height() - height() - 50);
    }

    // A double click on a name drops that pair.
    connect(m_names, &QListWidget::itemDoubleClicked, this, &BatchDeleteWindow::removeSelectedPair);
    connect(m_delete, &QPushButton::clicked, this, &BatchDeleteWindow::runBatchDelete);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
}

void BatchDeleteWindow::addMember(const QString& cardNumber, const QString& name)
{
    m_names->addItem(name);
    m_cardNumbers->addItem(cardNumber);
}

QStringList BatchDeleteWindow::names() const
{
    QStringList list;
    for (int i = 0; i < m_names->count(); ++i)
        list << m_names->item(i)->text();
    return list;
}

QStringList BatchDeleteWindow::cardNumbers() const
{
    QStringList list;
    for (int i = 0; i < m_cardNumbers->count(); ++i)
        list << m_cardNumbers->item(i)->text();
    return list;
}

void BatchDeleteWindow::removeSelectedPair()
{
    const int row = m_names->currentRow();
    if (row < 0)
        return;
    // The same row from both lists, so the pairs stay aligned.
    delete m_cardNumbers->takeItem(row);
    delete m_names->takeItem(row);
}

void BatchDeleteWindow::runBatchDelete()
{
    if (ui::messageBox(
            QStringLiteral("您确定要删除列表框中的会员吗？"), ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;
    QString error;
    bool failed = false;
    // Always the first pair: it is removed once deleted, so the next pair takes its place.
    while (m_cardNumbers->count() > 0) {
        if (!deleteMembersWithCardNumber(m_cardNumbers->item(0)->text(), &error)) {
            failed = true;
            break;
        }
        // A deleted pair leaves the lists at once, so that a failure leaves exactly the members not deleted.
        delete m_cardNumbers->takeItem(0);
        delete m_names->takeItem(0);
    }
    // Refreshed after a failure too, since the members before it are already gone.
    if (m_host)
        m_host->refreshMemberList();
    if (failed)
        ui::messageBox(QStringLiteral("删除失败：%1").arg(error), ui::messageflags::Error);
    else
        ui::messageBox(QStringLiteral("删除成功！"), ui::messageflags::Information);
}

void addToBatchDelete(const MemberListCursor* list)
{
    // Clicks while no batch window is open are ignored.
    auto* window = qobject_cast<BatchDeleteWindow*>(ui::findLoadedWindow(windowName));
    if (!window)
        return;
    if (const std::optional<SelectedMember> member = selectedMember(list))
        window->addMember(member->cardNumber, member->name);
}

void connectBatchDeleteFeed(MainWindow* mainWindow)
{
    // The lambda runs in mainWindow's context, so the connection ends with it.
    QObject::connect(mainWindow, &MainWindow::memberClicked, mainWindow, [mainWindow] { addToBatchDelete(mainWindow); });
}

void openBatchDeleteWindow(MainWindow* mainWindow)
{
    if (QWidget* open = ui::findLoadedWindow(windowName)) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Opening again raises the open window instead of making a second one with empty lists.
    ui::loadIndependent(new BatchDeleteWindow(mainWindow), mainWindow);
}
