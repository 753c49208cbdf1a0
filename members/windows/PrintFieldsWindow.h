#pragma once

#include "members/windows/FieldChoiceWindow.h"

class QTreeWidget;

// 选择打印字段: the fields the toolbar's 打印 prints. It opens with the list's columns ticked; its 确定
// writes 打印库 from the members the list shows, with the ticked fields, and sets printFieldsChosen;
// 退出 and a close from the title bar leave printFieldsChosen at 0.
class PrintFieldsWindow : public FieldChoiceWindow
{
    Q_OBJECT
public:
    // `tree` is the main window's category tree, whose item says which members print when the list
    // shows no query result (none: the field names only).
    explicit PrintFieldsWindow(QWidget* parent = nullptr, QTreeWidget* tree = nullptr);

    void done(int result) override;

private:
    void buildPrintTable();

    QTreeWidget* m_tree;
};
