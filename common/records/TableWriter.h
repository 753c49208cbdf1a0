#pragma once

#include "common/records/RecordTable.h"

#include <QString>

#include <sqlite3.h>

#include <optional>

namespace records {

// Writes a new table for `targetPath` into fresh files beside it, filled by the caller's statements on
// the attached schemas "t" (record file) and "tm" (memo file), and puts them into place at commit(). Until
// then the old table stays whole, whatever happens to the program; its record and memo files are never
// left unpaired. A writer of the old table is waited for, and the old table's readers reopen the new one.
class TableWriter
{
public:
    TableWriter() = default;
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Attaches fresh files to `db` (which must not be inside a transaction) and creates the layout in
    // them inside a transaction of `db`.
    bool begin(sqlite3* db, const QString& targetPath, const FieldDefinitions& fields, QString* error);
    // Commits, detaches the new files and moves them into place.
    bool commit(QString* error);
    // Drops the new files; the old table stays.
    void abort();

    // The steps of begin() and commit() for several writers on one connection: each attaches its files as
    // `schema` and `schema`m, then in the caller's transaction creates its layout; after the caller's
    // commit each puts its files in place.
    bool attach(
        sqlite3* db, const QString& targetPath, const FieldDefinitions& fields, const QString& schema, QString* error);
    bool createLayout(QString* error);
    // attach() for new files that are byte copies of the files open as `sourceSchema` (and, for a layout
    // with memo fields, `sourceMemoSchema`) on `db`, read under one read lock. The caller has made sure that
    // they hold exactly this layout and no free page. adoptCopiedLayout() then gives them, in the caller's
    // transaction, a pairing token of their own and their marks.
    bool attachCopy(sqlite3* db, const QString& targetPath, const FieldDefinitions& fields, const QString& schema,
        const QString& sourceSchema, const QString& sourceMemoSchema, QString* error);
    bool adoptCopiedLayout(QString* error);
    // Whether the new record file's and memo file's text fields will hold texts only (so createLayout()
    // marks them; see storage::cleanMarkKey). An empty table is clean.
    void setClean(bool records, bool memo)
    {
        m_cleanRecords = records;
        m_cleanMemo = memo;
    }
    bool place(QString* error);

    bool hasMemo() const { return m_withMemo; }
    const QString& schema() const { return m_schema; }
    QString memoSchema() const { return m_schema + QLatin1Char('m'); }

    // Puts a table's memo file back when a writer was stopped between moving its two files; true when the
    // table's files are paired (again).
    static bool restorePairedMemoFile(const QString& path);

private:
    bool lockOldTable(QString* error);
    bool copySourceFiles(const QString& sourceSchema, const QString& sourceMemoSchema, QString* error);
    bool writeMarks(QString* error);
    void releaseOldTable();
    void removeNewFiles();

    sqlite3* m_db = nullptr;
    sqlite3* m_lock = nullptr;
    QString m_path;
    QString m_newPath;
    bool m_withMemo = false;
    bool m_attached = false;
    bool m_inTransaction = false;
    bool m_cleanRecords = true;
    bool m_cleanMemo = true;
    // The new files' change counters before anything is written into them.
    std::optional<quint32> m_recordsCounter, m_memoCounter;
    QString m_schema = QStringLiteral("t");
    FieldDefinitions m_fields;
};

// The token that pairs a record file with its memo file: read from `schema`.meta of `db` (empty for
// tables written before pairing).
QString memoToken(sqlite3* db, const QString& schema, bool memoFile);

} // namespace records
