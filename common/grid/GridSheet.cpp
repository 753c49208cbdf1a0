/*
 * Keeps a grid of cells addressed from 1, with per-row heights, per-column widths, merged ranges,
 * header row and column counts and print settings. Content writes go through contentRef followed
 * by contentWritten, while format writes go through cellRef. Most methods reach cellRef only when
 * a format actually differs. Inserting or removing rows and columns shifts, grows or shrinks the
 * merges to keep them on the same cells. Mutators emit their specific signal first and
 * sheetChanged last. Encoding to and from bytes is delegated to GridTemplateFile.
 */
#include "common/grid/GridSheet.h"

#include "common/grid/GridTemplateFile.h"

#include <QHash>

#include <algorithm>

// Lets GridCellFormat serve as a hash key by combining the twelve format fields named here with
// the seed.
size_t qHash(const GridCellFormat& f, size_t seed)
{
    return qHashMulti(seed, f.type, f.alignment, f.inputType, f.textColour, f.backgroundColour, f.fontName, f.fontSize,
        f.fontStyle, f.margin, f.passwordInput, f.readOnly, f.lines);
}

namespace {

// A function-local static built on first use; it gives out-of-range lookups a reference that stays
// valid after the call returns.
const GridCell& defaultCell()
{
    static const GridCell cell;
    return cell;
}

// A cell counts as default only when it has no content and its format equals a default-constructed
// one. The copy loops skip such cells and write nothing for them.
bool isDefaultCell(const GridCell& cell)
{
    return !cell.hasContent() && cell.format == defaultCell().format;
}

// Shifts a span [first, first + length) of a merge when `count` rows (or columns) are removed at `at`.
// Answers the new length, 0 when nothing is left.
int shrinkSpan(int& first, int length, int at, int count)
{
    const int last = first + length - 1;
    const int removedLast = at + count - 1;
    // A span wholly before the removed block is untouched, and one wholly after it slides back by
    // count.
    if (last < at)
        return length;
    if (first > removedLast) {
        first -= count;
        return length;
    }
    // Example: span rows 4 to 7 with rows 3 to 4 removed gives an overlap of min(7,4) minus
    // max(4,3) plus 1, which is 1. The start moves to 3 and the length becomes 3, so the span ends
    // up as rows 3 to 5.
    const int overlap = std::min(last, removedLast) - std::max(first, at) + 1;
    // A span that began inside the removed block now starts where the block began, because its
    // surviving rows close up to there.
    if (first > at)
        first = at;
    return length - overlap;
}

} // namespace

// resetSheet emits its signals while the object is still being constructed, before any receiver
// can be connected.
GridSheet::GridSheet(int rows, int columns, QObject* parent)
    : QObject(parent)
{
    resetSheet(rows, columns);
}

// Negative sizes become 0. Cells, heights, widths, merges and header counts return to their
// defaults, but the print settings are left as they were.
void GridSheet::resetSheet(int rows, int columns)
{
    m_rows = std::max(0, rows);
    m_columns = std::max(0, columns);
    m_cells.reset(m_rows, m_columns);
    m_rowHeights.assign(m_rows, grid::defaultRowHeight);
    m_columnWidths.assign(m_columns, grid::defaultColumnWidth);
    m_merges.clear();
    m_headerRows = m_headerColumns = 0;
    emit sheetReplaced();
    emit sheetChanged();
}

// Coordinates are 1-based and inclusive at both ends.
bool GridSheet::isValidCell(int row, int column) const
{
    return row >= 1 && row <= m_rows && column >= 1 && column <= m_columns;
}

QString GridSheet::cellText(int row, int column) const
{
    return cell(row, column).text;
}

void GridSheet::setCellText(int row, int column, const QString& text)
{
    // Writes outside the grid are dropped silently, with no signal.
    if (!isValidCell(row, column))
        return;
    m_cells.contentRef(row, column).text = text;
    m_cells.contentWritten(row, column);
    emit cellEdited(row, column);
    emit sheetChanged();
}

