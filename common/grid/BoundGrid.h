#pragma once

#include <functional>

class GridDataSource;
class GridTableProvider;
class GridWidget;
class QString;
class QWidget;

// A grid bound to a table, as the windows that show one table make it: the grid 表格1 shows the data
// source 数据源1, which shows the table of the database provider 数据库提供者1. All three are children of
// `parent`; the table is set on the provider. A change the table cannot keep is told in a message box, once
// per edit, with its reason.
struct BoundGrid
{
    GridTableProvider* provider;
    GridDataSource* source;
    GridWidget* grid;
};
BoundGrid makeBoundGrid(QWidget* parent);

// The question before a change that rewrites `recordCount` records of the table `provider` shows, `appended` of
// them new records at its end: true when the user goes on.
bool askBoundTableChange(const GridTableProvider& provider, const QString& description, int recordCount, int appended);
// Asks once, then runs `change` in one transaction of the table: it lands whole or, with the reason told, not at all.
// False when nothing ran or it was undone.
bool runBoundTableChange(GridTableProvider& provider, const QString& description, int recordCount, int appended,
    const std::function<void()>& change);
// Makes every change of more than one row that the grid makes itself (Delete over a block, 清空, a paste, and
// any paste that appends) go through runBoundTableChange.
void askBeforeBoundTableChanges(const BoundGrid& parts);
