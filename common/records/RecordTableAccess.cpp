/*
 * Reads and writes the fields and records of an open table: field access, adding, updating,
 * finding and counting, setting a field in bulk, marking deletions, and purging or emptying. A
 * write outside a caller's transaction runs begin (or beginOnCurrentRecord), then its statements,
 * then commit, and rolls back with a message on any failed step, so both files change together.
 * Memo and bytes fields live in m.memo keyed by rid, and a memo row is created on demand with
 * INSERT OR IGNORE before any UPDATE of it. Writes that may touch the memo file set memoWritten.
 * Deleting only sets del = 1; purge and remove-all delete rows and recompute the id gaps.
 */
#include "common/records/RecordTable.h"

#include "common/records/RecordTablePrivate.h"

#include <sqlite3.h>

#include <algorithm>

namespace records {

Value RecordTable::readField(int position) const
{
    // A closed table answers a null value.
    if (!d->db)
        return {};
    // A routine judging records reads many fields of many records: the table is looked at once, before.
    if (!d->judging && !d->scanStmt)
        d->refreshIfChanged();
    return d->read(position);
}

Value RecordTable::readField(const QString& name) const
{
    return readField(fieldPosition(name));
}

bool RecordTable::writeField(int position, const Value& value)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    // The field is checked before the record, so a bad position reports the field.
    if (position < 1 || position > d->fields.size())
        return d->fail(QStringLiteral("没有第 %1 个字段").arg(position));
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    const QString problem = d->checkValue(position, value);
    if (!problem.isEmpty())
        return d->fail(problem);
    const bool memo = isMemoFileType(d->fields[position - 1].type);
    // On failure beginOnCurrentRecord leaves its own error; nothing more is set here.
    if (!d->beginOnCurrentRecord())
        return false;
    const qint64 rid = d->rids[d->pos - 1];
    // memoWritten is set before the write, so it also covers a write that fails midway.
    d->memoWritten = d->memoWritten || memo;
    if (memo) {
        // A record may have no memo row yet. INSERT OR IGNORE makes an empty one, so the UPDATE
        // has a row to change.
        Statement ensure(d->db, "INSERT OR IGNORE INTO m.memo(rid) VALUES(?)");
        ensure.bindInt64(1, rid);
        if (ensure.step() != SQLITE_DONE)
            return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    }
    Statement s(d->db,
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE rid = ?")
            .arg(memo ? QStringLiteral("m.memo") : QStringLiteral("main.records"), column(position)));
    bindValue(s.get(), 1, value);
    s.bindInt64(2, rid);
    if (s.step() != SQLITE_DONE)
        return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    return d->commit();
}

bool RecordTable::writeField(const QString& name, const Value& value)
{
    const int p = fieldPosition(name);
    if (!p)
        return d->fail(QStringLiteral("没有字段“%1”").arg(name));
    return writeField(p, value);
}

