#pragma once

#include <QMargins>
#include <QRect>

#include <array>

// The main window's horizontal layout in pixels (tree, splitter bar, member list, its scroll bar), saved in
// 主窗口布局 of kqzt.ini together with the screen width it was made on, and the tree item shown last.
namespace mainwindowlayout {

struct Columns
{
    int treeLeft = 3;
    int treeWidth = 142;
    int splitterLeft = 146;
    int splitterWidth = 6;
    int listLeft = 153;
    int listWidth = 607;
    int scrollLeft = 760;
    int scrollWidth = 16;
};

// The layout for a screen of this width: the saved one when it was saved on a screen as wide, otherwise
// the default with the list reaching to 25 pixels before the screen's edge, its tree widened to
// `leastTreeWidth` where the keyword panel under it needs that much for its caption in a larger font.
Columns loadColumns(int screenWidth, int leastTreeWidth = 0);
// Moves the splitter bar from `before` to `after` (tree and list each keep 16 pixels) and saves the layout.
void dragSplitter(Columns& columns, int before, int after, int screenWidth);

// Where the main window goes when it leaves the maximised state: its client area inside the available
// screen, so that its whole frame (`frame`: the window manager's title bar and borders around the client
// area) lies on that screen, 8 pixels clear of each edge and 56 above the bottom.
QRect restoredGeometry(const QRect& available, const QMargins& frame);
// The frame assumed before the window has one to measure: a title bar and thin borders.
QMargins assumedFrame();

// The widths of the four status bar parts: 0.4, 0.1625, 0.21875 and 0.21875 of the screen, less 8 each.
std::array<int, 4> statusPartWidths(int screenWidth);

// The display-order number of the tree item shown last (保证显示), 0 when none was saved.
int shownTreeItem();
void saveShownTreeItem(int index);

} // namespace mainwindowlayout
