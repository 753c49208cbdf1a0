#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// 修改密码: the logged-in operator changes his own password, typing the old one once and the new one twice.
class ChangePasswordWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ChangePasswordWindow(QWidget* parent = nullptr);

    // 确 认
    void confirm();

private:
    QLineEdit* m_oldPassword; // 编辑框1
    QLineEdit* m_newPassword; // 编辑框2
    QLineEdit* m_repeatedPassword; // 编辑框3
    QPushButton* m_confirm; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
};
