#pragma once

#include <QString>

class GridDataSource;
class GridTableProvider;
class GridWidget;
class QWidget;

// The grid of a tool window bound to a table: the grid 表格1 shows the data source 数据源1, which shows
// the table of the database provider 数据库提供者1.
struct ToolGrid
{
    GridTableProvider* provider;
    GridDataSource* source;
    GridWidget* grid;
};
ToolGrid makeToolGrid(QWidget* parent);

// The zoom of a tool window's grid, kept in kqzt.ini under 表格缩放比/<key>: the grid starts at the stored
// percentage (default 100); F11 zooms in by 5 and F12 out by 5, and each change is stored at once.
void keepGridZoomInSettings(GridWidget* grid, const QString& key);
