#pragma once

#include <QtGlobal>

#include <vector>

class GridSheet;

// Where rows and columns of a sheet begin, in tenths of a millimetre from the sheet's top left corner.
// Built once per change of the sheet's sizes; finding the row at a position is a binary search.
class GridLayout
{
public:
    GridLayout() = default;
    explicit GridLayout(const GridSheet& sheet);

    int rowCount() const { return int(m_rowTop.size()) - 1; }
    int columnCount() const { return int(m_columnLeft.size()) - 1; }
    // Top of row `row` (1-based); rowCount() + 1 gives the bottom of the last row.
    qint64 rowTop(int row) const { return m_rowTop[row - 1]; }
    qint64 columnLeft(int column) const { return m_columnLeft[column - 1]; }
    qint64 totalHeight() const { return m_rowTop.back(); }
    qint64 totalWidth() const { return m_columnLeft.back(); }
    // The row holding position y, clamped to 1..rowCount() (0 for a sheet without rows).
    int rowAt(qint64 y) const;
    int columnAt(qint64 x) const;

private:
    std::vector<qint64> m_rowTop { 0 };
    std::vector<qint64> m_columnLeft { 0 };
};
