/*
 * Shows the sheet of a GridDataSource in a scroll area at a zoom, with optional rulers, and lets
 * the user select, edit, resize, copy and paste cells. Positions are kept in sheet units (tenths
 * of a millimetre) through a cached GridLayout that is rebuilt only after sheetChanged. scale()
 * turns sheet units into pixels, and every mapping between pixels and cells goes through
 * contentOrigin(), which adds the rulers and subtracts the scroll. The selection is an anchor plus
 * a current cell, widened over merges by selectionRange(). Edits go through a QLineEdit laid over
 * the cell and checked by the input rules, and changes that touch rows pass through the optional
 * m_rowsChange hook.
 */
#include "common/grid/GridWidget.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridInputRules.h"
#include "common/grid/GridPainter.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Clipboard format carrying the template bytes of the copied cells, so a paste between grids keeps
// formats and merges.
const QString GridWidget::cellsMimeType = QStringLiteral("application/x-matchdesk-grid-cells");

namespace {

constexpr int rowRulerWidth = 44;
constexpr int columnRulerHeight = 22;
constexpr int resizeGrip = 3;

// Turns a column number into letters in bijective base 26: 1 gives A and 26 gives Z. 27 gives AA
// (26 % 26 = 0 gives A, then 26 / 26 = 1 gives A), 28 gives AB, and zero or less gives an empty
// string.
QString columnLetters(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

GridWidget::GridWidget(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The grid's own source, used whenever setDataSource() is given null; it is parented to the
    // grid.
    m_ownSource = new GridDataSource(this);
    setDataSource(m_ownSource);
    // What another program writes into a shown table shows within a second (a check costs one statement).
    m_outsideChangeTimer = new QTimer(this);
    m_outsideChangeTimer->setInterval(1000);
    // The timer runs only while the grid is shown: showEvent() starts it and hideEvent() stops it.
    connect(m_outsideChangeTimer, &QTimer::timeout, this, &GridWidget::checkOutsideChanges);
}

void GridWidget::checkOutsideChanges()
{
    GridTableProvider* provider = m_source ? m_source->provider() : nullptr;
    // Nothing is read while the cell editor is open, so a reload cannot move the sheet under the
    // text being typed; the check runs again at the next tick or activation.
    if (!provider || !provider->isBound() || m_editor)
        return;
    provider->checkOutsideChanges();
}

void GridWidget::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Coming back to the window checks at once instead of waiting for the timer.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        checkOutsideChanges();
}

void GridWidget::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    m_outsideChangeTimer->start();
}

void GridWidget::hideEvent(QHideEvent* event)
{
    m_outsideChangeTimer->stop();
    QAbstractScrollArea::hideEvent(event);
}

GridWidget::~GridWidget() = default;

void GridWidget::setDataSource(GridDataSource* source)
{
    // Only the old source's connections to this grid are dropped, so the sheetSwitched connection
    // is never doubled.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source ? source : m_ownSource;
    connect(m_source, &GridDataSource::sheetSwitched, this, &GridWidget::connectSheet);
    connectSheet();
}

GridDataSource* GridWidget::dataSource() const
{
    return m_source;
}

GridSheet& GridWidget::sheet() const
{
    return m_source->sheet();
}

void GridWidget::connectSheet()
{
    // An editor open on a cell of the old sheet is closed without writing before the grid follows
    // the new sheet.
    cancelEditing();
    if (m_connectedSheet)
        disconnect(m_connectedSheet, nullptr, this, nullptr);
    m_connectedSheet = &sheet();
    connect(m_connectedSheet, &GridSheet::sheetChanged, this, &GridWidget::onSheetChanged);
    onSheetChanged();
}

void GridWidget::onSheetChanged()
{
    m_layoutDirty = true;
    const int rows = sheet().sheetRowCount();
    const int columns = sheet().sheetColumnCount();
    // Cursor and anchor stay between 1 and the new counts; with no rows or columns they stay at 1.
    auto clampTo = [](int& v, int max) { v = std::clamp(v, 1, std::max(1, max)); };
    clampTo(m_anchorRow, rows);
    clampTo(m_currentRow, rows);
    clampTo(m_anchorColumn, columns);
    clampTo(m_currentColumn, columns);
    updateScrollBars();
    viewport()->update();
}

const GridLayout& GridWidget::layout() const
{
    // Rebuilt lazily: onSheetChanged() only marks the layout dirty, so many changes in a row cost
    // one rebuild.
    if (m_layoutDirty) {
        m_layout = GridLayout(sheet());
        m_layoutDirty = false;
    }
    return m_layout;
}

