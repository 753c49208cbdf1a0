/*
 * Builds running sums of row heights and column widths, then finds indexes by binary search.
 */
#include "common/grid/GridLayout.h"

#include "common/grid/GridSheet.h"

#include <algorithm>

GridLayout::GridLayout(const GridSheet& sheet)
{
    // Entry 0 stays 0, and entry r is the bottom of row r: heights 30 and 40 give 0, 30, 70.
    m_rowTop.resize(size_t(sheet.sheetRowCount()) + 1);
    for (int r = 1; r <= sheet.sheetRowCount(); ++r)
        m_rowTop[r] = m_rowTop[r - 1] + sheet.rowHeight(r);
    m_columnLeft.resize(size_t(sheet.sheetColumnCount()) + 1);
    for (int c = 1; c <= sheet.sheetColumnCount(); ++c)
        m_columnLeft[c] = m_columnLeft[c - 1] + sheet.columnWidth(c);
}

namespace {

int indexAt(const std::vector<qint64>& starts, qint64 position)
{
    const int count = int(starts.size()) - 1;
    if (count <= 0)
        return 0;
    const auto it = std::upper_bound(starts.begin(), starts.end(), position);
    // upper_bound finds the first start above the position, and its index is the 1-based row. With
    // 0, 30, 70, y = 30 gives 2, y = -5 gives 0 (clamped to 1), and y = 100 gives 3 (clamped to
    // 2).
    return std::clamp(int(it - starts.begin()), 1, count);
}

} // namespace

int GridLayout::rowAt(qint64 y) const
{
    return indexAt(m_rowTop, y);
}

int GridLayout::columnAt(qint64 x) const
{
    return indexAt(m_columnLeft, x);
}