QByteArray GridSheet::cellPicture(int row, int column) const
{
    return cell(row, column).picture;
}

void GridSheet::setCellPicture(int row, int column, const QByteArray& bytes)
{
    if (!isValidCell(row, column))
        return;
    m_cells.contentRef(row, column).picture = bytes;
    m_cells.contentWritten(row, column);
    emit cellEdited(row, column);
    emit sheetChanged();
}

// Out-of-range coordinates answer the shared default cell instead of failing, so cellText and
// cellPicture give empty values there.
const GridCell& GridSheet::cell(int row, int column) const
{
    return isValidCell(row, column) ? cellAt(row, column) : defaultCell();
}

void GridSheet::setCell(int row, int column, const GridCell& cell)
{
    if (!isValidCell(row, column))
        return;
    // A row whose formats stay as they are need not be held for them.
    GridCell& target
        = cell.format == cellAt(row, column).format ? m_cells.contentRef(row, column) : cellRef(row, column);
    target = cell;
    m_cells.contentWritten(row, column);
    emit cellEdited(row, column);
    emit sheetChanged();
}

// Refused on a sheet without columns. beforeRow may be one past the last row, which appends.
void GridSheet::insertSheetRows(int beforeRow, int count)
{
    if (count <= 0 || m_columns == 0 || beforeRow < 1 || beforeRow > m_rows + 1)
        return;
    m_cells.insertRows(beforeRow, count);
    m_rowHeights.insert(m_rowHeights.begin() + (beforeRow - 1), count, grid::defaultRowHeight);
    m_rows += count;
    // Merges starting at or below beforeRow move down. A merge that starts above it but reaches
    // into it grows instead: rows 2 to 4 with 2 rows inserted before row 3 become rows 2 to 6.
    for (GridRange& m : m_merges) {
        if (m.row >= beforeRow)
            m.row += count;
        else if (m.lastRow() >= beforeRow)
            m.rowCount += count;
    }
    emit rowsInserted(beforeRow, count);
    emit sheetChanged();
}

void GridSheet::appendSheetRow()
{
    // Goes through insertSheetRows, so a sheet without columns gets no row.
    insertSheetRows(m_rows + 1, 1);
}

void GridSheet::deleteSheetRows(int firstRow, int count)
{
    if (firstRow < 1 || firstRow > m_rows || count <= 0)
        return;
    // count is clipped to the rows present: removing 5 rows from row 9 of 10 removes 2.
    count = std::min(count, m_rows - firstRow + 1);
    m_cells.removeRows(firstRow, count);
    m_rowHeights.erase(m_rowHeights.begin() + (firstRow - 1), m_rowHeights.begin() + (firstRow - 1 + count));
    m_rows -= count;
    QList<GridRange> kept;
    for (GridRange m : std::as_const(m_merges)) {
        m.rowCount = shrinkSpan(m.row, m.rowCount, firstRow, count);
        // A merge is dropped when none of its rows survive or it has shrunk to a single cell.
        if (m.rowCount > 0 && m.rowCount * m.columnCount > 1)
            kept.append(m);
    }
    m_merges = kept;
    emit rowsRemoved(firstRow, count);
    emit sheetChanged();
}

void GridSheet::insertSheetColumns(int beforeColumn, int count)
{
    if (count <= 0 || beforeColumn < 1 || beforeColumn > m_columns + 1)
        return;
    m_cells.insertColumns(beforeColumn, count);
    m_columnWidths.insert(m_columnWidths.begin() + (beforeColumn - 1), count, grid::defaultColumnWidth);
    m_columns += count;
    for (GridRange& m : m_merges) {
        if (m.column >= beforeColumn)
            m.column += count;
        else if (m.lastColumn() >= beforeColumn)
            m.columnCount += count;
    }
    emit columnsInserted(beforeColumn, count);
    emit sheetChanged();
}

