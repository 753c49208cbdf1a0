#pragma once

class GridDataSource;
class GridTableProvider;
class GridWidget;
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