double GridWidget::scale() const
{
    // Pixels per tenth of a millimetre. At 96 dpi and 100% this is 96 / 254 ≈ 0.378, so the
    // default column width of 180 comes to about 68 pixels.
    return logicalDpiX() / 254.0 * m_zoom / 100.0;
}

int GridWidget::rulerWidth() const
{
    if (!m_options.rulers)
        return 0;
    // Wide enough for the largest row number.
    const int digits = int(QString::number(std::max(1, sheet().sheetRowCount())).size());
    // For 12345 rows the width is that of "88888" plus 12 pixels, and never less than 44.
    return std::max(rowRulerWidth, fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('8'))) + 12);
}

int GridWidget::rulerHeight() const
{
    return m_options.rulers ? columnRulerHeight : 0;
}

void GridWidget::updateScrollBars()
{
    // Ranges are in pixels: the content's size at the current scale minus the room the rulers
    // leave, never below 0.
    const double s = scale();
    const int width = int(std::ceil(layout().totalWidth() * s));
    const int height = int(std::ceil(layout().totalHeight() * s));
    const QSize room = viewport()->size() - QSize(rulerWidth(), rulerHeight());
    horizontalScrollBar()->setRange(0, std::max(0, width - room.width()));
    horizontalScrollBar()->setPageStep(std::max(1, room.width()));
    horizontalScrollBar()->setSingleStep(20);
    // Scrolled to its end, the sheet's last rows would lie under a window over the viewport's lower part:
    // the view scrolls on until they are above it.
    int verticalMaximum = std::max(0, height - room.height());
    const QRect covered = m_covered.intersected(viewport()->rect());
    if (!covered.isEmpty()) {
        const int contentRight = rulerWidth() + width - horizontalScrollBar()->value();
        // Example: a 500-pixel viewport with a 22-pixel ruler and 1000 pixels of content gives a
        // maximum of 522 and a content bottom at 500. A window covering from 400 down then raises
        // the maximum by 100, but only when the content reaches right of the covered area's left
        // edge.
        const int contentBottom = rulerHeight() + height - verticalMaximum;
        if (contentRight > covered.left() && contentBottom > covered.top())
            verticalMaximum += contentBottom - covered.top();
    }
    verticalScrollBar()->setRange(0, verticalMaximum);
    verticalScrollBar()->setPageStep(std::max(1, room.height()));
    verticalScrollBar()->setSingleStep(20);
}

QPoint GridWidget::contentOrigin() const
{
    // Sheet position 0,0 in viewport pixels: placed after the rulers and moved back by the scroll.
    return QPoint(rulerWidth() - horizontalScrollBar()->value(), rulerHeight() - verticalScrollBar()->value());
}