void GridSheet::deleteSheetColumns(int firstColumn, int count)
{
    if (firstColumn < 1 || firstColumn > m_columns || count <= 0)
        return;
    // Clipped as for rows, and merges are trimmed the same way.
    count = std::min(count, m_columns - firstColumn + 1);
    m_cells.removeColumns(firstColumn, count);
    m_columnWidths.erase(
        m_columnWidths.begin() + (firstColumn - 1), m_columnWidths.begin() + (firstColumn - 1 + count));
    m_columns -= count;
    QList<GridRange> kept;
    for (GridRange m : std::as_const(m_merges)) {
        m.columnCount = shrinkSpan(m.column, m.columnCount, firstColumn, count);
        if (m.columnCount > 0 && m.rowCount * m.columnCount > 1)
            kept.append(m);
    }
    m_merges = kept;
    emit columnsRemoved(firstColumn, count);
    emit sheetChanged();
}

// Places the other sheet's rows under this sheet's rows, widening this sheet when the other has
// more columns. The other sheet's header counts and print settings are not taken.
void GridSheet::appendSheetFrom(const GridSheet& other)
{
    if (other.m_rows == 0)
        return;
    // Appending a sheet to itself goes through a copy, because inserting rows here would change
    // the sheet being read.
    if (&other == this) {
        GridSheet copy;
        copy.copyFrom(*this);
        appendSheetFrom(copy);
        return;
    }
    // A sheet with no rows and no columns takes the other sheet's column count and widths
    // outright.
    if (m_rows == 0 && m_columns == 0) {
        m_columns = other.m_columns;
        m_columnWidths = other.m_columnWidths;
        m_cells.reset(0, m_columns);
    } else if (other.m_columns > m_columns) {
        const int first = m_columns + 1;
        const int added = other.m_columns - m_columns;
        // Blocking signals suppresses columnsInserted, so receivers hear only the final
        // rowsInserted and sheetChanged.
        const QSignalBlocker blocker(this);
        insertSheetColumns(first, added);
        // Only the added columns take the other sheet's widths; existing widths are kept.
        std::copy(other.m_columnWidths.begin() + (first - 1), other.m_columnWidths.end(),
            m_columnWidths.begin() + (first - 1));
    }
    // When the other sheet is narrower, its rows keep the cells from insertRows in the columns
    // beyond.
    const int firstNew = m_rows + 1;
    m_cells.insertRows(firstNew, other.m_rows);
    for (int r = 1; r <= other.m_rows; ++r) {
        for (int c = 1; c <= other.m_columns; ++c) {
            const GridCell& cell = other.cellAt(r, c);
            if (!isDefaultCell(cell))
                cellRef(m_rows + r, c) = cell;
        }
    }
    m_rowHeights.insert(m_rowHeights.end(), other.m_rowHeights.begin(), other.m_rowHeights.end());
    m_rows += other.m_rows;
    // Merges shift by firstNew minus 1, so a merge at the other sheet's row 1 lands on firstNew.
    for (GridRange m : other.m_merges) {
        m.row += firstNew - 1;
        m_merges.append(m);
    }
    emit rowsInserted(firstNew, other.m_rows);
    emit sheetChanged();
}

QByteArray GridSheet::sheetData() const
{
    return GridTemplateFile::encode(*this);
}

bool GridSheet::setSheetData(const QByteArray& data, QString* error)
{
    return GridTemplateFile::decode(data, *this, error);
}

// Takes every member, print settings included, and emits sheetReplaced like resetSheet.
void GridSheet::copyFrom(const GridSheet& other)
{
    if (&other == this)
        return;
    m_rows = other.m_rows;
    m_columns = other.m_columns;
    m_cells = other.m_cells;
    m_rowHeights = other.m_rowHeights;
    m_columnWidths = other.m_columnWidths;
    m_merges = other.m_merges;
    m_headerRows = other.m_headerRows;
    m_headerColumns = other.m_headerColumns;
    m_printSettings = other.m_printSettings;
    emit sheetReplaced();
    emit sheetChanged();
}

