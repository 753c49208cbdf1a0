#include "common/records/TableWriter.h"

#include "common/ErrorText.h"
#include "common/SystemErrors.h"
#include "common/records/SqliteStatement.h"
#include "common/records/TableHold.h"
#include "common/records/TableStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace records {

using namespace storage;

namespace {

using errortext::fail;

// Why `file` cannot be written: what its folder shows (a read-only disk, a full one, no permission), else the
// engine's reason.
QString writeReason(const QString& file, const QString& engineReason)
{
    const QString probed = systemerrors::probeWriteReason(file);
    return probed.isEmpty() ? engineReason : probed;
}

QString newToken()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

QString memoToken(sqlite3* db, const QString& schema, bool memoFile)
{
    Statement s(db,
        QStringLiteral("SELECT v FROM %1.meta WHERE k = '%2'")
            .arg(schema, memoFile ? QStringLiteral("token") : QStringLiteral("memo")));
    return s.ok() && s.step() == SQLITE_ROW ? s.columnText(0) : QString();
}

TableWriter::~TableWriter()
{
    abort();
}

bool TableWriter::lockOldTable(QString* error)
{
    // Holding the old record file exclusively keeps its writers out until the new table is in place; a
    // journal left there by a crashed writer is rolled back first.
    const QString edb = edbPath(m_path);
    if (!QFileInfo::exists(edb))
        return true;
    // Held by this program from the first read of the operation that replaces it: no writer is in.
    if (TableHold::holds(edb))
        return true;
    // The file's first bytes are read through the connection that locks it (see readFileStart).
    QByteArray head;
    if (sqlite3_open_v2(QFile::encodeName(edb).constData(), &m_lock, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || !readThroughHandle(m_lock, "main", 16, &head) || !head.startsWith(sqliteMagic)) {
        releaseOldTable();
        return true; // not a table we can open: replaced whole
    }
    sqlite3_busy_timeout(m_lock, 10000);
    QString err;
    if (exec(m_lock, QStringLiteral("BEGIN EXCLUSIVE"), &err))
        return true;
    const int code = sqlite3_errcode(m_lock);
    releaseOldTable();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return fail(error, QStringLiteral("无法写入表（可能正被其他程序使用）：%1").arg(err));
    if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN)
        return fail(error, QStringLiteral("无法写入表 %1：%2").arg(edb, writeReason(edb, err)));
    return true; // damaged: replaced whole
}

void TableWriter::releaseOldTable()
{
    if (m_lock) {
        exec(m_lock, QStringLiteral("ROLLBACK"), nullptr);
        sqlite3_close_v2(m_lock);
    }
    m_lock = nullptr;
}

void TableWriter::removeNewFiles()
{
    if (!m_newPath.isEmpty())
        RecordTable::removeTableFiles(m_newPath);
}

bool TableWriter::attach(
    sqlite3* db, const QString& targetPath, const FieldDefinitions& fields, const QString& schema, QString* error)
{
    return attachCopy(db, targetPath, fields, schema, QString(), QString(), error);
}

bool TableWriter::attachCopy(sqlite3* db, const QString& targetPath, const FieldDefinitions& fields,
    const QString& schema, const QString& sourceSchema, const QString& sourceMemoSchema, QString* error)
{
    m_db = db;
    m_path = targetPath;
    m_newPath = targetPath + QStringLiteral(".copying");
    m_withMemo = hasMemoFields(fields);
    m_schema = schema;
    m_fields = fields;
    const QFileInfo info(edbPath(targetPath));
    if (!info.dir().exists())
        return fail(error, QStringLiteral("文件夹不存在：%1").arg(info.dir().path()));
    if (!sqlite3_get_autocommit(db))
        return fail(error, QStringLiteral("事务进行中，不能写入新表：%1").arg(edbPath(targetPath)));
    if (!lockOldTable(error))
        return false;
    removeNewFiles();
    if (!sourceSchema.isEmpty() && !copySourceFiles(sourceSchema, sourceMemoSchema, error)) {
        removeNewFiles();
        releaseOldTable();
        return false;
    }
    QString err;
    // The new files need no journal: a write that fails or is stopped leaves them to be thrown away.
    if (!exec(db, QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoted(edbPath(m_newPath)), m_schema), &err)) {
        releaseOldTable();
        return fail(
            error, QStringLiteral("无法写入表 %1：%2").arg(edbPath(targetPath), writeReason(edbPath(m_newPath), err)));
    }
    m_attached = true;
    if (m_withMemo
        && !exec(db, QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoted(edtPath(m_newPath)), memoSchema()), &err)) {
        abort();
        return fail(
            error, QStringLiteral("无法写入表 %1：%2").arg(edtPath(targetPath), writeReason(edtPath(m_newPath), err)));
    }
    exec(db, QStringLiteral("PRAGMA %1.journal_mode=OFF").arg(m_schema), nullptr);
    if (m_withMemo)
        exec(db, QStringLiteral("PRAGMA %1.journal_mode=OFF").arg(memoSchema()), nullptr);
    m_recordsCounter = changeCounter(db, m_schema);
    m_memoCounter = m_withMemo ? changeCounter(db, memoSchema()) : std::nullopt;
    return true;
}