QRect GridWidget::cellRect(int row, int column) const
{
    if (!sheet().isValidCell(row, column))
        return {};
    // Gives the rectangle of the whole merge that holds the cell; an invalid cell gives a null
    // rectangle, which callers test.
    const GridRange span = sheet().cellSpan(row, column);
    const double s = scale();
    const QPoint o = contentOrigin();
    const int left = o.x() + int(std::lround(layout().columnLeft(span.column) * s));
    const int top = o.y() + int(std::lround(layout().rowTop(span.row) * s));
    const int right = o.x() + int(std::lround(layout().columnLeft(span.lastColumn() + 1) * s));
    const int bottom = o.y() + int(std::lround(layout().rowTop(span.lastRow() + 1) * s));
    // QRect corners are inclusive, hence the minus one: the next cell starts at `right`.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QPoint GridWidget::cellAt(const QPoint& position) const
{
    const GridLayout& l = layout();
    if (l.rowCount() == 0 || l.columnCount() == 0)
        return {};
    const double s = scale();
    const QPoint o = contentOrigin();
    const double x = (position.x() - o.x()) / s;
    const double y = (position.y() - o.y()) / s;
    if (x < 0 || y < 0 || x >= l.totalWidth() || y >= l.totalHeight())
        return {};
    // Returns (column, row), or (0, 0) outside the cells or on an empty grid, so callers test x()
    // > 0.
    return QPoint(l.columnAt(qint64(x)), l.rowAt(qint64(y)));
}

void GridWidget::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QColor background = grid::colourFromBgr(m_options.backgroundColour);
    p.fillRect(viewport()->rect(), background);
    const GridLayout& l = layout();
    const double s = scale();
    const QPoint o = contentOrigin();
    const QRect area = viewport()->rect().adjusted(rulerWidth(), rulerHeight(), 0, 0);
    if (l.rowCount() > 0 && l.columnCount() > 0) {
        // Only the rows and columns under the cells' area are painted, found from the area's edges
        // in sheet units.
        const int firstRow = l.rowAt(qint64((area.top() - o.y()) / s));
        const int lastRow = l.rowAt(qint64((area.bottom() - o.y()) / s));
        const int firstColumn = l.columnAt(qint64((area.left() - o.x()) / s));
        const int lastColumn = l.columnAt(qint64((area.right() - o.x()) / s));
        const GridRange block { firstRow, firstColumn, lastRow - firstRow + 1, lastColumn - firstColumn + 1 };

        p.save();
        p.setClipRect(area);
        // From here on the painter draws in sheet units, translated to the content origin and
        // scaled.
        p.translate(o);
        p.scale(s, s);
        GridPainter::Options options;
        options.background = background;
        options.lineColour = grid::colourFromBgr(m_options.gridLineColour);
        options.emptyGridLines = m_options.emptyGridLinesDashed;
        GridPainter::paintBlock(p, sheet(), l, block, QPointF(l.columnLeft(firstColumn), l.rowTop(firstRow)), options);
        p.restore();

        // The selection, then the cursor cell's frame.
        p.save();
        p.setClipRect(area);
        const GridRange sel = selectionRange();
        const QRect selection = cellRect(sel.row, sel.column).united(cellRect(sel.lastRow(), sel.lastColumn()));
        QColor highlight = palette().color(QPalette::Highlight);
        highlight.setAlpha(50);
        // A single cell gets no fill, only the frame. The frame follows the current cell, the
        // moving end of the selection, not the selection's top left.
        if (sel.rowCount * sel.columnCount > 1)
            p.fillRect(selection, highlight);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(cellRect(m_currentRow, m_currentColumn));
        p.restore();
    }

    if (!m_options.rulers)
        return;
    // Rulers: column captions (field names of a bound table, else letters) and row numbers.
    const QColor rulerColour = palette().color(QPalette::Button);
    p.fillRect(QRect(0, 0, viewport()->width(), rulerHeight()), rulerColour);
    p.fillRect(QRect(0, 0, rulerWidth(), viewport()->height()), rulerColour);
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    // The column captions show also over a sheet without rows (a bound table without records).
    if (l.columnCount() > 0) {
        p.save();
        p.setClipRect(QRect(rulerWidth(), 0, viewport()->width(), rulerHeight()));
        // Starts at the first visible column and stops at the first one past the viewport's right
        // edge; the row numbers below do the same downwards.
        for (int c = l.columnAt(qint64((area.left() - o.x()) / s)); c <= l.columnCount(); ++c) {
            const int left = o.x() + int(std::lround(l.columnLeft(c) * s));
            if (left > viewport()->width())
                break;
            const int right = o.x() + int(std::lround(l.columnLeft(c + 1) * s));
            const QRect r(left, 0, right - left, rulerHeight());
            const QString title = m_source->columnTitle(c);
            p.drawText(r, Qt::AlignCenter, title.isEmpty() ? columnLetters(c) : title);
            p.drawLine(r.topRight(), r.bottomRight());
        }
        p.restore();
    }
    if (l.rowCount() > 0) {
        p.save();
        p.setClipRect(QRect(0, rulerHeight(), rulerWidth(), viewport()->height()));
        for (int r = l.rowAt(qint64((area.top() - o.y()) / s)); r <= l.rowCount(); ++r) {
            const int top = o.y() + int(std::lround(l.rowTop(r) * s));
            if (top > viewport()->height())
                break;
            const int bottom = o.y() + int(std::lround(l.rowTop(r + 1) * s));
            const QRect rect(0, top, rulerWidth(), bottom - top);
            p.drawText(rect, Qt::AlignCenter, QString::number(r));
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        p.restore();
    }
}

void GridWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void GridWidget::setGridCursor(int row, int column)
{
    // The cursor is the top left of the selection, which for a merged cell is the merge's first
    // cell.
    selectCells(row, column, row, column);
    ensureVisible(gridCursorRow(), gridCursorColumn());
}

void GridWidget::setGridSelection(const GridRange& range)
{
    selectCells(range.row, range.column, range.lastRow(), range.lastColumn());
    ensureVisible(gridCursorRow(), gridCursorColumn());
}

void GridWidget::selectCells(int anchorRow, int anchorColumn, int row, int column)
{
    const int rows = std::max(1, sheet().sheetRowCount());
    const int columns = std::max(1, sheet().sheetColumnCount());
    // Without block selection the anchor collapses onto the new cell, so only one cell is
    // selected.
    if (!m_options.blockSelection) {
        anchorRow = row;
        anchorColumn = column;
    }
    const int oldRow = gridCursorRow(), oldColumn = gridCursorColumn();
    m_anchorRow = std::clamp(anchorRow, 1, rows);
    m_anchorColumn = std::clamp(anchorColumn, 1, columns);
    m_currentRow = std::clamp(row, 1, rows);
    m_currentColumn = std::clamp(column, 1, columns);
    viewport()->update();
    // Signalled only when the selection's top-left cell changes, so extending down or right from a
    // top-left anchor sends nothing.
    if (gridCursorRow() != oldRow || gridCursorColumn() != oldColumn)
        emit gridCursorMoved(gridCursorRow(), gridCursorColumn());
}

GridRange GridWidget::selectionRange() const
{
    // A selection that touches a merged cell takes in the whole merge.
    GridRange r { std::min(m_anchorRow, m_currentRow), std::min(m_anchorColumn, m_currentColumn),
        std::abs(m_anchorRow - m_currentRow) + 1, std::abs(m_anchorColumn - m_currentColumn) + 1 };
    // Repeats until a whole pass changes nothing, because growing over one merge may reach
    // another. A selection of C3 grows over a merge B2:C3 to B2:C3, and if a merge A3:B4 then
    // overlaps it, to A2:C4.
    for (bool grown = true; grown;) {
        grown = false;
        for (const GridRange& m : sheet().mergedRanges()) {
            if (!m.intersects(r))
                continue;
            const int top = std::min(r.row, m.row), left = std::min(r.column, m.column);
            const int bottom = std::max(r.lastRow(), m.lastRow()), right = std::max(r.lastColumn(), m.lastColumn());
            const GridRange u { top, left, bottom - top + 1, right - left + 1 };
            if (!(u == r)) {
                r = u;
                grown = true;
            }
        }
    }
    return r;
}

int GridWidget::gridCursorRow() const
{
    return selectionRange().row;
}

int GridWidget::gridCursorColumn() const
{
    return selectionRange().column;
}

int GridWidget::gridSelectionRows() const
{
    return selectionRange().rowCount;
}

int GridWidget::gridSelectionColumns() const
{
    return selectionRange().columnCount;
}

void GridWidget::moveCursorBy(int rows, int columns, bool extend)
{
    const GridRange span = sheet().cellSpan(m_currentRow, m_currentColumn);
    // Forward moves start past the merge that holds the cursor, so one press leaves it: in a merge
    // over rows 2 to 4, Down goes to row 5. Backward moves start from the current row or column,
    // and selectCells() clamps results below 1.
    int row = rows > 0 ? span.lastRow() + rows : m_currentRow + rows;
    int column = columns > 0 ? span.lastColumn() + columns : m_currentColumn + columns;
    moveCursorTo(row, column, extend);
}

void GridWidget::moveCursorTo(int row, int column, bool extend)
{
    if (extend)
        selectCells(m_anchorRow, m_anchorColumn, row, column);
    else
        selectCells(row, column, row, column);
    ensureVisible(m_currentRow, m_currentColumn);
}

void GridWidget::moveCursorByPage(int direction, bool extend)
{
    const GridLayout& l = layout();
    if (l.rowCount() == 0)
        return;
    // A page is the height of the cells' area; the view scrolls by as much, and the cursor goes with it.
    const qint64 page = std::max<qint64>(1, qint64((viewport()->height() - rulerHeight()) / scale()));
    // Example: a page of 1200 tenths of a millimetre from a row at 3000 lands on the row at 4200.
    // A row taller than the page gives back the same row, so the cursor then steps by one.
    const qint64 y = std::clamp<qint64>(l.rowTop(m_currentRow) + direction * page, 0, l.totalHeight() - 1);
    int row = l.rowAt(y);
    if (row == m_currentRow)
        row += direction;
    // The view scrolls by one page step as well, so the cursor keeps its place on screen.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + direction * verticalScrollBar()->pageStep());
    moveCursorTo(row, m_currentColumn, extend);
}

void GridWidget::ensureVisible(int row, int column)
{
    // A grid not yet shown has no view to scroll; it shows from the top left.
    if (!isVisible())
        return;
    // The ranges are brought up to date first, since setValue() clamps to them.
    updateScrollBars();
    const QRect r = cellRect(row, column);
    const QRect area = viewport()->rect().adjusted(rulerWidth(), rulerHeight(), 0, 0);
    if (r.isNull())
        return;
    // A cell below the area is scrolled up by its overflow, but never further than puts its top at
    // the area's top, so a cell taller than the area shows its top. Columns are handled the same
    // way.
    if (r.top() < area.top())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (area.top() - r.top()));
    else if (r.bottom() > area.bottom())
        verticalScrollBar()->setValue(
            verticalScrollBar()->value() + std::min(r.bottom() - area.bottom(), r.top() - area.top()));
    if (r.left() < area.left())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (area.left() - r.left()));
    else if (r.right() > area.right())
        horizontalScrollBar()->setValue(
            horizontalScrollBar()->value() + std::min(r.right() - area.right(), r.left() - area.left()));
    // After the ordinary scroll, the cell is moved out from under a covered area.
    scrollClearOfCoveredArea(row, column);
}

