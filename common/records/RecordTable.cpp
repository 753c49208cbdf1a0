/*
 * Implements the RecordTable operations of creating, removing and opening table files, the
 * transaction calls and the record cursor, all over the state kept in Private. Most layout and
 * position queries call refreshIfChanged first, so another connection's changes are seen before
 * they answer. The position is a 1-based index into d->rids, the record ids in table order, with 0
 * and size + 1 as the before-first and after-last positions. beginTransaction sets
 * d->inTransaction; the commit and rollback calls clear it and reload the ids whenever the
 * transaction's writes may not have landed.
 */
#include "common/records/RecordTable.h"

#include "common/records/RecordTablePrivate.h"
#include "common/records/TableWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace records {

RecordTable::RecordTable()
    : d(std::make_unique<Private>())
{
}

RecordTable::~RecordTable()
{
    // Closing in the destructor lets an unfinished transaction go with the connection.
    close();
}

bool RecordTable::tableExists(const QString& path)
{
    return QFileInfo::exists(edbPath(path));
}

bool RecordTable::removeTableFiles(const QString& path)
{
    // A file that does not exist counts as removed. The loop stops at the first file that exists
    // but cannot be removed, leaving the later ones in place. Journal files are removed best
    // effort.
    for (const QString& f : { edbPath(path), edtPath(path), previousEdtPath(path) }) {
        if (QFileInfo::exists(f) && !QFile::remove(f))
            return false;
        QFile::remove(f + QStringLiteral("-journal"));
    }
    return true;
}

bool RecordTable::createTable(
    const QString& path, const FieldDefinitions& fields, QString* error, const QString& password)
{
    // setError returns false, so each failure reads as one return. `error` may be null.
    auto setError = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    const QString problem = validateLayout(fields);
    if (!problem.isEmpty())
        return setError(problem);
    const QFileInfo info(edbPath(path));
    if (!info.dir().exists())
        return setError(QStringLiteral("文件夹不存在：%1").arg(info.dir().path()));
    const bool withMemo = hasMemoFields(fields);
    QString err;
    // The encrypted table is built as a schema in an in-memory database, serialized to bytes, and
    // written encrypted as the record file. Any memo file at the path is removed. Layouts with
    // memo fields are refused here.
    if (!password.isEmpty()) {
        if (withMemo)
            return setError(QStringLiteral("有密码的表不能有备注或字节集字段"));
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        bool ok = writeSchema(db, fields, false, &err);
        sqlite3_int64 size = 0;
        // A null image covers both a failed schema and a failed serialize.
        unsigned char* image = ok ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
        sqlite3_close(db);
        if (!image)
            return setError(err.isEmpty() ? QStringLiteral("创建表失败") : err);
        const QByteArray plain(reinterpret_cast<const char*>(image), int(size));
        sqlite3_free(image);
        TableKey key = TableKey::forNewTable(password);
        if (!writeEncryptedTableFile(edbPath(path), plain, key, &err))
            return setError(err);
        QFile::remove(edtPath(path));
        return true;
    }
    // The new files are made beside the old ones and moved into place, so a failure keeps the old table.
    sqlite3* db = nullptr;
    // sqlite3_open may hand back a handle even when it fails, so it is closed on failure too.
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return setError(QStringLiteral("无法打开数据库引擎"));
    }
    bool ok;
    {
        TableWriter writer;
        ok = writer.begin(db, path, fields, &err) && writer.commit(&err);
    }
    sqlite3_close(db);
    if (!ok)
        return setError(QStringLiteral("创建表失败：%1").arg(err));
    return true;
}

bool RecordTable::open(const QString& path, const QString& password)
{
    // Closing first means a failed open leaves the object closed.
    close();
    // The alias is the file name of the cleaned path: "/data/x/../t" gives "t".
    d->alias = QFileInfo(QDir::cleanPath(path)).fileName();
    d->error.clear();
    return d->openFiles(QDir::cleanPath(path), password);
}

void RecordTable::close()
{
    d->closeDb();
}

void RecordTable::setInterruptCheck(std::function<bool()> keepGoing)
{
    d->keepGoing = std::move(keepGoing);
    d->installInterruptCheck();
}

bool RecordTable::beginTransaction()
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    if (d->inTransaction)
        return d->fail(QStringLiteral("事务已经开始"));
    if (!d->begin())
        return false;
    // Another program's records since the table was read: known before the writes that follow count on it.
    if (!d->encrypted && d->currentDataVersion() != d->dataVersion) {
        d->loadRids();
        d->idsCurrent = true;
    }
    // The flag is set only after SQLite's transaction has begun.
    d->inTransaction = true;
    return true;
}

