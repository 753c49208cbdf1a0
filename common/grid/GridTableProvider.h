#pragma once

#include "common/grid/GridSheet.h"
#include "common/records/RecordTable.h"

#include <QObject>
#include <QStringList>

#include <unordered_map>
#include <vector>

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
//
// Other programs and windows write the same table. Each row remembers the record it was read from (its
// identity in the table, which deletes and sorts elsewhere cannot move onto another record) and what it
// showed; a change of a row is written only into that record, and only while the record still holds what
// the row showed in the fields the change touches (all of them for a delete, or when the table was replaced
// by a sorted copy). Otherwise nothing is written, the user is told once, and the sheet is read again.
// checkOutsideChanges() reads the sheet again when the table was changed elsewhere.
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
    // Reads the sheet again when another connection or program changed the table since it was read; true
    // when it did. Nothing is done inside a transaction.
    bool checkOutsideChanges();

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

    // The record a row was read from, and a hash of each field as the row showed it.
    struct RowIdentity
    {
        qint64 record = -1;
        quint64 replacements = 0; // the table's replacements when the row was read
        std::vector<quint32> fields;
    };
    // The hash of a field's content as a row shows it.
    static quint32 contentHash(const records::Value& value);
    RowIdentity identityOfCurrent() const;
    // Positions the table on the record `row` showed, when it still holds what the row showed in
    // `column` (0: in every field). Otherwise false, with the failure noted and the sheet read again.
    bool gotoRowRecord(int row, int column);
    // The sheet is read again once control is back in the event loop (not while the sheet is changing).
    void reloadLater();

    std::unordered_map<int, RowIdentity> m_rows;
    quint64 m_seenOutsideChanges = 0;
    bool m_reloadPending = false;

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
