#pragma once

#include <QDialog>

class FieldCheckBoxGroup;
class QCheckBox;
class QPushButton;
class QTreeWidget;

// 选择打印字段: the fields the toolbar's 打印 prints. It opens with the list's columns ticked; its 确定
// writes 打印库 from the members the list shows, with the ticked fields, and sets printFieldsChosen;
// 退出 and a close from the title bar leave printFieldsChosen at 0.
class PrintFieldsWindow : public QDialog
{
    Q_OBJECT
public:
    // `tree` is the main window's category tree, whose item says which members print when the list
    // shows no query result; null takes the main window's.
    explicit PrintFieldsWindow(QWidget* parent = nullptr, QTreeWidget* tree = nullptr);

    // d1 to d29 (box i stands for member field i) and d32 全选.
    FieldCheckBoxGroup* fieldBoxes() const { return m_fields; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* exitButton() const { return m_exit; }

    void done(int result) override;

private:
    void buildPrintTable();

    QTreeWidget* m_tree;
    FieldCheckBoxGroup* m_fields;
    QPushButton* m_confirm; // 按钮1
    QPushButton* m_exit; // 按钮2
};
