/*
 * Holds a grid's cells as a vector of optional rows, addressed from 1, where an absent row shows
 * default cells. With a row source set, an absent row is read with its page on first access and
 * counted in m_readRows. Once more than cachedRows rows come from the source, the least recently
 * used half is let go, judged by a clock that advances once per page read. A row taken through
 * cellRef() stops counting as a source row and is never let go; contentWritten() hands a cell's
 * content back to the source.
 */
#include "common/grid/GridCellStorage.h"

#include <algorithm>

namespace {

// One shared, read-only cell stands for every cell of an absent row.
const GridCell& defaultCell()
{
    static const GridCell cell;
    return cell;
}

} // namespace

GridCellStorage::GridCellStorage(const GridCellStorage& other)
{
    copyCellsOf(other);
}

GridCellStorage& GridCellStorage::operator=(const GridCellStorage& other)
{
    if (&other != this)
        copyCellsOf(other);
    return *this;
}

GridCellStorage::~GridCellStorage() = default;

// Reads each row through other.row(), which may page rows in from other's source. The copies are
// not marked as source rows, m_readRows restarts at 0, and this storage keeps its own m_source.
void GridCellStorage::copyCellsOf(const GridCellStorage& other)
{
    std::vector<std::unique_ptr<Row>> rows(other.m_rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row* source = other.row(int(r) + 1);
        if (!source)
            continue;
        rows[r] = std::make_unique<Row>();
        rows[r]->cells = source->cells;
    }
    m_rows.swap(rows);
    m_columns = other.m_columns;
    m_readRows = 0;
}

// Every row is dropped, held edits included; only the size stays.
void GridCellStorage::setSource(GridRowSource* source)
{
    m_source = source;
    reset(rowCount(), m_columns);
}

// Negative counts become 0.
void GridCellStorage::reset(int rows, int columns)
{
    m_rows.clear();
    m_rows.resize(size_t(std::max(0, rows)));
    m_columns = std::max(0, columns);
    m_readRows = 0;
}

// row must be in 1..rowCount(). A const call can still read a page in; the result is null when
// there is no source and the row is not held.
GridCellStorage::Row* GridCellStorage::row(int row) const
{
    Row* r = m_rows[size_t(row - 1)].get();
    if (!r && m_source) {
        readPage(row);
        r = m_rows[size_t(row - 1)].get();
    }
    if (r)
        r->lastUse = m_clock;
    return r;
}

const GridCell& GridCellStorage::cell(int row, int column) const
{
    const Row* r = this->row(row);
    return r ? r->cells[size_t(column - 1)] : defaultCell();
}

// Creates a row of m_columns default cells when none is held or can be read.
GridCellStorage::Row* GridCellStorage::heldRow(int row)
{
    Row* r = this->row(row);
    if (!r) {
        m_rows[size_t(row - 1)] = std::make_unique<Row>();
        r = m_rows[size_t(row - 1)].get();
        r->cells.resize(size_t(m_columns));
        r->lastUse = m_clock;
    }
    return r;
}

// Keeps the row's source mark, so the row may still be let go; content is saved through
// contentWritten() instead.
GridCell& GridCellStorage::contentRef(int row, int column)
{
    return heldRow(row)->cells[size_t(column - 1)];
}

// Unmarking the row as read from the source pins it, so formats set through this reference are
// never let go.
GridCell& GridCellStorage::cellRef(int row, int column)
{
    Row* r = heldRow(row);
    if (r->fromSource) {
        r->fromSource = false;
        --m_readRows;
    }
    return r->cells[size_t(column - 1)];
}

void GridCellStorage::contentWritten(int row, int column)
{
    if (m_source)
        m_source->writeCell(row, column, contentRef(row, column));
}