void GridSheet::copyRangeTo(const GridRange& range, GridSheet& target) const
{
    // The range is clipped to this sheet first. The target is reset with its signals blocked, so
    // the target's receivers hear nothing, and the target keeps its own print settings.
    const GridRange r = clipped(range);
    const QSignalBlocker blocker(&target);
    target.resetSheet(r.rowCount, r.columnCount);
    // An empty or wholly outside range leaves the target with 0 rows and 0 columns.
    if (r.isEmpty())
        return;
    for (int i = 0; i < r.rowCount; ++i) {
        for (int j = 0; j < r.columnCount; ++j) {
            const GridCell& cell = cellAt(r.row + i, r.column + j);
            if (!isDefaultCell(cell))
                target.cellRef(i + 1, j + 1) = cell;
        }
    }
    for (int i = 0; i < r.rowCount; ++i)
        target.m_rowHeights[i] = m_rowHeights[r.row - 1 + i];
    for (int j = 0; j < r.columnCount; ++j)
        target.m_columnWidths[j] = m_columnWidths[r.column - 1 + j];
    // Only merges lying wholly inside the range are copied. For a range starting at row 3 and
    // column 2, a merge at row 4, column 3 lands at row 2, column 2.
    for (GridRange m : m_merges) {
        if (m.row >= r.row && m.lastRow() <= r.lastRow() && m.column >= r.column && m.lastColumn() <= r.lastColumn()) {
            m.row -= r.row - 1;
            m.column -= r.column - 1;
            target.m_merges.append(m);
        }
    }
}

GridRange GridSheet::clipped(const GridRange& range) const
{
    GridRange r;
    r.row = std::max(1, range.row);
    r.column = std::max(1, range.column);
    // Ends past the sheet are cut at its last row or column. A range starting at row 2 whose
    // lastRow is 11, on a 5-row sheet, keeps rows 2 to 5.
    r.rowCount = std::min(range.lastRow(), m_rows) - r.row + 1;
    r.columnCount = std::min(range.lastColumn(), m_columns) - r.column + 1;
    // A range that is empty on entry or lies outside the sheet gives counts of 0 but keeps its
    // clipped start.
    if (range.isEmpty() || r.rowCount <= 0 || r.columnCount <= 0)
        r.rowCount = r.columnCount = 0;
    return r;
}

// f edits a copy of each format, and the cell is written only when the copy differs. sheetChanged
// follows even when no format changed, unless the clipped range is empty.
template <typename F> void GridSheet::forEachCell(const GridRange& range, F f)
{
    const GridRange r = clipped(range);
    if (r.isEmpty())
        return;
    for (int row = r.row; row <= r.lastRow(); ++row) {
        for (int column = r.column; column <= r.lastColumn(); ++column) {
            // Only cells whose format really changes are written: a row of a bound table is then held.
            GridCellFormat format = cellAt(row, column).format;
            f(format);
            if (!(format == cellAt(row, column).format))
                cellRef(row, column).format = format;
        }
    }
    emit sheetChanged();
}

void GridSheet::setCellType(const GridRange& range, int type)
{
    // Types other than the three named are ignored, with no signal.
    if (type != grid::TextCell && type != grid::PictureFileNameCell && type != grid::PictureDataCell)
        return;
    forEachCell(range, [type](GridCellFormat& f) { f.type = type; });
}

void GridSheet::setCellAlignment(const GridRange& range, int alignment)
{
    // Only alignments 1 to 14 are accepted; others are ignored.
    if (alignment < 1 || alignment > 14)
        return;
    forEachCell(range, [alignment](GridCellFormat& f) { f.alignment = alignment; });
}

