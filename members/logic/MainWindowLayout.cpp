/*
 * Reads and writes the main window's layout as text settings of the layout section. loadColumns
 * takes the saved column positions only when the saved screen width equals the current one.
 * dragSplitter moves tree and list together and saves them with that width. Status bar widths and
 * the restored window rectangle come from the screen alone.
 */
#include "members/logic/MainWindowLayout.h"

#include "common/text/TextRoutines.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/SettingsKeys.h"

#include <algorithm>
#include <cmath>

namespace mainwindowlayout {

using namespace settingskeys;

namespace {

int savedNumber(const QString& key, int current)
{
    // The current value is passed as the default text, so a missing key gives it back; a
    // fractional stored number is cut toward zero.
    return int(std::trunc(text::toNumber(datastore::readSetting(layoutSection, key, text::toText(current)))));
}

void save(const QString& key, int value)
{
    datastore::writeSetting(layoutSection, key, text::toText(value));
}

} // namespace

Columns loadColumns(int screenWidth, int leastTreeWidth)
{
    Columns c;
    c.listWidth = screenWidth - c.listLeft - 25;
    const QString widthText = text::toText(screenWidth);
    if (datastore::readSetting(layoutSection, screenWidthKey, widthText) == widthText) {
        c.splitterLeft = savedNumber(splitterLeftKey, c.splitterLeft);
        c.listLeft = savedNumber(listLeftKey, c.listLeft);
        c.treeWidth = savedNumber(treeWidthKey, c.treeWidth);
        c.listWidth = savedNumber(listWidthKey, c.listWidth);
    }
    // A tree width the operator set by the splitter stays as it is.
    if (leastTreeWidth > c.treeWidth && datastore::readSetting(layoutSection, treeWidthKey, QString()).isEmpty()) {
        // With a 1024-pixel screen and no saved layout the list is 846 wide; a least tree width of
        // 200 gives a delta of 58, so the tree becomes 200 and the list 788, and the list never
        // drops below 16.
        const int delta = std::min(leastTreeWidth - c.treeWidth, std::max(0, c.listWidth - 16));
        c.treeWidth += delta;
        c.splitterLeft += delta;
        c.listLeft += delta;
        c.listWidth -= delta;
    }
    c.scrollLeft = c.listLeft + c.listWidth;
    return c;
}

void dragSplitter(Columns& c, int before, int after, int screenWidth)
{
    const int minimum = 16;
    // With the defaults, dragging from 146 to 100 gives −46, inside the allowed range −126 to 591.
    const int delta = std::clamp(after - before, minimum - c.treeWidth, c.listWidth - minimum);
    c.splitterLeft += delta;
    c.treeWidth += delta;
    c.listWidth -= delta;
    c.listLeft += delta;
    save(splitterLeftKey, c.splitterLeft);
    save(listLeftKey, c.listLeft);
    save(treeWidthKey, c.treeWidth);
    save(listWidthKey, screenWidth - c.treeWidth - 30);
    save(screenWidthKey, screenWidth);
}

QRect restoredGeometry(const QRect& available, const QMargins& frame)
{
    return available.adjusted(8 + frame.left(), 8 + frame.top(), -8 - frame.right(), -56 - frame.bottom());
}

QMargins assumedFrame()
{
    return QMargins(4, 30, 4, 4);
}

std::array<int, 4> statusPartWidths(int screenWidth)
{
    const double factors[4] = { 0.4, 0.1625, 0.21875, 0.21875 };
    std::array<int, 4> widths {};
    for (int i = 0; i < 4; ++i)
        widths[i] = std::max(0, int(screenWidth * factors[i]) - 8);
    return widths;
}

int shownTreeItem()
{
    return savedNumber(shownTreeItemKey, 0);
}

void saveShownTreeItem(int index)
{
    save(shownTreeItemKey, index);
}

} // namespace mainwindowlayout