namespace {

// Copies the file open as `schema` on `db` into the new file `to`, through the connection's own file handle
// (a second handle of this program on that file, once closed, would drop the connection's locks on it).
bool copyThroughHandle(sqlite3* db, const QString& schema, const QString& to, QString* error)
{
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, schema.toUtf8().constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return fail(error, QStringLiteral("读取表失败：%1").arg(sqliteError(db)));
    QFile out(to);
    // The reason is the system's error, caught right after the failed step.
    const auto failedWrite = [&](int errorNumber) {
        return fail(error, QStringLiteral("无法写入表 %1：%2").arg(to, systemerrors::deviceReason(out, errorNumber)));
    };
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failedWrite(errno);
    constexpr sqlite3_int64 block = 1 << 20;
    QByteArray buffer(block, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size; at += block) {
        const int n = int(std::min(block, size - at));
        if (file->pMethods->xRead(file, buffer.data(), n, at) != SQLITE_OK)
            return fail(error, QStringLiteral("读取表失败（表文件可能已损坏）"));
        errno = 0;
        if (out.write(buffer.constData(), n) != n)
            return failedWrite(errno);
    }
    // On disk before it is put in place, whatever the commit that follows writes.
    errno = 0;
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return failedWrite(errno);
    return true;
}

} // namespace

bool TableWriter::copySourceFiles(const QString& sourceSchema, const QString& sourceMemoSchema, QString* error)
{
    // One read lock over both files: no writer commits between the two copies.
    if (!exec(m_db, QStringLiteral("BEGIN"), nullptr))
        return fail(error, QStringLiteral("读取表失败：%1").arg(sqliteError(m_db)));
    bool ok = true;
    for (const QString& schema : { sourceSchema, sourceMemoSchema }) {
        if (schema.isEmpty())
            continue;
        Statement lock(m_db, QStringLiteral("SELECT count(*) FROM %1.meta").arg(schema));
        ok = ok && lock.step() == SQLITE_ROW;
    }
    ok = ok && copyThroughHandle(m_db, sourceSchema, edbPath(m_newPath), error)
        && (!m_withMemo || copyThroughHandle(m_db, sourceMemoSchema, edtPath(m_newPath), error));
    exec(m_db, QStringLiteral("COMMIT"), nullptr);
    return ok;
}

bool TableWriter::adoptCopiedLayout(QString* error)
{
    QString sql;
    if (m_withMemo) {
        const QString token = newToken();
        sql = QStringLiteral("INSERT OR REPLACE INTO %1.meta(k, v) VALUES('memo', '%3');"
                             "INSERT OR REPLACE INTO %2.meta(k, v) VALUES('token', '%3');")
                  .arg(m_schema, memoSchema(), token);
    }
    sql += QStringLiteral("DELETE FROM %1.meta WHERE k = '%2';").arg(m_schema, QLatin1String(cleanMarkKey));
    // The copy's ids are 1..n: no gaps (the mark is set anew below).
    sql += QStringLiteral("DELETE FROM %1.meta WHERE k = '%2';").arg(m_schema, QLatin1String(idGapsKey));
    if (m_withMemo)
        sql += QStringLiteral("DELETE FROM %1.meta WHERE k = '%2';").arg(memoSchema(), QLatin1String(cleanMarkKey));
    QString err;
    if (!exec(m_db, sql, &err))
        return fail(error, QStringLiteral("写入表失败：%1").arg(err));
    return writeMarks(error);
}

bool TableWriter::createLayout(QString* error)
{
    QString err;
    // The new files were made by the attach, empty.
    if (!writeSchema(
            m_db, m_fields, m_withMemo, &err, m_schema, memoSchema(), m_withMemo ? newToken() : QString(), true))
        return fail(error, QStringLiteral("写入表失败：%1").arg(err));
    return writeMarks(error);
}