void GridSheet::setCellInputType(const GridRange& range, int inputType)
{
    if (inputType < 0 || inputType > 8)
        return;
    forEachCell(range, [inputType](GridCellFormat& f) { f.inputType = inputType; });
}

void GridSheet::setCellTextColour(const GridRange& range, int bgr)
{
    // Only the low 24 bits of the colour are kept.
    forEachCell(range, [bgr](GridCellFormat& f) { f.textColour = bgr & 0xFFFFFF; });
}

void GridSheet::setCellBackgroundColour(const GridRange& range, int bgr)
{
    // A negative value stores grid::noColour, so -1 removes the background colour.
    const int colour = bgr < 0 ? grid::noColour : (bgr & 0xFFFFFF);
    forEachCell(range, [colour](GridCellFormat& f) { f.backgroundColour = colour; });
}

void GridSheet::setCellFontName(const GridRange& range, const QString& name)
{
    forEachCell(range, [&name](GridCellFormat& f) { f.fontName = name; });
}

void GridSheet::setCellFontSize(const GridRange& range, int size)
{
    if (size <= 0)
        return;
    forEachCell(range, [size](GridCellFormat& f) { f.fontSize = size; });
}

void GridSheet::setCellFontStyle(const GridRange& range, int styleBits)
{
    // Only the low four style bits are kept.
    forEachCell(range, [styleBits](GridCellFormat& f) { f.fontStyle = styleBits & 15; });
}

void GridSheet::setCellMargin(const GridRange& range, int margin)
{
    // Negative margins become 0.
    const int m = std::max(0, margin);
    forEachCell(range, [m](GridCellFormat& f) { f.margin = m; });
}

void GridSheet::setCellPasswordInput(const GridRange& range, bool on)
{
    forEachCell(range, [on](GridCellFormat& f) { f.passwordInput = on; });
}

void GridSheet::setCellReadOnly(const GridRange& range, bool on)
{
    forEachCell(range, [on](GridCellFormat& f) { f.readOnly = on; });
}

void GridSheet::mergeCells(const GridRange& range)
{
    const GridRange r = clipped(range);
    if (r.isEmpty())
        return;
    // Any merge touching the range is dropped first, so merges made here never overlap. A one-cell
    // range therefore only splits the merges it touches.
    m_merges.removeIf([&r](const GridRange& m) { return m.intersects(r); });
    if (r.rowCount * r.columnCount > 1)
        m_merges.append(r);
    emit sheetChanged();
}

void GridSheet::splitCell(int row, int column)
{
    // sheetChanged is emitted only when a merge was actually removed.
    if (m_merges.removeIf([row, column](const GridRange& m) { return m.contains(row, column); }) > 0)
        emit sheetChanged();
}

std::optional<GridRange> GridSheet::mergedRangeAt(int row, int column) const
{
    // Answers the first merge in the list that contains the cell.
    for (const GridRange& m : m_merges)
        if (m.contains(row, column))
            return m;
    return std::nullopt;
}

GridRange GridSheet::cellSpan(int row, int column) const
{
    if (const auto m = mergedRangeAt(row, column))
        return *m;
    // An unmerged cell answers a 1 by 1 range at itself, even outside the grid.
    return GridRange { row, column, 1, 1 };
}

void GridSheet::setEdge(int row, int column, int bit, bool on)
{
    // Cells outside the grid, such as the neighbour of column 1, are ignored. A cell is written
    // only when the bit actually changes, and no signal is emitted here; callers emit it.
    if (!isValidCell(row, column) || bool(cellAt(row, column).format.lines & bit) == on)
        return;
    int& lines = cellRef(row, column).format.lines;
    lines = on ? (lines | bit) : (lines & ~bit);
}

