#pragma once

#include "common/grid/GridSheet.h"
#include "common/records/RecordTable.h"

#include <QObject>
#include <QStringList>

// Shows a record table as a sheet: one row per record in table order, one column per field, under the
// field names. The table stays open while bound, and every change the sheet gets is written at once:
// a cell's text into its record, an appended row as a blank record, deleted rows as deleted records.
// A bytes field shows as the cell's picture.
//
// Binding reads only the table's layout and record count; the sheet reads the records a page at a time
// as they are shown or asked for, and keeps a few pages, so a table of any length opens at once.
//
// The table's layout wins: inserted or deleted columns, and a sheet that is reset or loaded over, are
// read back from the table. Rows inserted above the end become records at the end, where they then show.
class GridTableProvider : public QObject, private GridRowSource
{
    Q_OBJECT
public:
    explicit GridTableProvider(QObject* parent = nullptr);
    ~GridTableProvider() override;

    // Binds the table at `path` (with or without ".edb"); an empty path unbinds. False, with the sheet
    // empty and unbound, when the table cannot be opened.
    bool setProviderTable(const QString& path, const QString& password = {});
    QString providerTable() const { return m_path; }
    bool isBound() const { return m_table.isOpen(); }
    QString errorString() const { return m_error; }

    GridSheet& sheet() { return m_sheet; }
    const GridSheet& sheet() const { return m_sheet; }
    QStringList fieldNames() const { return m_fieldNames; }

    // Reads the table's layout and record count again; the sheet reads the records anew as it needs them.
    void refresh();

    // Groups the writes of the edits that follow into one transaction of the bound table: all of them
    // land at commitTransaction(), none after rollbackTransaction() (which reads the table back). A write
    // that failed or was refused meanwhile makes commitTransaction() fail with its reason, so that the
    // change lands whole or not at all.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();

signals:
    // The table was bound, unbound or read again.
    void tableChanged();
    // A change made outside a transaction could not be written (a full disk, a damaged or read-only table):
    // `reason` says why. However many cells or rows one edit touched, it is signalled once, when control is
    // back in the event loop. Inside a transaction the commit fails instead.
    void writeFailed(const QString& reason);

private:
    void load();
    void readRows(int firstRow, int count, int columns, std::vector<GridCell>& cells) override;
    bool writeCell(int row, int column, GridCell& cell) override;
    // Writes the content of `cell` into field `column` of record `record`.
    bool storeCell(int record, int column, const GridCell& cell);
    void onRowsInserted(int firstRow, int count);
    void onRowsRemoved(int firstRow, int count);
    void onStructureChanged();
    // Keeps the reason of a failed write; inside a transaction the first one also fails the commit.
    void noteFailure(const QString& reason);

    GridSheet m_sheet;
    records::RecordTable m_table;
    QString m_path;
    QString m_password;
    QString m_error;
    QStringList m_fieldNames;
    std::vector<GridCellFormat> m_columnFormats;
    bool m_loading = false;
    bool m_inTransaction = false;
    QString m_transactionError;
    bool m_failureSignalPending = false;
};
