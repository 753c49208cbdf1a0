#pragma once

#include "members/windows/FieldChoiceWindow.h"

class MainWindow;

// 选择打印字段: the fields the toolbar's 打印 prints. It opens with the list's columns ticked; its 确定
// writes 打印库 from the members the list shows, with the ticked fields, and sets printFieldsChosen;
// 退出 and a close from the title bar leave printFieldsChosen at 0.
class PrintFieldsWindow : public FieldChoiceWindow
{
    Q_OBJECT
public:
    // Over `mainWindow`, whose printSource() says which members print (none: the query result while the
    // list shows one, else the field names only).
    explicit PrintFieldsWindow(MainWindow* mainWindow);

    void done(int result) override;

private:
    void buildPrintTable();

    MainWindow* m_mainWindow;
};
