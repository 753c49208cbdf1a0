#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// 添加和删除操作员: the operator list with a name and a password box to add an operator, and the deletion of
// an operator with his diary and address books. The administrator, the first in the list, cannot be deleted.
class OperatorAccountsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OperatorAccountsWindow(QWidget* parent = nullptr);

    // The opening: the list from dlmm. False when dlmm is damaged (reported, the program's end asked for).
    bool create();

    // 添加 and 删除
    void addOperator();
    void deleteOperator();

private:
    QListWidget* m_list; // 列表框1
    QLineEdit* m_name; // 编辑框1
    QLineEdit* m_password; // 编辑框2
    QPushButton* m_add; // 超级按钮1
    QPushButton* m_delete; // 超级按钮2
    QPushButton* m_exit; // 超级按钮3
};