void GridSheet::addCellLines(const GridRange& range, int flags)
{
    const GridRange r = clipped(range);
    if (r.isEmpty())
        return;
    for (int row = r.row; row <= r.lastRow(); ++row) {
        for (int column = r.column; column <= r.lastColumn(); ++column) {
            // Diagonal and cross lines go on every cell in the range, while outer edges go only on
            // the range's border cells.
            int add = flags & grid::LineDiagonalsAndCross;
            if ((flags & grid::LineLeft) && column == r.column)
                add |= grid::LineLeft;
            if ((flags & grid::LineRight) && column == r.lastColumn())
                add |= grid::LineRight;
            if ((flags & grid::LineTop) && row == r.row)
                add |= grid::LineTop;
            if ((flags & grid::LineBottom) && row == r.lastRow())
                add |= grid::LineBottom;
            // Inner lines are set on both facing cells. In a 2 by 2 range, the top cells gain
            // LineBottom and the bottom cells gain LineTop.
            if (flags & grid::LineInnerHorizontal) {
                if (row > r.row)
                    add |= grid::LineTop;
                if (row < r.lastRow())
                    add |= grid::LineBottom;
            }
            if (flags & grid::LineInnerVertical) {
                if (column > r.column)
                    add |= grid::LineLeft;
                if (column < r.lastColumn())
                    add |= grid::LineRight;
            }
            // The cell is written only when one of the bits is missing.
            if ((cellAt(row, column).format.lines & add) != add)
                cellRef(row, column).format.lines |= add;
        }
    }
    emit sheetChanged();
}

void GridSheet::clearCellLines(const GridRange& range, int flags)
{
    const GridRange r = clipped(range);
    if (r.isEmpty())
        return;
    for (int row = r.row; row <= r.lastRow(); ++row) {
        for (int column = r.column; column <= r.lastColumn(); ++column) {
            // Outer border flags are not cleared in this loop; the setEdge calls below clear them,
            // including on the neighbours outside the range.
            int remove = flags & grid::LineDiagonalsAndCross;
            if (flags & grid::LineInnerHorizontal) {
                if (row > r.row)
                    remove |= grid::LineTop;
                if (row < r.lastRow())
                    remove |= grid::LineBottom;
            }
            if (flags & grid::LineInnerVertical) {
                if (column > r.column)
                    remove |= grid::LineLeft;
                if (column < r.lastColumn())
                    remove |= grid::LineRight;
            }
            if (cellAt(row, column).format.lines & remove)
                cellRef(row, column).format.lines &= ~remove;
        }
    }
    // The border: the range's own edges and the facing edges of the cells outside it, which draw the
    // same line.
    for (int row = r.row; row <= r.lastRow(); ++row) {
        if (flags & grid::LineLeft) {
            setEdge(row, r.column, grid::LineLeft, false);
            setEdge(row, r.column - 1, grid::LineRight, false);
        }
        if (flags & grid::LineRight) {
            setEdge(row, r.lastColumn(), grid::LineRight, false);
            setEdge(row, r.lastColumn() + 1, grid::LineLeft, false);
        }
    }
    for (int column = r.column; column <= r.lastColumn(); ++column) {
        if (flags & grid::LineTop) {
            setEdge(r.row, column, grid::LineTop, false);
            setEdge(r.row - 1, column, grid::LineBottom, false);
        }
        if (flags & grid::LineBottom) {
            setEdge(r.lastRow(), column, grid::LineBottom, false);
            setEdge(r.lastRow() + 1, column, grid::LineTop, false);
        }
    }
    emit sheetChanged();
}

bool GridSheet::hasHorizontalLine(int row, int column) const
{
    // A line between two rows exists when either facing cell claims it, so it must be cleared on
    // both, as clearCellLines does.
    return (cell(row, column).format.lines & grid::LineTop) || (cell(row - 1, column).format.lines & grid::LineBottom);
}

bool GridSheet::hasVerticalLine(int row, int column) const
{
    return (cell(row, column).format.lines & grid::LineLeft) || (cell(row, column - 1).format.lines & grid::LineRight);
}

