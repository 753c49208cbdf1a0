#pragma once

#include "common/records/RecordTable.h"

#include "members/windows/TextQueryWindow.h"

#include <functional>

class MainWindow;

// Shows the members a query filter takes in the list of `main` (打印预备库, 查询库, the labels, the
// list, listShowsQueryResult), with "<caption>" as the filter label. `makeFilter` is given the place where
// the filter puts a damage description; a damaged member table is reported and ends the program. With
// `expandRoot` the tree's root item is expanded. False when there is no main window or the copy failed.
bool runMemberQuery(MainWindow* main, const std::function<records::RecordFilter(QString* damage)>& makeFilter,
    const QString& caption, bool expandRoot);

// The keyword query: the members who hold `keyword` in one of their text fields, under the busy cursor.
bool runKeywordQuery(MainWindow* mainWindow, const QString& keyword);

// The main window's keyword panel: its button and Enter in its box run the keyword query on the box's
// text, then empty the box.
void connectKeywordPanel(MainWindow* mainWindow);

// "按关键字超级查询": a keyword box and 查询, which runs the keyword query and closes the window. Enter in the
// box does not run it.
class KeywordQueryWindow : public TextQueryWindow
{
    Q_OBJECT
public:
    explicit KeywordQueryWindow(MainWindow* mainWindow = nullptr);
};

// The menu item 按关键字超级查询: the window as a dialog.
void openKeywordQueryWindow(MainWindow* mainWindow);