void GridWidget::scrollClearOfCoveredArea(int row, int column)
{
    const QRect covered = m_covered.intersected(viewport()->rect());
    if (covered.isEmpty())
        return;
    // The range may have grown with the horizontal scroll.
    updateScrollBars();
    const QRect r = cellRect(row, column);
    if (r.isNull() || !r.intersects(covered))
        return;
    const QRect area = viewport()->rect().adjusted(rulerWidth(), rulerHeight(), 0, 0);
    // Up above the window where the cell fits there, else to its left.
    const int up = r.bottom() - covered.top() + 1;
    const int left = r.right() - covered.left() + 1;
    // Each direction is used only when the cell's near edge stays inside the area and the scroll
    // bar can go that far; otherwise the cell stays where it is.
    if (r.top() - up >= area.top() && verticalScrollBar()->value() + up <= verticalScrollBar()->maximum())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + up);
    else if (r.left() - left >= area.left()
        && horizontalScrollBar()->value() + left <= horizontalScrollBar()->maximum())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
}

void GridWidget::setCoveredArea(const QRect& area)
{
    // An unchanged area does nothing, so repeated calls do not scroll again.
    if (area == m_covered)
        return;
    m_covered = area;
    updateScrollBars();
    // A window that comes to lie over the cursor's cell moves the cell out from under it.
    ensureVisible(gridCursorRow(), gridCursorColumn());
}

void GridWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A refused edit keeps the editor open and swallows the click, so the text must be mended
    // first.
    if (m_editor && !commitEditing())
        return;
    setFocus();
    const QPoint cell = cellAt(pos);
    if (event->button() == Qt::RightButton) {
        // Right-clicking inside the selection keeps it, so whatever answers rightButtonPressed
        // sees the existing selection.
        if (cell.x() > 0 && !selectionRange().contains(cell.y(), cell.x()))
            setGridCursor(cell.y(), cell.x());
        emit rightButtonPressed(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const GridLayout& l = layout();
    const double s = scale();
    const QPoint o = contentOrigin();
    if (m_options.rulers && pos.y() < rulerHeight() && pos.x() >= rulerWidth() && l.columnCount() > 0) {
        const int column = l.columnAt(qint64((pos.x() - o.x()) / s));
        const int right = o.x() + int(std::lround(l.columnLeft(column + 1) * s));
        const int left = o.x() + int(std::lround(l.columnLeft(column) * s));
        // Within three pixels of a column's right edge, the drag resizes that column; near its
        // left edge it resizes the column before, except at the first column. Any other click on
        // the caption asks selectCells() for that column from the first row to the last.
        if (!m_options.columnResizeForbidden
            && (std::abs(pos.x() - right) <= resizeGrip || (column > 1 && std::abs(pos.x() - left) <= resizeGrip))) {
            m_drag = Drag::ColumnWidth;
            m_dragIndex = std::abs(pos.x() - right) <= resizeGrip ? column : column - 1;
            return;
        }
        selectCells(1, column, sheet().sheetRowCount(), column);
        return;
    }
    if (m_options.rulers && pos.x() < rulerWidth() && pos.y() >= rulerHeight() && l.rowCount() > 0) {
        // Row numbers work the same way: an edge starts a height drag, and elsewhere the row is
        // asked for from the first column to the last.
        const int row = l.rowAt(qint64((pos.y() - o.y()) / s));
        const int bottom = o.y() + int(std::lround(l.rowTop(row + 1) * s));
        const int top = o.y() + int(std::lround(l.rowTop(row) * s));
        if (!m_options.rowResizeForbidden
            && (std::abs(pos.y() - bottom) <= resizeGrip || (row > 1 && std::abs(pos.y() - top) <= resizeGrip))) {
            m_drag = Drag::RowHeight;
            m_dragIndex = std::abs(pos.y() - bottom) <= resizeGrip ? row : row - 1;
            return;
        }
        selectCells(row, 1, row, sheet().sheetColumnCount());
        return;
    }
    if (cell.x() == 0)
        return;
    // Shift extends from the existing anchor. A plain click moves the cursor, and either way a
    // drag starts that extends the selection as the mouse moves.
    if (event->modifiers() & Qt::ShiftModifier)
        selectCells(m_anchorRow, m_anchorColumn, cell.y(), cell.x());
    else
        setGridCursor(cell.y(), cell.x());
    m_drag = Drag::Select;
}

void GridWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const double s = scale();
    const QPoint o = contentOrigin();
    switch (m_drag) {
    case Drag::Select: {
        const QPoint cell = cellAt(pos);
        if (cell.x() > 0)
            selectCells(m_anchorRow, m_anchorColumn, cell.y(), cell.x());
        break;
    }
    case Drag::ColumnWidth: {
        // The new size is the mouse position in sheet units minus the column's left edge, never
        // less than 10 tenths of a millimetre; heights below work the same way.
        const int width = int((pos.x() - o.x()) / s - layout().columnLeft(m_dragIndex));
        sheet().setColumnWidth(m_dragIndex, 1, std::max(10, width));
        break;
    }
    case Drag::RowHeight: {
        const int height = int((pos.y() - o.y()) / s - layout().rowTop(m_dragIndex));
        sheet().setRowHeight(m_dragIndex, 1, std::max(10, height));
        break;
    }
    case Drag::None:
        break;
    }
}

void GridWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::None;
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint cell = cellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && cell.x() > 0) {
        setGridCursor(cell.y(), cell.x());
        startEditing(QString(), false);
    }
}

void GridWidget::keyPressEvent(QKeyEvent* event)
{
    // Signalled for every key, before the grid handles it.
    emit gridKeyPressed(event->key());
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        moveCursorBy(-1, 0, shift);
        return;
    case Qt::Key_Down:
        moveCursorBy(1, 0, shift);
        return;
    case Qt::Key_Left:
        moveCursorBy(0, -1, shift);
        return;
    case Qt::Key_Right:
        moveCursorBy(0, 1, shift);
        return;
    case Qt::Key_Tab:
        // Tab and Backtab never extend the selection.
        moveCursorBy(0, 1, false);
        return;
    case Qt::Key_Backtab:
        moveCursorBy(0, -1, false);
        return;
    case Qt::Key_Home:
        // Home goes to the first column, and with Control to the first row too; End goes to the
        // last column, and with Control to the last row too.
        moveCursorTo(control ? 1 : m_currentRow, 1, shift);
        return;
    case Qt::Key_End:
        moveCursorTo(control ? sheet().sheetRowCount() : m_currentRow, sheet().sheetColumnCount(), shift);
        return;
    case Qt::Key_PageUp:
        moveCursorByPage(-1, shift);
        return;
    case Qt::Key_PageDown:
        moveCursorByPage(1, shift);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        startEditing(QString(), false);
        return;
    case Qt::Key_Delete:
        clearSelectedCells();
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyCellsToClipboard(selectionRange());
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteCells();
        return;
    }
    const QString text = event->text();
    // A printable key without Control opens the editor, and the typed text replaces the cell's
    // content.
    if (!text.isEmpty() && text.at(0).isPrint() && !control) {
        startEditing(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// With no hook set the change runs at once. Otherwise the hook is handed the description, the
// number of rows the change touches, the number it appends and the change itself, and its answer
// is returned.
bool GridWidget::runRowsChange(const QString& description, int rows, int appended, const std::function<void()>& change)
{
    if (!m_rowsChange) {
        change();
        return true;
    }
    return m_rowsChange(description, rows, appended, change);
}

void GridWidget::clearSelectedCells()
{
    const GridRange r = selectionRange();
    QList<QPoint> cleared;
    // Counts the rows that have at least one cell to clear, for the hook. Read-only and empty
    // cells are skipped, and nothing runs when none is left.
    int rows = 0;
    for (int row = r.row; row <= r.lastRow(); ++row) {
        bool any = false;
        for (int column = r.column; column <= r.lastColumn(); ++column)
            if (!sheet().cellFormat(row, column).readOnly && sheet().cell(row, column).hasContent()) {
                cleared.append(QPoint(column, row));
                any = true;
            }
        rows += any ? 1 : 0;
    }
    if (cleared.isEmpty())
        return;
    runRowsChange(QStringLiteral("清空"), rows, 0, [this, &cleared] {
        for (const QPoint& c : std::as_const(cleared)) {
            sheet().clearCells({ c.y(), c.x(), 1, 1 });
            emit cellChanged(c.y(), c.x());
        }
    });
}

void GridWidget::startEditing(const QString& initialText, bool replace)
{
    const int row = gridCursorRow(), column = gridCursorColumn();
    if (!sheet().isValidCell(row, column))
        return;
    const GridCellFormat& format = sheet().cellFormat(row, column);
    // Read-only cells and cells holding a picture's bytes are not edited as text.
    if (format.readOnly || format.type == grid::PictureDataCell)
        return;
    // Any editor already open is dropped without writing.
    cancelEditing();
    m_editRow = row;
    m_editColumn = column;
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(QStringLiteral("gridCellEditor"));
    m_editor->setFrame(false);
    // Masked with "*" like the cell itself: the program's style masks every password box so.
    if (format.passwordInput)
        m_editor->setEchoMode(QLineEdit::Password);
    QFont font = GridPainter::cellFont(format, QString());
    // The font size is in sheet units, so it is scaled like the cells, never below 6 pixels.
    font.setPixelSize(std::max(6, int(format.fontSize * scale())));
    m_editor->setFont(font);
    // When editing starts from a typed key, that text replaces the cell's; otherwise the cell's
    // text is offered.
    m_editor->setText(replace ? initialText : sheet().cellText(row, column));
    // Starts one pixel inside the cell's top-left corner.
    m_editor->setGeometry(cellRect(row, column).adjusted(1, 1, 0, 0));
    // The filter handles Enter, Tab, Escape and loss of focus.
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus();
}

bool GridWidget::commitEditing()
{
    // True when no editor is open, so callers may commit without checking first.
    if (!m_editor)
        return true;
    const auto accepted
        = gridinput::acceptedText(sheet().cellFormat(m_editRow, m_editColumn).inputType, m_editor->text());
    if (!accepted) {
        // The cell's input type refuses the text: the editor stays so that the user can mend it.
        QApplication::beep();
        m_editor->selectAll();
        return false;
    }
    const int row = m_editRow, column = m_editColumn;
    const bool changed = *accepted != sheet().cellText(row, column);
    // The editor is removed before the sheet is written, so the write and cellChanged happen with
    // no editor open. An unchanged text writes nothing and emits nothing.
    cancelEditing();
    if (changed) {
        sheet().setCellText(row, column, *accepted);
        emit cellChanged(row, column);
    }
    setFocus();
    return true;
}

void GridWidget::cancelEditing()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // The pointer is cleared and the filter removed before hide(), so the focus loss that hiding
    // causes does not commit the text being dropped.
    m_editor = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    // Out of the viewport at once, so that a new editor is the only one there.
    editor->setParent(nullptr);
    editor->deleteLater();
}

bool GridWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter commits and moves down; a refused commit keeps both the editor and the cursor
            // where they are.
            if (commitEditing())
                moveCursorBy(1, 0, false);
            return true;
        }
        // Tab goes on to the next cell, as outside the editor, instead of leaving the grid.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (commitEditing())
                moveCursorBy(0, key->key() == Qt::Key_Tab ? 1 : -1, false);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            cancelEditing();
            setFocus();
            return true;
        }
    }
    // Losing focus commits; a refused text leaves the editor open with its text selected.
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        commitEditing();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void GridWidget::copyCellsToClipboard(const GridRange& range)
{
    GridSheet cells;
    // The range is copied into a separate sheet of its own size, whose texts, joined by tabs and
    // newlines, form the plain text for other programs.
    sheet().copyRangeTo(range, cells);
    QStringList lines;
    for (int r = 1; r <= cells.sheetRowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c <= cells.sheetColumnCount(); ++c)
            fields.append(cells.cellText(r, c));
        lines.append(fields.join(QLatin1Char('\t')));
    }
    auto* mime = new QMimeData;
    // Both forms are offered: the template bytes for grids, plain text for everything else.
    mime->setData(cellsMimeType, cells.sheetData());
    mime->setText(lines.join(QLatin1Char('\n')));
    QApplication::clipboard()->setMimeData(mime);
}

