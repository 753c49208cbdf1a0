#pragma once

#include "common/grid/GridCell.h"

#include <QtGlobal>

#include <memory>
#include <vector>

// Where the cells of a sheet's rows come from when the sheet does not hold them itself: a bound record
// table. The sheet reads such rows a page at a time, keeps the pages in use and writes every change of a
// cell's content through at once.
class GridRowSource
{
public:
    virtual ~GridRowSource() = default;
    // Fills `cells` (`count` × `columns` default cells, row by row) with rows firstRow .. firstRow + count - 1.
    virtual void readRows(int firstRow, int count, int columns, std::vector<GridCell>& cells) = 0;
    // Keeps the content (text or picture) just given to `cell`; `cell` then shows what the source holds.
    // False when the source could not keep it (the cell then shows the content the source still holds).
    virtual bool writeCell(int row, int column, GridCell& cell) = 0;
};

// The cells of a sheet, row by row. A row nobody has written holds nothing: without a source it reads
// as default cells, with one it is read from the source when first asked for (a page of rows at once),
// and rows read that way are let go again when more than `cachedRows` of them are held. A row whose
// formats were changed stays held, since the source keeps contents only.
//
// A reference to a cell stays valid until other rows are read (at least `cachedRows` / 2 rows later).
class GridCellStorage
{
public:
    static constexpr int pageRows = 128;
    static constexpr int cachedRows = 4096;

    GridCellStorage() = default;
    // Copies hold every cell themselves (rows of a source are read) and have no source.
    GridCellStorage(const GridCellStorage& other);
    // Takes the cells of `other`, reading its source's rows; this storage keeps its own source.
    GridCellStorage& operator=(const GridCellStorage& other);
    ~GridCellStorage();

    // Rows not held are read from `source` from now on (none: they are default cells). Drops every row.
    void setSource(GridRowSource* source);
    GridRowSource* source() const { return m_source; }

    // `rows` × `columns` cells, none held.
    void reset(int rows, int columns);
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }

    // The cells below take positions inside the storage.
    const GridCell& cell(int row, int column) const;
    // For writing a cell's content: the row may be let go later (its source keeps the content).
    GridCell& contentRef(int row, int column);
    // For writing a cell's format: the row is held from now on.
    GridCell& cellRef(int row, int column);
    // Hands a content just written into contentRef() or cellRef() to the source.
    void contentWritten(int row, int column);

    // Inserted rows are blank and held (with a source they are not yet in it).
    void insertRows(int beforeRow, int count);
    void removeRows(int firstRow, int count);
    void insertColumns(int beforeColumn, int count);
    void removeColumns(int firstColumn, int count);

    bool sameCells(const GridCellStorage& other) const;
    // Rows read from the source and held now (for tests and benchmarks).
    int cachedRowCount() const { return m_readRows; }

private:
    struct Row
    {
        std::vector<GridCell> cells;
        bool fromSource = false; // read from the source, formats unchanged: may be let go
        mutable quint64 lastUse = 0;
    };

    // The row, read from the source when needed; null for a default row without a source.
    Row* row(int row) const;
    Row* heldRow(int row);
    void readPage(int row) const;
    void letGoOldRows() const;
    void copyCellsOf(const GridCellStorage& other);

    mutable std::vector<std::unique_ptr<Row>> m_rows;
    int m_columns = 0;
    GridRowSource* m_source = nullptr;
    mutable int m_readRows = 0;
    mutable quint64 m_clock = 1;
};