bool RecordTable::addRecord(const QList<Value>& values)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    if (!d->inTransaction) // inside one, nobody else writes
        d->refreshIfChanged();
    if (values.size() > d->fields.size())
        return d->fail(QStringLiteral("值的个数多于字段的个数"));
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].isNull()) // a blank field takes any type
            continue;
        const QString problem = d->checkValue(i + 1, values[i]);
        if (!problem.isEmpty())
            return d->fail(problem);
    }
    // The values are bound as they are given; fields beyond them stay blank. (The statements are made once the
    // write lock is held: a table replaced meanwhile is reopened by then.)
    const auto insert = [&](qint64 rid) {
        // The inserter is made once, on the first add, and reused for every later record.
        if (!d->adder)
            d->adder = std::make_unique<RecordInserter>(d->db, d->fields, d->withMemo);
        if (!d->adder->ok() || !d->adder->insert(rid, values))
            return d->failSql(QStringLiteral("写入记录失败"));
        return true;
    };
    if (d->inTransaction) {
        // A transaction SQLite gave up takes no more records: they would land on their own.
        if (sqlite3_get_autocommit(d->db))
            return d->fail(Private::abandonedTransactionMessage());
        // Inside the caller's transaction no other program writes: the next id is known, and a record whose
        // second file refuses it is taken out of the first again, with no savepoint of its own.
        const qint64 rid = d->rids.isEmpty() ? 1 : d->rids.last() + 1;
        const bool inserted = insert(rid);
        d->memoWritten = d->memoWritten || d->adder->writesMemo();
        if (!inserted) {
            const QString e = d->error;
            if (sqlite3_get_autocommit(d->db)) {
                // SQLite gave up the whole transaction itself (a full disk, an I/O error): none of it lands.
                d->loadRids();
                d->pos = std::min(d->pos, int(d->rids.size()) + 1);
                return d->fail(e);
            }
            // The record row went in but the memo row did not, so the record row is deleted again
            // to keep the two files matching.
            Statement undo(d->db, "DELETE FROM main.records WHERE rid = ?");
            undo.bindInt64(1, rid);
            if (undo.step() != SQLITE_DONE) {
                // Not even that: the caller's transaction cannot land whole, so none of it does.
                undo.finalize();
                rollbackTransaction();
            }
            return d->fail(e);
        }
        // Inside the caller's transaction the id list grows at once, before any commit. If the
        // transaction is later lost, commit or rollback reloads the list.
        d->rids.append(rid);
        d->pos = int(d->rids.size());
        d->positionLost = false;
        d->invalidateCache();
        return true;
    }
    if (!d->begin())
        return false;
    // Outside a transaction the id comes from nextRid, once the write has begun.
    qint64 rid = d->nextRid();
    const bool inserted = insert(rid);
    d->memoWritten = d->memoWritten || d->adder->writesMemo();
    if (!inserted)
        return d->rollback(d->error);
    if (!d->commit())
        return false;
    // The id list grows only after the commit has succeeded.
    d->rids.append(rid);
    d->pos = int(d->rids.size());
    d->positionLost = false;
    return true;
}

bool RecordTable::updateRecord(const QList<Value>& values)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    if (values.size() > d->fields.size())
        return d->fail(QStringLiteral("值的个数多于字段的个数"));
    for (int i = 0; i < values.size(); ++i) {
        // Unlike addRecord, a null value is checked here too.
        const QString problem = d->checkValue(i + 1, values[i]);
        if (!problem.isEmpty())
            return d->fail(problem);
    }
    if (!d->beginOnCurrentRecord())
        return false;
    const qint64 rid = d->rids[d->pos - 1];
    QStringList mainSet, memoSet;
    // The columns are split by file. The bind loop below walks the fields in the same order, so
    // parameter k matches SET entry k. Fields 1 and 3 in the record file bind values[0],
    // values[2], then the rid as parameter 3.
    for (int i = 0; i < values.size(); ++i)
        (isMemoFileType(d->fields[i].type) ? memoSet : mainSet) << column(i + 1) + QStringLiteral(" = ?");
    auto run = [&](const QString& table, const QStringList& sets, bool memo) {
        if (sets.isEmpty())
            return true;
        if (memo) {
            Statement ensure(d->db, "INSERT OR IGNORE INTO m.memo(rid) VALUES(?)");
            ensure.bindInt64(1, rid);
            if (ensure.step() != SQLITE_DONE)
                return false;
        }
        Statement s(d->db, QStringLiteral("UPDATE %1 SET %2 WHERE rid = ?").arg(table, sets.join(QLatin1Char(','))));
        int idx = 1;
        for (int i = 0; i < values.size(); ++i)
            if (isMemoFileType(d->fields[i].type) == memo)
                bindValue(s.get(), idx++, values[i]);
        s.bindInt64(idx, rid);
        return s.step() == SQLITE_DONE;
    };
    d->memoWritten = d->memoWritten || !memoSet.isEmpty();
    // The record file is written first. A failure in either file rolls both back.
    if (!run(QStringLiteral("main.records"), mainSet, false) || !run(QStringLiteral("m.memo"), memoSet, true))
        return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    return d->commit();
}
bool RecordTable::findRecord(const RecordFilter& filter)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    d->positionLost = false;
    // A position of 0 searches from the first record.
    const int start = std::max(d->pos, 1);
    if (start > d->rids.size()) {
        d->pos = int(d->rids.size()) + 1;
        return false;
    }
    bool found = false;
    d->scan(*this, filter, start, [&] {
        // Returning false stops the scan at the first match.
        found = true;
        return false;
    });
    if (!found)
        d->pos = int(d->rids.size()) + 1;
    return found;
}