bool TableWriter::writeMarks(QString* error)
{
    // The new files are written in this one transaction: their counters move on by one.
    const auto mark = [&](const QString& schema, const std::optional<quint32>& counter, const char* key) {
        if (!counter)
            return true;
        Statement s(m_db,
            QStringLiteral("INSERT OR REPLACE INTO %1.meta(k, v) VALUES('%2', ?)").arg(schema, QLatin1String(key)));
        s.bindText(1, QString::number(quint32(*counter + 1)));
        return s.step() == SQLITE_DONE;
    };
    // Every new table is written with the ids 1..n.
    if (!mark(m_schema, m_recordsCounter, denseIdsKey)
        || (m_cleanRecords && !mark(m_schema, m_recordsCounter, cleanMarkKey))
        || (m_withMemo && m_cleanMemo && !mark(memoSchema(), m_memoCounter, cleanMarkKey)))
        return fail(error, QStringLiteral("写入表失败：%1").arg(sqliteError(m_db)));
    return true;
}

bool TableWriter::begin(sqlite3* db, const QString& targetPath, const FieldDefinitions& fields, QString* error)
{
    if (!attach(db, targetPath, fields, QStringLiteral("t"), error))
        return false;
    QString err;
    if (!exec(db, QStringLiteral("BEGIN"), &err)) {
        abort();
        return fail(error, QStringLiteral("写入表失败：%1").arg(err));
    }
    m_inTransaction = true;
    if (!createLayout(error)) {
        abort();
        return false;
    }
    return true;
}

bool TableWriter::commit(QString* error)
{
    reportStage(BulkWriteStage::RecordsWritten);
    QString err;
    if (!exec(m_db, QStringLiteral("COMMIT"), &err)) {
        abort();
        return fail(error, QStringLiteral("写入表失败：%1").arg(err));
    }
    m_inTransaction = false;
    return place(error);
}

bool TableWriter::place(QString* error)
{
    exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(m_schema), nullptr);
    if (m_withMemo)
        exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(memoSchema()), nullptr);
    m_attached = false;
    reportStage(BulkWriteStage::FilesComplete);

    const QString edb = edbPath(m_path), edt = edtPath(m_path), previous = previousEdtPath(m_path);
    // Without the old table locked (none, or a foreign file) a journal beside it is no journal of the new one.
    if (!m_lock)
        QFile::remove(edb + QStringLiteral("-journal"));
    // The memo file goes first, the old one kept aside: until the record file follows, the old record file
    // rules, and the table's next opener puts its memo file back.
    if (m_withMemo) {
        QFile::remove(previous);
        if (QFileInfo::exists(edt) && !replaceFile(edt, previous)) {
            abort();
            return fail(error, QStringLiteral("无法替换表文件：%1").arg(edt));
        }
        if (!replaceFile(edtPath(m_newPath), edt)) {
            replaceFile(previous, edt);
            abort();
            return fail(error, QStringLiteral("无法替换表文件：%1").arg(edt));
        }
        reportStage(BulkWriteStage::MemoFileInPlace);
    }
    if (!replaceFile(edbPath(m_newPath), edb)) {
        if (m_withMemo) {
            replaceFile(edt, edtPath(m_newPath));
            replaceFile(previous, edt);
        }
        abort();
        return fail(error, QStringLiteral("无法替换表文件：%1").arg(edb));
    }
    reportStage(BulkWriteStage::TableInPlace);
    if (!m_withMemo)
        QFile::remove(edt);
    QFile::remove(previous);
    releaseOldTable();
    return true;
}

void TableWriter::abort()
{
    if (m_db && m_inTransaction)
        exec(m_db, QStringLiteral("ROLLBACK"), nullptr);
    m_inTransaction = false;
    if (m_db && m_attached) {
        exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(m_schema), nullptr);
        if (m_withMemo)
            exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(memoSchema()), nullptr);
    }
    m_attached = false;
    removeNewFiles();
    releaseOldTable();
}

bool TableWriter::restorePairedMemoFile(const QString& path)
{
    const QString edb = edbPath(path), edt = edtPath(path), previous = previousEdtPath(path);
    if (!QFileInfo::exists(previous))
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(edb).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 10000);
    bool restored = false;
    const bool haveEdt = QFileInfo::exists(edt);
    // Under the record file's exclusive lock no writer is between its two moves.
    if (exec(db, QStringLiteral("ATTACH DATABASE %1 AS p").arg(quoted(previous)), nullptr)
        && (!haveEdt || exec(db, QStringLiteral("ATTACH DATABASE %1 AS c").arg(quoted(edt)), nullptr))
        && exec(db, QStringLiteral("BEGIN EXCLUSIVE"), nullptr)) {
        const QString token = memoToken(db, QStringLiteral("main"), false);
        if (haveEdt && memoToken(db, QStringLiteral("c"), true) == token) {
            restored = true; // paired already: what lies aside is left over
            QFile::remove(previous);
        } else if (memoToken(db, QStringLiteral("p"), true) == token) {
            restored = replaceFile(previous, edt);
        }
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
    }
    sqlite3_close_v2(db);
    return restored;
}

} // namespace records
