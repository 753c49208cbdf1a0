#pragma once

#include <QDialog>

class MainWindowHost;
class QLineEdit;
class QPushButton;

// 初始化: after the operator's own password, removes every member and the member document folders. Settings,
// lists, operators, diaries, address books and report definitions stay. The member list of `host` is
// refreshed afterwards.
class InitialiseWindow : public QDialog
{
    Q_OBJECT
public:
    explicit InitialiseWindow(MainWindowHost* host, QWidget* parent = nullptr);

    // 确 认: closes the window whether or not the password was right.
    void confirm();

private:
    MainWindowHost* m_host;
    QLineEdit* m_password; // 编辑框1
    QPushButton* m_confirm; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
};
