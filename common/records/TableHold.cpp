/*
 * Keeps a record file's write lock by opening a connection of its own to the file and starting an
 * immediate transaction that stays open, writing nothing, until release rolls it back. Each hold
 * in force is listed process-wide with the file's device and inode, which holds() compares
 * against. hold() first releases whatever this object held before, and the destructor releases
 * too.
 */
#include "common/records/TableHold.h"

#include "common/ErrorText.h"
#include "common/records/SqliteStatement.h"
#include "common/records/TableStorage.h"

#include <QFile>
#include <QList>

#include <sqlite3.h>

namespace records {

using namespace storage;

namespace {

struct Held
{
    const TableHold* hold;
    QString file;
    FileIdentity identity;
};

// The holds of this program (its windows all run on one thread).
QList<Held>& heldTables()
{
    static QList<Held> held;
    return held;
}

} // namespace

TableHold::~TableHold()
{
    release();
}

bool TableHold::hold(const QString& path, QString* error)
{
    release();
    const QString file = edbPath(path);
    // A table put in place while the lock was waited for is held anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const FileIdentity identity = fileIdentity(file);
        if (!identity.exists())
            return true;
        QByteArray head;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || !readThroughHandle(m_db, "main", 16, &head) || !head.startsWith(sqliteMagic)) {
            release();
            return true;
        }
        // Waits up to 10 seconds for other writers' locks before BEGIN IMMEDIATE fails as busy.
        sqlite3_busy_timeout(m_db, 10000);
        if (!exec(m_db, QStringLiteral("BEGIN IMMEDIATE"), nullptr)) {
            const int code = sqlite3_errcode(m_db);
            release();
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                return errortext::fail(error, QStringLiteral("表正被其他程序改写，请稍后再试：%1").arg(file));
            return true; // a read-only or damaged table: the operation says why
        }
        // If the path now names another file (one put in place while the lock was waited for), the
        // lock sits on the old file: drop it and try again, up to three times in all.
        if (fileIdentity(file).sameFile(identity)) {
            m_file = file;
            heldTables().append({ this, file, identity });
            return true;
        }
        release();
    }
    return errortext::fail(error, QStringLiteral("表正被其他程序改写，请稍后再试：%1").arg(file));
}

void TableHold::release()
{
    QList<Held>& held = heldTables();
    // Walks backward so that removeAt does not skip the entry after a removed one.
    for (qsizetype i = held.size() - 1; i >= 0; --i)
        if (held[i].hold == this)
            held.removeAt(i);
    if (m_db) {
        exec(m_db, QStringLiteral("ROLLBACK"), nullptr);
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    m_file.clear();
}

bool TableHold::holds(const QString& edbFile)
{
    const QList<Held>& held = heldTables();
    if (held.isEmpty())
        return false;
    const FileIdentity identity = fileIdentity(edbFile);
    for (const Held& h : held)
        if (h.identity.sameFile(identity))
            return true;
    return false;
}

} // namespace records
