#include "common/records/RecordTablePrivate.h"

#include "common/SystemErrors.h"

#include <QDir>

namespace records {

QString RecordTable::Private::abandonedTransactionMessage()
{
    return QStringLiteral("写入记录失败：这一批写入已因前面的错误全部撤销");
}

bool RecordTable::Private::begin()
{
    if (inTransaction) {
        // A transaction SQLite gave up after a failed write takes no more writes: they would land on their own.
        if (sqlite3_get_autocommit(db))
            return fail(abandonedTransactionMessage());
        return exec(db, QStringLiteral("SAVEPOINT one_write"), &error);
    }
    if (readOnly) {
        const QString probed = systemerrors::probeWriteReason(edbPath(path));
        return fail(QStringLiteral("表文件是只读的：%1").arg(edbPath(path))
            + (probed.isEmpty() ? QString() : QStringLiteral("（%1）").arg(probed)));
    }
    const auto lock = [this] {
        if (exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error))
            return true;
        const int code = sqlite3_extended_errcode(db);
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            error = QStringLiteral("表正被其他程序改写（例如排序），请稍后再试：%1").arg(edbPath(path));
        else
            error = QStringLiteral("无法写入表（可能正被其他程序使用）：") + error;
        return false;
    };
    if (!lock())
        return false;
    // A table replaced while this connection waited for the lock (another program put a sorted copy in place
    // and let go): a write into the old files would be lost, so it goes into the new table. Which record was
    // current is not known there.
    if (!fileStillInPlace()) {
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
        if (!reopenReplaced())
            return false;
        positionLost = true;
        pos = 0;
        if (!lock())
            return false;
        if (!fileStillInPlace()) {
            exec(db, QStringLiteral("ROLLBACK"), nullptr);
            return fail(QStringLiteral("表正被其他程序改写（例如排序），请稍后再试：%1").arg(edbPath(path)));
        }
    }
    // Under the write lock no other program moves the counters until the commit.
    writeCounter = encrypted ? std::nullopt : changeCounter(db, QStringLiteral("main"));
    idsCurrent = !encrypted && currentDataVersion() == dataVersion;
    holesMade = false;
    memoWriteCounter = withMemo ? changeCounter(db, QStringLiteral("m")) : std::nullopt;
    memoWritten = false;
    return true;
}

bool RecordTable::Private::beginOnCurrentRecord()
{
    if (!begin())
        return false;
    if (positionLost)
        return rollback(QStringLiteral("表已被其他程序改写（例如排序），这条记录的修改没有写入，请重新读取后再改：%1")
                            .arg(edbPath(path)));
    return true;
}

bool RecordTable::Private::commit()
{
    if (inTransaction) {
        invalidateCache();
        return exec(db, QStringLiteral("RELEASE one_write"), &error);
    }
    // A mark that cannot be written (a full disk) fails the write with its reason: SQLite may have given the
    // whole transaction up by then, and the COMMIT would only say that none is active.
    if (!writeCleanMarks() || !writeIdsMark()) {
        const QString reason = error;
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
        error = QStringLiteral("写入表失败：") + reason;
        return false;
    }
    if (!exec(db, QStringLiteral("COMMIT"), &error)) {
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
        error = QStringLiteral("写入表失败：") + error;
        return false;
    }
    if (encrypted && !flushEncrypted())
        return false;
    dataVersion = currentDataVersion();
    invalidateCache();
    // This table's own writes are checked against the layout: texts stay texts.
    if (!cleanFields.isEmpty() && !encrypted) {
        CheckedTables& checked = checkedTables();
        std::lock_guard guard(checked.lock);
        checked.clean.insert(QDir(path).absolutePath(), { identities(path), cleanFields });
    }
    return true;
}

bool RecordTable::Private::rollback(const QString& message)
{
    if (inTransaction) {
        // Only this write is undone; the caller's transaction goes on.
        exec(db, QStringLiteral("ROLLBACK TO one_write"), nullptr);
        exec(db, QStringLiteral("RELEASE one_write"), nullptr);
    } else {
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
    }
    if (!message.isEmpty())
        error = message;
    invalidateCache();
    return false;
}

bool RecordTable::Private::flushEncrypted()
{
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
    if (!image)
        return fail(QStringLiteral("写入表失败：无法取得表内容"));
    const QByteArray plain(reinterpret_cast<const char*>(image), int(size));
    sqlite3_free(image);
    QString err;
    if (!writeEncryptedTableFile(edbPath(path), plain, key, &err))
        return fail(err);
    return true;
}

bool RecordTable::Private::insertRow(
    Statement& insMain, Statement* insMemo, qint64 rid, bool deleted, const QVector<Value>& values)
{
    if (!insertRecord(insMain.get(), insMemo ? insMemo->get() : nullptr, fields, rid, deleted,
            [&values](sqlite3_stmt* st, int idx, int field) { bindValue(st, idx, values[field]); }))
        return failSql(QStringLiteral("写入记录失败"));
    return true;
}

qint64 RecordTable::Private::nextRid() const
{
    Statement m(db, "SELECT coalesce(max(rid), 0) + 1 FROM main.records");
    return m.step() == SQLITE_ROW ? m.columnInt64(0) : 1;
}

void RecordTable::Private::forgetAddStatements()
{
    adder.reset();
}

std::unique_ptr<Statement> RecordTable::Private::memoInsertStatement() const
{
    return withMemo ? std::make_unique<Statement>(db, insertSql(true)) : nullptr;
}

QString RecordTable::Private::insertSql(bool memo) const
{
    QStringList cols { QStringLiteral("rid") };
    if (!memo)
        cols << QStringLiteral("del");
    for (int i = 0; i < fields.size(); ++i)
        if (isMemoFileType(fields[i].type) == memo)
            cols << column(i + 1);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(memo ? QStringLiteral("m.memo") : QStringLiteral("main.records"), cols.join(QLatin1Char(',')),
            marks.join(QLatin1Char(',')));
}

} // namespace records
