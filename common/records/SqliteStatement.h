/*
 * Owns one prepared SQLite statement, prepared from a C string or from a QString passed as UTF-8,
 * and finalized when the object goes. Copying is deleted, so exactly one object finalizes each
 * handle. Callers check ok(), bind parameters by 1-based index, step, read columns by 0-based
 * index, and call reset() to run the statement again.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace records {

// A prepared SQLite statement that finalizes itself.
class Statement
{
public:
    // With `prepare` false, or when preparing fails, the handle stays null: ok() is false and
    // step() returns SQLITE_MISUSE.
    Statement(sqlite3* db, const char* sql, bool prepare = true)
    {
        if (prepare)
            sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    Statement(sqlite3* db, const QString& sql, bool prepare = true)
    {
        if (prepare) {
            const QByteArray utf8 = sql.toUtf8();
            // The UTF-8 copy only has to live through this call, since SQLite keeps the SQL it
            // prepared.
            sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
        }
    }
    ~Statement() { finalize(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    void finalize()
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    // Clearing the bindings as well means every parameter must be bound again before the next
    // step; an unbound one reads as NULL.
    void reset()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    // A statement that never prepared steps as SQLITE_MISUSE instead of handing SQLite a null
    // handle.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }
    void bindInt(int i, int v) { sqlite3_bind_int(m_stmt, i, v); }
    void bindInt64(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bindText(int i, const QString& s)
    {
        // The byte count is twice the UTF-16 unit count; SQLITE_TRANSIENT makes SQLite copy the
        // text, so the QString may go right after the call.
        sqlite3_bind_text16(m_stmt, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const QByteArray& b)
    {
        sqlite3_bind_blob(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    QByteArray columnBlob(int i) const
    {
        const void* p = sqlite3_column_blob(m_stmt, i);
        return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, i)) : QByteArray();
    }
    int columnInt(int i) const { return sqlite3_column_int(m_stmt, i); }
    qint64 columnInt64(int i) const { return sqlite3_column_int64(m_stmt, i); }
    QString columnText(int i) const
    {
        const auto* p = reinterpret_cast<const char16_t*>(sqlite3_column_text16(m_stmt, i));
        // The byte count halved gives the number of UTF-16 units; a NULL column reads as a null
        // QString.
        return p ? QString::fromUtf16(p, sqlite3_column_bytes16(m_stmt, i) / 2) : QString();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace records