void GridSheet::clearCells(const GridRange& range)
{
    const GridRange r = clipped(range);
    if (r.isEmpty())
        return;
    for (int row = r.row; row <= r.lastRow(); ++row) {
        for (int column = r.column; column <= r.lastColumn(); ++column) {
            // Cells without content are skipped, so only cleared cells report cellEdited. Formats
            // stay as they are.
            if (!cellAt(row, column).hasContent())
                continue;
            GridCell& c = m_cells.contentRef(row, column);
            c.text.clear();
            c.picture.clear();
            m_cells.contentWritten(row, column);
            emit cellEdited(row, column);
        }
    }
    emit sheetChanged();
}

void GridSheet::setRowHeight(int firstRow, int count, int height)
{
    if (height <= 0)
        return;
    // Only the rows are clipped: a sheet without columns keeps its row heights too.
    const int first = std::max(1, firstRow);
    // A count of 0 or less leaves last before first, so nothing changes, yet sheetChanged is still
    // emitted.
    const int last = std::min(m_rows, firstRow + count - 1);
    for (int row = first; row <= last; ++row)
        m_rowHeights[row - 1] = height;
    emit sheetChanged();
}

void GridSheet::setColumnWidth(int firstColumn, int count, int width)
{
    if (width <= 0)
        return;
    // Only the columns are clipped: a sheet without rows (a table without records) keeps its widths too.
    const int first = std::max(1, firstColumn);
    const int last = std::min(m_columns, firstColumn + count - 1);
    for (int column = first; column <= last; ++column)
        m_columnWidths[column - 1] = width;
    emit sheetChanged();
}

int GridSheet::rowHeight(int row) const
{
    // Rows outside the sheet answer the default height.
    return row >= 1 && row <= m_rows ? m_rowHeights[row - 1] : grid::defaultRowHeight;
}

int GridSheet::columnWidth(int column) const
{
    return column >= 1 && column <= m_columns ? m_columnWidths[column - 1] : grid::defaultColumnWidth;
}

void GridSheet::setHeaderRowCount(int count)
{
    // No upper bound is applied here; GridPrinter::paginate clamps the header rows to the sheet's
    // rows.
    m_headerRows = std::max(0, count);
    emit sheetChanged();
}

void GridSheet::setHeaderColumnCount(int count)
{
    m_headerColumns = std::max(0, count);
    emit sheetChanged();
}

void GridSheet::setPrintSettings(const GridPrintSettings& settings)
{
    // Stored without validation; the record overload below validates through fromRecord.
    m_printSettings = settings;
    emit sheetChanged();
}

bool GridSheet::setPrintSettings(const QVariantList& record, QString* error)
{
    const auto settings = GridPrintSettings::fromRecord(record, error);
    // On failure the settings stay unchanged, no signal is sent, and fromRecord has already filled
    // error.
    if (!settings)
        return false;
    setPrintSettings(*settings);
    return true;
}

bool GridSheet::sameContentAs(const GridSheet& o) const
{
    // Merges are compared regardless of list order by sorting copies by their top-left corner.
    auto sortedMerges = [](QList<GridRange> merges) {
        std::sort(merges.begin(), merges.end(), [](const GridRange& a, const GridRange& b) {
            return std::tie(a.row, a.column) < std::tie(b.row, b.column);
        });
        return merges;
    };
    return m_rows == o.m_rows && m_columns == o.m_columns && m_cells.sameCells(o.m_cells)
        && m_rowHeights == o.m_rowHeights && m_columnWidths == o.m_columnWidths
        && sortedMerges(m_merges) == sortedMerges(o.m_merges) && m_headerRows == o.m_headerRows
        && m_headerColumns == o.m_headerColumns && m_printSettings == o.m_printSettings;
}

void GridSheet::setRowSource(GridRowSource* source)
{
    m_cells.setSource(source);
    emit sheetChanged();
}