bool GridWidget::pasteCells()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    GridSheet cells;
    // The grid's own format is preferred; when it is missing or cannot be read, the plain text is
    // used.
    if (!mime->hasFormat(cellsMimeType) || !cells.setSheetData(mime->data(cellsMimeType))) {
        if (!mime->hasText())
            return false;
        QStringList lines = mime->text().split(QLatin1Char('\n'));
        // A final newline leaves an empty last line, which is dropped. "a\tb\r\nc\r\n" gives two
        // lines and, from the widest line, two columns; the carriage returns are removed per field
        // below.
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        int columns = 1;
        for (const QString& line : lines)
            columns = std::max(columns, int(line.count(QLatin1Char('\t'))) + 1);
        cells.resetSheet(int(lines.size()), columns);
        for (int r = 0; r < lines.size(); ++r) {
            const QStringList fields = lines[r].split(QLatin1Char('\t'));
            for (int c = 0; c < fields.size(); ++c)
                cells.setCellText(r + 1, c + 1, QString(fields[c]).remove(QLatin1Char('\r')));
        }
        // Plain text takes the formats of the cells it lands in.
        for (int r = 1; r <= cells.sheetRowCount(); ++r)
            for (int c = 1; c <= cells.sheetColumnCount(); ++c) {
                GridCell cell = sheet().cell(gridCursorRow() + r - 1, gridCursorColumn() + c - 1);
                cell.text = cells.cellText(r, c);
                cell.picture.clear();
                cells.setCell(r, c, cell);
            }
    }
    return pasteSheet(cells);
}

