#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// "输入密码进入日记本": lets the operator into his diary only with his login password.
class DiaryPasswordWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DiaryPasswordWindow(QWidget* parent = nullptr);

private:
    void enter();

    QLineEdit* m_password; // 编辑框1
    QPushButton* m_enter; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
};