// The page start rounds row down to a multiple of pageRows plus one: with pageRows = 64, row 130
// gives first = 129.
void GridCellStorage::readPage(int row) const
{
    const int first = (row - 1) / pageRows * pageRows + 1;
    // The last page may be shorter.
    const int count = std::min(pageRows, rowCount() - first + 1);
    std::vector<GridCell> cells(size_t(count) * m_columns);
    m_source->readRows(first, count, m_columns, cells);
    // This page's rows become newer than every row read before.
    ++m_clock;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Row>& slot = m_rows[size_t(first - 1 + i)];
        // A row held already is newer than the source's copy, or holds formats of its own.
        if (slot)
            continue;
        slot = std::make_unique<Row>();
        const auto begin = cells.begin() + ptrdiff_t(i) * m_columns;
        slot->cells.assign(std::make_move_iterator(begin), std::make_move_iterator(begin + m_columns));
        slot->fromSource = true;
        slot->lastUse = m_clock;
        ++m_readRows;
    }
    if (m_readRows > cachedRows)
        letGoOldRows();
}

// nth_element() finds the lastUse at position drop; only rows older than it go, so rows sharing
// that value stay and a little more than half may remain.
void GridCellStorage::letGoOldRows() const
{
    // Keep the half most recently used, so the rows a caller is working through stay.
    std::vector<quint64> uses;
    uses.reserve(size_t(m_readRows));
    for (const auto& r : m_rows)
        if (r && r->fromSource)
            uses.push_back(r->lastUse);
    const size_t drop = uses.size() - size_t(cachedRows / 2);
    std::nth_element(uses.begin(), uses.begin() + ptrdiff_t(drop), uses.end());
    const quint64 keepFrom = uses[drop];
    for (auto& r : m_rows) {
        if (r && r->fromSource && r->lastUse < keepFrom) {
            r.reset();
            --m_readRows;
        }
    }
}

void GridCellStorage::insertRows(int beforeRow, int count)
{
    std::vector<std::unique_ptr<Row>> added;
    added.resize(size_t(count));
    // With a source, an absent slot would be filled from the source's row at that index, so
    // inserted rows are created held and empty; they are not source rows.
    if (m_source) {
        for (auto& r : added) {
            r = std::make_unique<Row>();
            r->cells.resize(size_t(m_columns));
            r->lastUse = m_clock;
        }
    }
    m_rows.insert(
        m_rows.begin() + (beforeRow - 1), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

// Source rows that are removed leave the m_readRows count.
void GridCellStorage::removeRows(int firstRow, int count)
{
    const auto from = m_rows.begin() + (firstRow - 1);
    for (auto it = from; it != from + count; ++it)
        if (*it && (*it)->fromSource)
            --m_readRows;
    m_rows.erase(from, from + count);
}

// Only held rows are widened; absent rows take the new m_columns when they are created or read.
void GridCellStorage::insertColumns(int beforeColumn, int count)
{
    for (auto& r : m_rows)
        if (r)
            r->cells.insert(r->cells.begin() + (beforeColumn - 1), size_t(count), GridCell());
    m_columns += count;
}

void GridCellStorage::removeColumns(int firstColumn, int count)
{
    for (auto& r : m_rows)
        if (r)
            r->cells.erase(r->cells.begin() + (firstColumn - 1), r->cells.begin() + (firstColumn - 1 + count));
    m_columns -= count;
}

// Both sides may page rows in. Pointers can only be equal when both rows are absent, which means
// default cells on both sides.
bool GridCellStorage::sameCells(const GridCellStorage& other) const
{
    if (rowCount() != other.rowCount() || m_columns != other.m_columns)
        return false;
    for (int r = 1; r <= rowCount(); ++r) {
        const Row* a = row(r);
        const Row* b = other.row(r);
        if (a == b)
            continue;
        for (int c = 0; c < m_columns; ++c)
            if ((a ? a->cells[size_t(c)] : defaultCell()) != (b ? b->cells[size_t(c)] : defaultCell()))
                return false;
    }
    return true;
}