bool GridWidget::pasteSheet(const GridSheet& cells)
{
    // An empty grid pastes at its first cell.
    const int row = std::max(1, gridCursorRow()), column = std::max(1, gridCursorColumn());
    GridSheet& target = sheet();
    // Example: 10 rows, the cursor at row 9 and 5 pasted rows give 9 + 5 − 1 − 10 = 3 appended and
    // min(5, 10 − 9 + 1) = 2 changed, 5 in all. Without pasteMayExtend nothing is appended, and
    // pasted cells beyond the sheet are skipped by isValidCell().
    const int rowsAppended
        = m_options.pasteMayExtend ? std::max(0, row + cells.sheetRowCount() - 1 - target.sheetRowCount()) : 0;
    const int rowsChanged = std::max(0, std::min(cells.sheetRowCount(), target.sheetRowCount() - row + 1));
    // With no row to change or append, the paste does nothing and returns false.
    if (rowsChanged + rowsAppended == 0)
        return false;
    return runRowsChange(QStringLiteral("粘贴"), rowsChanged + rowsAppended, rowsAppended, [&] {
        if (m_options.pasteMayExtend) {
            const int columnsNeeded = column + cells.sheetColumnCount() - 1 - target.sheetColumnCount();
            // Columns are added only with pasteMayExtend as well, at the right end.
            if (columnsNeeded > 0)
                target.insertSheetColumns(target.sheetColumnCount() + 1, columnsNeeded);
            for (int i = 0; i < rowsAppended; ++i)
                target.appendSheetRow();
        }
        for (int r = 1; r <= cells.sheetRowCount(); ++r) {
            for (int c = 1; c <= cells.sheetColumnCount(); ++c) {
                const int tr = row + r - 1, tc = column + c - 1;
                if (!target.isValidCell(tr, tc))
                    continue;
                target.setCell(tr, tc, cells.cell(r, c));
                emit cellChanged(tr, tc);
            }
        }
        // Merges of the pasted block are made again, moved to the paste position.
        for (const GridRange& m : cells.mergedRanges())
            target.mergeCells({ row + m.row - 1, column + m.column - 1, m.rowCount, m.columnCount });
        // The pasted block becomes the selection.
        setGridSelection({ row, column, cells.sheetRowCount(), cells.sheetColumnCount() });
        // Rows the paste appended are scrolled into view.
        if (rowsAppended > 0) {
            updateScrollBars();
            ensureVisible(std::min(row + cells.sheetRowCount() - 1, target.sheetRowCount()), column);
        }
    });
}

void GridWidget::setGridZoom(int percent)
{
    m_zoom = std::clamp(percent, minimumZoom, maximumZoom);
    // The editor's position and font depend on the scale, so it is dropped without writing.
    cancelEditing();
    updateScrollBars();
    viewport()->update();
}

void GridWidget::fitGridColumns()
{
    const qint64 width = layout().totalWidth();
    if (width <= 0)
        return;
    const int room = viewport()->width() - rulerWidth();
    // Picks the zoom that makes the total width fill the room. 3600 tenths of a millimetre are
    // about 1361 pixels at 96 dpi and 100%, so a room of 680 pixels gives floor(49.97…) = 49
    // percent, which setGridZoom() then clamps.
    setGridZoom(int(std::floor(room / (width * logicalDpiX() / 254.0) * 100.0)));
}

void GridWidget::setGridOptions(const GridDisplayOptions& options)
{
    m_options = options;
    // Turning block selection off collapses the selection to the current cell at once.
    if (!m_options.blockSelection)
        selectCells(m_currentRow, m_currentColumn, m_currentRow, m_currentColumn);
    updateScrollBars();
    viewport()->update();
}

bool GridWidget::printGrid()
{
    // Printing and preview act on the whole sheet, not the selection.
    return GridPrinter::printGrid(sheet(), this);
}

void GridWidget::previewGrid()
{
    GridPrinter::previewGrid(sheet(), this);
}