int RecordTable::countRecordsWhere(const RecordFilter& filter)
{
    if (!d->db)
        return 0;
    d->refreshIfChanged();
    // The fastest way counts inside SQLite, joining the memo file only when the condition reads
    // it. An empty filter, a condition that does not compile, or a failed step falls through to
    // judge, and then to a full scan.
    if (const std::optional<CompiledCondition> c = filter.isEmpty() ? std::nullopt : d->compile(filter.condition())) {
        Statement s(d->db,
            QStringLiteral("SELECT count(*) FROM main.records r%1 WHERE %2")
                .arg(c->usesMemo ? QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid") : QString(), c->sql));
        bindCondition(s.get(), *c);
        if (s.step() == SQLITE_ROW)
            return s.columnInt(0);
    }
    int n = 0;
    if (d->judge(*this, filter, nullptr, &n))
        return n;
    // The scan moves the position, so it is saved and put back afterwards.
    const int saved = d->pos;
    d->scan(*this, filter, 1, [&] {
        ++n;
        return true;
    });
    d->pos = saved;
    return n;
}

bool RecordTable::setFieldWhere(const RecordFilter& filter, const QString& fieldName, const Value& value)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    const int p = fieldPosition(fieldName);
    if (!p)
        return d->fail(QStringLiteral("没有字段“%1”").arg(fieldName));
    const QString problem = d->checkValue(p, value);
    if (!problem.isEmpty())
        return d->fail(problem);
    QVector<qint64> hits;
    // The matches are collected before any write. With none there is no transaction and the answer
    // is true.
    if (!d->collectMatches(*this, filter, &hits))
        return false;
    if (hits.isEmpty())
        return true;
    if (!d->begin())
        return false;
    const bool memo = isMemoFileType(d->fields[p - 1].type);
    d->memoWritten = d->memoWritten || memo;
    Statement ensure(d->db, "INSERT OR IGNORE INTO m.memo(rid) VALUES(?)", memo);
    Statement s(d->db,
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE rid = ?")
            .arg(memo ? QStringLiteral("m.memo") : QStringLiteral("main.records"), column(p)));
    for (qint64 rid : hits) {
        if (memo) {
            ensure.reset();
            ensure.bindInt64(1, rid);
            // The ensure step's result goes unchecked; a failure surfaces in the UPDATE's step.
            ensure.step();
        }
        s.reset();
        bindValue(s.get(), 1, value);
        s.bindInt64(2, rid);
        if (s.step() != SQLITE_DONE)
            return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    }
    s.finalize();
    ensure.finalize();
    return d->commit();
}

bool RecordTable::deleteRecords()
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    if (!d->beginOnCurrentRecord())
        return false;
    Statement s(d->db, "UPDATE main.records SET del = 1 WHERE rid = ?");
    s.bindInt64(1, d->rids[d->pos - 1]);
    if (s.step() != SQLITE_DONE)
        return d->rollback(QStringLiteral("删除记录失败：") + sqliteError(d->db));
    s.finalize();
    return d->commit();
}
bool RecordTable::deleteRecords(const RecordFilter& filter)
{
    // An empty filter marks only the current record, not every record.
    if (filter.isEmpty())
        return deleteRecords();
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    QVector<qint64> hits;
    if (!d->collectMatches(*this, filter, &hits))
        return false;
    if (hits.isEmpty())
        return true;
    if (!d->begin())
        return false;
    Statement s(d->db, "UPDATE main.records SET del = 1 WHERE rid = ?");
    for (qint64 rid : hits) {
        s.reset();
        s.bindInt64(1, rid);
        if (s.step() != SQLITE_DONE)
            return d->rollback(QStringLiteral("删除记录失败：") + sqliteError(d->db));
    }
    s.finalize();
    return d->commit();
}
bool RecordTable::isRecordDeleted() const
{
    // Position is checked before the refresh, against the ids as they were.
    if (!d->db || d->pos < 1 || d->pos > d->rids.size())
        return false;
    d->refreshIfChanged();
    if (!d->loadCurrent())
        return false;
    // The cached row holds the del flag after the fields, at index fieldCount().
    return d->cached[d->fields.size()].logical();
}