bool RecordTable::commitTransaction()
{
    if (!d->db || !d->inTransaction)
        return d->fail(QStringLiteral("没有开始事务"));
    // The flag is cleared first, so every path below leaves the transaction ended.
    d->inTransaction = false;
    if (sqlite3_get_autocommit(d->db)) { // SQLite gave the transaction up after a failed write
        // The records this transaction appended to d->rids were rolled back, so the ids are read
        // again from the file.
        d->loadRids();
        return d->fail(QStringLiteral("写入表失败：这一批写入已因前面的错误全部撤销"));
    }
    if (!d->commit()) {
        d->loadRids();
        return false;
    }
    return true;
}

void RecordTable::rollbackTransaction()
{
    if (!d->db || !d->inTransaction)
        return;
    d->inTransaction = false;
    exec(d->db, QStringLiteral("ROLLBACK"), nullptr);
    d->loadRids();
    // Rollback may remove appended records: with pos 8 and 5 ids left, the position becomes 6,
    // after the last record.
    d->pos = std::min(d->pos, int(d->rids.size()) + 1);
    d->invalidateCache();
}

bool RecordTable::isOpen() const
{
    return d->db != nullptr;
}

QString RecordTable::path() const
{
    return d->path;
}

QString RecordTable::alias() const
{
    return d->alias;
}

QString RecordTable::errorString() const
{
    return d->error;
}

int RecordTable::fieldCount() const
{
    d->refreshIfChanged();
    return int(d->fields.size());
}

QString RecordTable::fieldName(int position) const
{
    d->refreshIfChanged();
    // Positions count from 1; out of range answers an empty name.
    if (position < 1 || position > d->fields.size())
        return {};
    return d->fields[position - 1].name;
}

bool RecordTable::hasField(const QString& name) const
{
    return fieldPosition(name) > 0;
}

int RecordTable::fieldPosition(const QString& name) const
{
    d->refreshIfChanged();
    return d->positionOf(name);
}

FieldType RecordTable::fieldType(int position) const
{
    // Unlike its neighbours, fieldType does not refresh the layout first.
    if (position < 1 || position > d->fields.size())
        return FieldType::Null;
    return d->fields[position - 1].type;
}

int RecordTable::fieldSize(const QString& name) const
{
    const int p = fieldPosition(name);
    // Position 0 means no such field and gives size 0.
    return p ? d->fields[p - 1].size : 0;
}

FieldDefinitions RecordTable::fields() const
{
    d->refreshIfChanged();
    return d->fields;
}

int RecordTable::recordCount() const
{
    d->refreshIfChanged();
    return int(d->rids.size());
}

bool RecordTable::firstRecord()
{
    d->refreshIfChanged();
    d->pos = 1;
    d->positionLost = false;
    return !d->rids.isEmpty();
}

bool RecordTable::lastRecord()
{
    d->refreshIfChanged();
    // An empty table puts the position at 1 and answers false.
    d->pos = d->rids.isEmpty() ? 1 : int(d->rids.size());
    d->positionLost = false;
    return !d->rids.isEmpty();
}

bool RecordTable::skipRecords(int count)
{
    d->refreshIfChanged();
    const int n = int(d->rids.size());
    // Example: with 5 records, position 4 skipped by 3 gives 6 (after the last record, false), and
    // skipped by -10 gives 0.
    d->pos = std::clamp(d->pos + count, 0, n + 1);
    d->positionLost = false;
    return d->pos >= 1 && d->pos <= n;
}

int RecordTable::recordNumber() const
{
    return d->pos;
}

bool RecordTable::gotoRecord(int number)
{
    d->refreshIfChanged();
    if (number < 1 || number > d->rids.size())
        return false;
    d->pos = number;
    d->positionLost = false;
    return true;
}

bool RecordTable::isBeforeFirstRecord() const
{
    d->refreshIfChanged();
    // An empty table counts as before the first record even at position 1.
    return d->pos < 1 || d->rids.isEmpty();
}

bool RecordTable::isAfterLastRecord() const
{
    d->refreshIfChanged();
    return d->pos > d->rids.size();
}

qint64 RecordTable::recordId() const
{
    // While a scan is running, the row it is on wins over the position.
    if (d->scanStmt && d->scanRid >= 0)
        return d->scanRid;
    return d->pos >= 1 && d->pos <= d->rids.size() ? d->rids[d->pos - 1] : -1;
}

bool RecordTable::gotoRecordId(qint64 id)
{
    d->refreshIfChanged();
    const int index = d->rids.indexOf(id);
    if (index < 0)
        return false;
    d->pos = index + 1;
    d->positionLost = false;
    return true;
}

quint64 RecordTable::outsideChangeCount() const
{
    d->refreshIfChanged();
    // The refresh comes first, so a change not yet looked for is counted.
    return d->outsideChanges;
}

quint64 RecordTable::replacementCount() const
{
    // No refresh: the count as of the last look.
    return d->replacements;
}

} // namespace records
