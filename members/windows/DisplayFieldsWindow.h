#pragma once

#include "members/logic/DisplayFields.h"
#include "members/windows/FieldChoiceWindow.h"

class MainWindow;

// "显示项目设置": the member fields shown as list columns. It opens with the shown fields ticked; 确定
// writes the ticked fields into 显示字段, reloads displayFieldNames, rebuilds the list's columns and
// refreshes the list of `mainWindow`, its owner. The window stays open after a save.
class DisplayFieldsWindow : public FieldChoiceWindow
{
    Q_OBJECT
public:
    explicit DisplayFieldsWindow(MainWindow* mainWindow = nullptr);

    void saveDisplayFields();

private:
    MainWindow* m_mainWindow;
};

// The menu item 显示项目设置 and the toolbar's 显示项: the window as a dialog.
void openDisplayFieldsWindow(MainWindow* mainWindow);
