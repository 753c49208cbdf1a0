#pragma once

#include "members/windows/TextQueryWindow.h"

class MainWindow;

// The name query: the members whose name (blanks removed) begins with `typed`, or whose pinyin or pinyin
// initials `typed` spells.
bool runNameQuery(MainWindow* mainWindow, const QString& typed);

// "按姓名模糊查询": a surname, a name or pinyin initials, and 查询, which runs the name query and closes the
// window. Enter in the box does not run it.
class NameQueryWindow : public TextQueryWindow
{
    Q_OBJECT
public:
    explicit NameQueryWindow(MainWindow* mainWindow = nullptr);
};

// The menu item 按姓名模糊查询: the window as a dialog.
void openNameQueryWindow(MainWindow* mainWindow);
