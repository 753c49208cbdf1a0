#pragma once

#include "members/logic/MemberTables.h"

#include <QDialog>

class MainWindow;
class MainWindowHost;
class QListWidget;

// "排序字段选择": the 25 member fields that can be chosen; picking one sorts the member table by it,
// refreshes the list and closes the window.
class SortFieldWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SortFieldWindow(MainWindowHost* host, QWidget* parent = nullptr);

    QListWidget* fieldList() const { return m_fields; }

private:
    void sortBy(int row);

    MainWindowHost* m_host;
    QListWidget* m_fields; // 列表框3
    bool m_sorted = false; // a click may also activate the item: one sort per window
};

// The menu item 记录排序: the window as a dialog.
void openSortFieldWindow(MainWindow* mainWindow);
