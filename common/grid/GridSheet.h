#pragma once

#include "common/grid/GridCell.h"
#include "common/grid/GridCellStorage.h"
#include "common/grid/GridPrintSettings.h"
#include "common/grid/GridTypes.h"

#include <QList>
#include <QObject>

#include <optional>
#include <vector>

// The sheet of a grid: cells with their texts, pictures and formats, merged cells, row heights, column
// widths, header rows and columns, and the print settings. No widget is involved, so sheets can be
// filled, saved and printed without a window.
//
// Every range operation clips its range to the sheet; rows and columns outside it are ignored.
class GridSheet : public QObject
{
    Q_OBJECT
public:
    explicit GridSheet(int rows = 0, int columns = 0, QObject* parent = nullptr);

    // Makes a sheet of empty default cells, dropping merges and headers; keeps the print settings.
    void resetSheet(int rows, int columns);
    int sheetRowCount() const { return m_rows; }
    int sheetColumnCount() const { return m_columns; }
    bool isValidCell(int row, int column) const;

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    QByteArray cellPicture(int row, int column) const;
    void setCellPicture(int row, int column, const QByteArray& bytes);
    // A default cell outside the sheet.
    const GridCell& cell(int row, int column) const;
    void setCell(int row, int column, const GridCell& cell);

    void insertSheetRows(int beforeRow, int count = 1);
    void appendSheetRow();
    void deleteSheetRows(int firstRow, int count = 1);
    void insertSheetColumns(int beforeColumn, int count = 1);
    void deleteSheetColumns(int firstColumn, int count = 1);
    // Appends the rows of `other` below this sheet's, with their formats, merges and heights; the sheet
    // widens to the wider of the two.
    void appendSheetFrom(const GridSheet& other);
    // The whole sheet as bytes (the template file's form) and back. A setSheetData that fails leaves the
    // sheet as it was.
    QByteArray sheetData() const;
    bool setSheetData(const QByteArray& data, QString* error = nullptr);
    // Makes this sheet an exact copy of `other`.
    void copyFrom(const GridSheet& other);
    // A new sheet holding the cells of `range` with their formats and the merges inside it.
    void copyRangeTo(const GridRange& range, GridSheet& target) const;

    // Formatting of a range
    void setCellType(const GridRange& range, int type);
    void setCellAlignment(const GridRange& range, int alignment);
    void setCellInputType(const GridRange& range, int inputType);
    void setCellTextColour(const GridRange& range, int bgr);
    void setCellBackgroundColour(const GridRange& range, int bgr);
    void setCellFontName(const GridRange& range, const QString& name);
    void setCellFontSize(const GridRange& range, int size);
    void setCellFontStyle(const GridRange& range, int styleBits);
    void setCellMargin(const GridRange& range, int margin);
    void setCellPasswordInput(const GridRange& range, bool on);
    void setCellReadOnly(const GridRange& range, bool on);
    const GridCellFormat& cellFormat(int row, int column) const { return cell(row, column).format; }

    // Merges the range into one cell shown with the content of its top left cell; merges it overlaps
    // are dissolved first. A range of one cell only dissolves.
    void mergeCells(const GridRange& range);
    // Dissolves the merge holding the cell.
    void splitCell(int row, int column);
    const QList<GridRange>& mergedRanges() const { return m_merges; }
    std::optional<GridRange> mergedRangeAt(int row, int column) const;
    // The merge holding the cell, or the cell alone.
    GridRange cellSpan(int row, int column) const;

    void addCellLines(const GridRange& range, int flags);
    void clearCellLines(const GridRange& range, int flags);
    // Whether a line runs along the top edge of (row, column) (row may be rowCount + 1 for the bottom
    // edge of the last row), or along its left edge (column may be columnCount + 1).
    bool hasHorizontalLine(int row, int column) const;
    bool hasVerticalLine(int row, int column) const;

    // Empties texts and pictures; formats stay.
    void clearCells(const GridRange& range);

    void setRowHeight(int firstRow, int count, int height);
    void setColumnWidth(int firstColumn, int count, int width);
    int rowHeight(int row) const;
    int columnWidth(int column) const;
    void setHeaderRowCount(int count);
    void setHeaderColumnCount(int count);
    int headerRowCount() const { return m_headerRows; }
    int headerColumnCount() const { return m_headerColumns; }

    const GridPrintSettings& printSettings() const { return m_printSettings; }
    void setPrintSettings(const GridPrintSettings& settings);
    // The record of 19 fields; false (and nothing changed) for a record that is not one.
    bool setPrintSettings(const QVariantList& record, QString* error = nullptr);

    // Sheet content compared: cells, sizes, merges, headers and print settings.
    bool sameContentAs(const GridSheet& other) const;

    // Rows the sheet does not hold are read from `source` (a bound table) a page at a time, and every
    // content written into a cell goes to it at once; none detaches. The cells are emptied.
    void setRowSource(GridRowSource* source);
    const GridCellStorage& cellStorage() const { return m_cells; }

signals:
    // Anything of the sheet changed.
    void sheetChanged();
    // The text or picture of a cell was written.
    void cellEdited(int row, int column);
    void rowsInserted(int firstRow, int count);
    void rowsRemoved(int firstRow, int count);
    void columnsInserted(int firstColumn, int count);
    void columnsRemoved(int firstColumn, int count);
    // The whole sheet was replaced (reset, loaded, copied).
    void sheetReplaced();

private:
    friend class GridTemplateFile;
    GridCell& cellRef(int row, int column) { return m_cells.cellRef(row, column); }
    const GridCell& cellAt(int row, int column) const { return m_cells.cell(row, column); }
    // The part of `range` inside the sheet.
    GridRange clipped(const GridRange& range) const;
    template <typename F> void forEachCell(const GridRange& range, F f);
    void setEdge(int row, int column, int bit, bool on);

    int m_rows = 0;
    int m_columns = 0;
    GridCellStorage m_cells;
    std::vector<int> m_rowHeights;
    std::vector<int> m_columnWidths;
    QList<GridRange> m_merges;
    int m_headerRows = 0;
    int m_headerColumns = 0;
    GridPrintSettings m_printSettings;
};
