#pragma once

#include "common/grid/GridDisplayOptions.h"
#include "common/grid/GridLayout.h"
#include "common/grid/GridTypes.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>

class GridDataSource;
class GridSheet;
class QLineEdit;
class QTimer;

// The grid on screen: shows the sheet of a data source with every cell format, keeps a cursor and a
// block selection, edits cells by their input types, zooms, and copies and pastes ranges with their
// formats. A grid made without a data source shows one of its own.
class GridWidget : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;

    void setDataSource(GridDataSource* source);
    GridDataSource* dataSource() const;
    GridSheet& sheet() const;

    // The cursor is the top left cell of the selection; the selection spans the counts below. Setting it
    // scrolls it into view.
    void setGridCursor(int row, int column);
    void setGridSelection(const GridRange& range);
    int gridCursorRow() const;
    int gridCursorColumn() const;
    int gridSelectionRows() const;
    int gridSelectionColumns() const;
    GridRange selectionRange() const;

    void copyCellsToClipboard(const GridRange& range);
    // Pastes the clipboard at the cursor: cells with their formats when this grid copied them, else text
    // split at tabs and line ends. False when nothing was pasted.
    bool pasteCells();
    // Empties the selected cells that are not read-only (the Delete key).
    void clearSelectedCells();

    // A change of the rows of the sheet made by the grid itself (Delete over a block, a paste): `rows` rows
    // change, `appended` of them new rows at the end. The handler may ask first and run `change` in one
    // transaction of a bound table; it answers false when nothing ran. Without a handler the change runs.
    using RowsChange
        = std::function<bool(const QString& description, int rows, int appended, const std::function<void()>& change)>;
    void setRowsChangeHandler(RowsChange handler) { m_rowsChange = std::move(handler); }

    void setGridZoom(int percent);
    int gridZoom() const { return m_zoom; }
    // Zooms so that all columns fit the visible width.
    void fitGridColumns();

    void setGridOptions(const GridDisplayOptions& options);
    const GridDisplayOptions& gridOptions() const { return m_options; }

    bool printGrid();
    void previewGrid();

    // A part of the viewport, in viewport pixels, that another window lies over (the editor's docked data
    // window); empty when none. The cursor's cell is scrolled clear of it, and the view scrolls far enough
    // for the last rows to come out from under it.
    void setCoveredArea(const QRect& area);
    QRect coveredArea() const { return m_covered; }

    // Where a cell lies in viewport pixels (for tests and the windows placing things over cells).
    QRect cellRect(int row, int column) const;
    int rulerWidth() const;
    int rulerHeight() const;

    static constexpr int minimumZoom = 10;
    static constexpr int maximumZoom = 400;
    // The clipboard format of copied cells.
    static const QString cellsMimeType;

signals:
    // The user changed the content of a cell (typing, deleting, pasting).
    void cellChanged(int row, int column);
    void gridCursorMoved(int row, int column);
    void rightButtonPressed(const QPoint& globalPosition);
    // Every key pressed in the grid, before the grid handles it (the windows zoom with F11 and F12).
    void gridKeyPressed(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A bound table changed by another program or window is read again, unless a cell is being edited
    // (its change is checked against the table when it is written).
    void checkOutsideChanges();
    void connectSheet();
    void onSheetChanged();
    const GridLayout& layout() const;
    double scale() const; // pixels per tenth of a millimetre
    void updateScrollBars();
    QPoint contentOrigin() const; // viewport position of the sheet's top left corner
    // The cell under a viewport position, or (0, 0) outside the cells.
    QPoint cellAt(const QPoint& position) const;
    void selectCells(int anchorRow, int anchorColumn, int row, int column);
    void moveCursorBy(int rows, int columns, bool extend);
    void moveCursorTo(int row, int column, bool extend);
    void moveCursorByPage(int direction, bool extend);
    void ensureVisible(int row, int column);
    void scrollClearOfCoveredArea(int row, int column);
    bool runRowsChange(const QString& description, int rows, int appended, const std::function<void()>& change);
    void startEditing(const QString& initialText, bool replace);
    bool commitEditing();
    void cancelEditing();
    bool pasteSheet(const GridSheet& cells);

    QPointer<GridDataSource> m_source;
    GridDataSource* m_ownSource = nullptr;
    QPointer<GridSheet> m_connectedSheet;
    mutable GridLayout m_layout;
    mutable bool m_layoutDirty = true;
    int m_zoom = 100;
    GridDisplayOptions m_options;
    int m_anchorRow = 1, m_anchorColumn = 1, m_currentRow = 1, m_currentColumn = 1;
    QLineEdit* m_editor = nullptr;
    int m_editRow = 0, m_editColumn = 0;
    enum class Drag { None, Select, RowHeight, ColumnWidth } m_drag = Drag::None;
    int m_dragIndex = 0;
    RowsChange m_rowsChange;
    QTimer* m_outsideChangeTimer = nullptr;
    QRect m_covered;
};
