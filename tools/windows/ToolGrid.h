#pragma once

#include "common/grid/BoundGrid.h"

#include <QString>

class GridWidget;

// The zoom of a tool window's grid, kept in kqzt.ini under 表格缩放比/<key>: the grid starts at the stored
// percentage (default 100); F11 zooms in by 5 and F12 out by 5, and each change is stored at once.
void keepGridZoomInSettings(GridWidget* grid, const QString& key);
