#pragma once

#include <QString>

struct sqlite3;

namespace records {

// Keeps every other writer of a table out, in this program and in others, while it lives. An operation that
// replaces a table by a copy it made (a sort: the sorted copy, then its copy back over the table) holds the
// table from its first read to the replacement, so that no record written meanwhile is lost with the old files.
// Writers wait for the hold and are told the table is busy when it lasts too long; once the new table is in
// place they write into it. This program's own replacement of the held table goes ahead under the hold.
class TableHold
{
public:
    TableHold() = default;
    ~TableHold();
    TableHold(const TableHold&) = delete;
    TableHold& operator=(const TableHold&) = delete;

    // Holds the table at `path` (without extension). False, with the reason, when another writer keeps it
    // longer than the engine waits. A file that is no table of the engine is not held: the operation finds
    // out itself.
    bool hold(const QString& path, QString* error = nullptr);
    void release();

    // Whether a hold of this program holds the record file now at `edbFile`.
    static bool holds(const QString& edbFile);

private:
    sqlite3* m_db = nullptr;
    QString m_file;
};

} // namespace records
