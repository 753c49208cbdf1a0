#pragma once

#include <QWidget>

class MainWindow;
class MainWindowHost;
class MemberListCursor;
class QListWidget;
class QPushButton;

// "批量删除员工资料": collects the members clicked in the main window's list (names shown, card numbers
// kept in a hidden list beside them) and deletes them together. An independent window owned by the main
// window, placed at the lower right of the screen; the lists start empty at every opening.
class BatchDeleteWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BatchDeleteWindow(MainWindowHost* host, QWidget* parent = nullptr);

    // Appends one member; the same member may stand in the lists more than once.
    void addMember(const QString& cardNumber, const QString& name);
    QStringList names() const;
    QStringList cardNumbers() const;

    // 批量删除: asks, deletes every listed card number in list order, empties the lists, refreshes the
    // member list and reports. The window stays open.
    void runBatchDelete();

private:
    void removeSelectedPair();

    MainWindowHost* m_host;
    QListWidget* m_names; // 列表框1
    QListWidget* m_cardNumbers; // 列表框2, hidden
    QPushButton* m_delete; // 按钮1
    QPushButton* m_exit; // 按钮2
};

// The member list's row click: while the batch window is open, the member `list` selects joins its lists.
void addToBatchDelete(const MemberListCursor* list);
// Connects the main window's member list clicks to addToBatchDelete().
void connectBatchDeleteFeed(MainWindow* mainWindow);
// The menu item 批量删除记录: the window, independent and owned by the main window (an open one is raised).
void openBatchDeleteWindow(MainWindow* mainWindow);
