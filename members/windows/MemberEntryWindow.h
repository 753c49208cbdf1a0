#pragma once

#include <QDialog>

class MainWindow;
class MainWindowHost;
class MemberFormFields;
class QAction;
class QPushButton;
class QToolBar;

// 档案录入窗口: the operator types new members one after another. Each 确认添加 appends one member and
// empties the form for the next; the member list of `host` is refreshed when the window closes, and the
// "|" buttons open its category list editor.
class MemberEntryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit MemberEntryWindow(MainWindowHost* host, QWidget* parent = nullptr);

    MemberFormFields* form() const { return m_form; }

    // 确认添加.
    void confirmAdd();
    // 取消退出, the title-bar close and Escape: refresh the member list, then close.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void toolbarClicked(QAction* action);
    void refuse(const QString& message, int focusPosition);

    MainWindowHost* m_host;
    MemberFormFields* m_form;
    QToolBar* m_toolbar; // 工具条1
    QPushButton* m_addPhoto; // 超级按钮1
    QPushButton* m_clearPhoto; // 超级按钮2
    bool m_activated = false;
};

// 添加记录 and 添加: the entry window as a dialog over the main window.
void openMemberEntryWindow(MainWindow* mainWindow);
