#pragma once

#include "common/records/RecordTable.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <optional>

// The storage layer under the record tables: file names, the SQLite schema of a layout, and moving typed
// values in and out of SQLite columns. Shared by the table, its copy writer and its scans.
namespace records::storage {

inline constexpr char formatName[] = "matchdesk-table";
inline constexpr int formatVersion = 1;
inline constexpr char sqliteMagic[] = "SQLite format 3";

// Tells the test hook how many records a bulk write has written; `always` also for a count that is no
// multiple of 1000 (a bulk write that writes its records in one statement reports once).
void reportProgress(qint64 n, bool always = false);
// Tells the test hook that a bulk write reached `stage`.
void reportStage(BulkWriteStage stage);

// A file as the file system knows it: which file (device, inode) and which version (size, change time).
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool exists() const { return size >= 0; }
    bool sameFile(const FileIdentity& o) const { return device == o.device && inode == o.inode; }
    bool operator==(const FileIdentity& o) const = default;
};
FileIdentity fileIdentity(const QString& path);
// Moves `from` to `to`, replacing `to` in one step.
bool replaceFile(const QString& from, const QString& to);
// The first `length` bytes of the file open as `schema` on `db` (all of it for a negative length; fewer for a
// shorter file) and the file's size, read through the connection's own file handle. False when it cannot
// be read.
bool readThroughHandle(sqlite3* db, const char* schema, qint64 length, QByteArray* bytes, qint64* size = nullptr);
// The same of `file`, read through a connection of the engine of its own that is closed again. Table files are
// never read through a descriptor of this program's own: on Linux, closing any descriptor of a file drops
// every lock this process holds on that file, the engine's connections' included, so another program could
// then write while one of them believes it holds the file; the engine keeps its descriptors open until its
// last lock on the file is given back.
bool readFileStart(const QString& file, qint64 length, QByteArray* bytes, qint64* size = nullptr);

QString edbPath(const QString& path);
QString edtPath(const QString& path);
// Where a table's memo file waits while a new one is put into place.
QString previousEdtPath(const QString& path);
// The SQLite column of field `position` (1-based).
QString column(int position);
QString sqlType(FieldType type);
bool isKnownType(int code);
bool hasMemoFields(const FieldDefinitions& fields);
// The value a blank field reads as.
Value blankValue(FieldType type);
// A stored column value as a Value. The type follows what is stored, so a foreign or damaged table
// shows as a value of another type than the field's.
Value columnValue(sqlite3_stmt* stmt, int index, FieldType declared);
// The same of a value handed to a function of SQL.
Value sqlValue(sqlite3_value* value, FieldType declared);
bool bindValue(sqlite3_stmt* stmt, int index, const Value& v);
// Whether a value may be stored in a field of `type`.
bool accepts(FieldType type, const Value& v);
QString sqliteError(sqlite3* db);
bool exec(sqlite3* db, const QString& sql, QString* error);
// A path as an SQL string literal.
QString quoted(const QString& path);
// Busy timeout, journal and temporary tables of every connection to a table file; `wal` for a file whose
// header says it is in the WAL mode.
void configure(sqlite3* db, bool wal);
// Whether the first bytes of a table file say it is in the WAL mode.
bool headerSaysWal(const QByteArray& head);
// The key in a file's meta table of the mark that its text fields hold texts only. Its value is the file's
// change counter (see changeCounter) as it stands after the write that set the mark: any later write to the
// file, by this engine or another program, moves the counter past it, so a mark is trusted only while the
// two agree. The engine's own writes keep texts texts and set the mark again.
inline constexpr char cleanMarkKey[] = "texts";
// The key in the record file's meta table of the mark that its record ids are 1..n, n the largest, but for
// the gaps listed under idGapsKey: a reader
// then knows every record's number without reading one. Like cleanMarkKey, its value is the file's change
// counter after the write that set it, so a write by another program voids it. The engine's writes keep the
// ids 1..n and set it again, all but a purge from the middle of the table.
inline constexpr char denseIdsKey[] = "ids";
// The key of the ids below the largest that no record holds (after a purge), under the same mark: their
// numbers as 8-byte little-endian integers, ascending. No such key, no gaps.
inline constexpr char idGapsKey[] = "gaps";
// The change counter of the file of `schema` on `db` (SQLite adds one with every committed write in the
// rollback-journal mode; 0 for a file not written yet), read through the connection's own file handle;
// nothing for a file in another mode or one that is no SQLite file.
std::optional<quint32> changeCounter(sqlite3* db, const QString& schema);

// Creates the schema of a layout on a connection whose main database is the record file and, for a
// layout with memo fields, whose attached database "m" is the memo file. Runs inside the caller's
// transaction; drops what an earlier layout left there.
// The record file's schema goes into `mainSchema`, the memo file's into `memoSchema`; `memoToken` pairs
// the two files (empty: none, as in tables written before pairing).
// With `fresh`, the files are new and empty: nothing is there to drop.
bool writeSchema(sqlite3* db, const FieldDefinitions& fields, bool withMemo, QString* error,
    const QString& mainSchema = QStringLiteral("main"), const QString& memoSchema = QStringLiteral("m"),
    const QString& memoToken = {}, bool fresh = false);
// Why a layout cannot be created, or empty.
QString validateLayout(const FieldDefinitions& fields);

// Inserts one record as `rid` into the record file (`main`) and, for a layout with memo fields, the memo
// file (`memo`); `bind(statement, index, field)` binds the value of field `field` (0-based).
template <typename Bind>
bool insertRecord(
    sqlite3_stmt* main, sqlite3_stmt* memo, const FieldDefinitions& fields, qint64 rid, bool deleted, const Bind& bind)
{
    sqlite3_reset(main);
    sqlite3_clear_bindings(main);
    int idx = 1;
    sqlite3_bind_int64(main, idx++, rid);
    sqlite3_bind_int(main, idx++, deleted ? 1 : 0);
    for (int i = 0; i < fields.size(); ++i)
        if (!isMemoFileType(fields[i].type))
            bind(main, idx++, i);
    if (sqlite3_step(main) != SQLITE_DONE)
        return false;
    if (memo) {
        sqlite3_reset(memo);
        sqlite3_clear_bindings(memo);
        idx = 1;
        sqlite3_bind_int64(memo, idx++, rid);
        for (int i = 0; i < fields.size(); ++i)
            if (isMemoFileType(fields[i].type))
                bind(memo, idx++, i);
        if (sqlite3_step(memo) != SQLITE_DONE)
            return false;
    }
    return true;
}

} // namespace records::storage