// Deletes the records of `where` ("" for all) from both files in one transaction.
static bool deleteStoredRecords(RecordTable::Private* d, const QString& where, const QString& failure)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    if (!d->begin())
        return false;
    QString err;
    bool ok = true;
    // The ids that go, for the gaps they leave: known only while this object's ids are the file's.
    QVector<qint64> gone;
    // Gaps can be known when every record goes, or when this object's ids are the file's and in
    // compact form.
    bool gapsKnown = where.isEmpty() || (d->idsCurrent && d->rids.isCompact());
    if (!where.isEmpty() && gapsKnown) {
        // Ordering by rid gives a sorted list, as the set_union below needs.
        Statement s(d->db, QStringLiteral("SELECT rid FROM main.records WHERE %1 ORDER BY rid").arg(where));
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            gone << s.columnInt64(0);
        gapsKnown = rc == SQLITE_DONE;
    }
    d->memoWritten = d->memoWritten || d->withMemo;
    // Memo rows go first, because their subquery reads main.records, which the next statement
    // empties.
    if (d->withMemo)
        ok = exec(d->db,
            where.isEmpty()
                ? QStringLiteral("DELETE FROM m.memo")
                : QStringLiteral("DELETE FROM m.memo WHERE rid IN (SELECT rid FROM main.records WHERE %1)").arg(where),
            &err);
    reportProgress(0);
    ok = ok
        && exec(d->db,
            QStringLiteral("DELETE FROM main.records")
                + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
            &err);
    if (!ok)
        return d->rollback(failure + err);
    if (gapsKnown) {
        // The gaps before and those the purge made, below the largest id left.
        Statement top(d->db, "SELECT coalesce(max(rid), 0) FROM main.records");
        // coalesce gives 0 for an empty table. A failed read gives -1, which below counts as gaps
        // not known.
        const qint64 largest = top.step() == SQLITE_ROW ? top.columnInt64(0) : -1;
        top.finalize();
        QVector<qint64> gaps;
        std::set_union(
            d->rids.gaps().cbegin(), d->rids.gaps().cend(), gone.cbegin(), gone.cend(), std::back_inserter(gaps));
        // Gaps at or above the largest id left are not gaps. Old gaps [3] and gone [7, 9] with 8
        // left give [3, 7]; an empty table keeps none.
        gaps.erase(std::lower_bound(gaps.begin(), gaps.end(), std::max<qint64>(largest, 1)), gaps.end());
        // More gaps than RecordIds::maxGaps drop the compact form.
        gapsKnown = largest >= 0 && gaps.size() <= RecordIds::maxGaps;
        if (gapsKnown) {
            d->rids.setCompact(largest, std::move(gaps));
            if (!d->writeIdGaps()) {
                const QString e = failure + d->error;
                d->rollback(e);
                d->loadRids();
                return d->fail(e);
            }
        }
    }
    // Once the gaps are not known, holesMade stays set.
    d->holesMade = d->holesMade || !gapsKnown;
    if (!d->commit()) {
        const QString e = d->error;
        d->loadRids();
        return d->fail(e);
    }
    d->loadRids();
    // After purging, the position goes back to the first record.
    d->pos = 1;
    return true;
}

bool RecordTable::purgeDeletedRecords()
{
    // Only rows marked deleted are removed.
    return deleteStoredRecords(d.get(), QStringLiteral("del <> 0"), QStringLiteral("删除记录失败："));
}

bool RecordTable::removeAllRecords()
{
    // An empty condition removes every record from both files.
    return deleteStoredRecords(d.get(), QString(), QStringLiteral("清空表失败："));
}

} // namespace records
