#include "common/records/RecordTable.h"

#include "common/records/RecordTableBulk.h"

#include <sqlite3.h>

#include <numeric>

namespace records {

namespace {

// A page cache for the temporary tables of one bulk operation large enough for an index over the keys of
// many records, and the cache as it was again when it goes.
class LargeTempCache
{
public:
    explicit LargeTempCache(sqlite3* db)
        : m_db(db)
    {
        Statement s(db, "PRAGMA temp.cache_size");
        m_previous = s.ok() && s.step() == SQLITE_ROW ? s.columnInt64(0) : -2000;
        exec(db, QStringLiteral("PRAGMA temp.cache_size=-131072"), nullptr); // 128 MB at most, taken as needed
    }
    ~LargeTempCache() { exec(m_db, QStringLiteral("PRAGMA temp.cache_size=%1").arg(m_previous), nullptr); }
    LargeTempCache(const LargeTempCache&) = delete;
    LargeTempCache& operator=(const LargeTempCache&) = delete;

private:
    sqlite3* m_db;
    qint64 m_previous;
};

// The SQL of "the text `column` is blank": empty, or white space only (as QString::trimmed() sees it).
QString blankTextSql(const QString& column)
{
    static const QString spaces = [] {
        QStringList codes;
        for (const int c : { 0x20, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 })
            codes << QString::number(c);
        return QStringLiteral("char(%1)").arg(codes.join(u','));
    }();
    return QStringLiteral("trim(coalesce(%1, ''), %2) = ''").arg(column, spaces);
}

// Appends the records of `od` (in its record order, ids renumbered after ours) inside SQLite, with its files
// attached to this table's connection: one INSERT ... SELECT per file in one transaction. With `key` (our
// position of a text field), only the records whose key is neither blank nor stored in our table nor held
// by an earlier record of `od`. Answers nothing when the records cannot go that way unchanged (a field of
// another type, a value that needs the checks of a record-by-record append, a password table, a
// transaction already open): the caller then appends them one by one, which also names the record that
// does not fit. `counts` gets what was appended and left out.
std::optional<bool> appendInSql(RecordTable::Private* d, RecordTable::Private* od, const QVector<int>& from, int key,
    RecordTable::AppendCounts* counts)
{
    if (d->encrypted || od->encrypted || d->inTransaction || od->inTransaction || d->readOnly)
        return std::nullopt;
    QSet<int> sourceTexts;
    QStringList unfit; // per source field: true where a value is not what a record-by-record append takes
    for (int i = 0; i < d->fields.size(); ++i) {
        if (!from[i])
            continue;
        const FieldDefinition& ours = d->fields[i];
        const FieldDefinition& theirs = od->fields[from[i] - 1];
        if (ours.type != theirs.type)
            return std::nullopt;
        const QString col = od->columnRef(from[i]);
        if (ours.type == FieldType::Text || ours.type == FieldType::Memo) {
            sourceTexts.insert(from[i]);
            if (ours.type == FieldType::Text && ours.size > 0)
                unfit << QStringLiteral("md_gb18030_length(%1) > %2").arg(col).arg(ours.size);
        } else {
            // The column's affinity names the one storage class its values have.
            unfit << QStringLiteral("typeof(%1) NOT IN ('%2', 'null')").arg(col, sqlType(ours.type).toLower());
        }
    }
    if (!sourceTexts.isEmpty() && !od->typesClean(sourceTexts))
        return std::nullopt;

    const bool sourceMemo = od->withMemo;
    if (!exec(d->db, QStringLiteral("ATTACH DATABASE %1 AS src").arg(quoted(edbPath(od->path))), &d->error))
        return false;
    if (sourceMemo
        && !exec(d->db, QStringLiteral("ATTACH DATABASE %1 AS srcm").arg(quoted(edtPath(od->path))), &d->error)) {
        exec(d->db, QStringLiteral("DETACH DATABASE src"), nullptr);
        return false;
    }
    const auto detach = [&] {
        exec(d->db, QStringLiteral("DROP TABLE IF EXISTS temp.pick"), nullptr);
        exec(d->db, QStringLiteral("DROP TABLE IF EXISTS temp.keys"), nullptr);
        if (sourceMemo)
            exec(d->db, QStringLiteral("DETACH DATABASE srcm"), nullptr);
        exec(d->db, QStringLiteral("DETACH DATABASE src"), nullptr);
    };
    const QString joinMemo = sourceMemo ? QStringLiteral(" LEFT JOIN srcm.memo mm ON mm.rid = r.rid") : QString();
    if (!d->begin()) {
        detach();
        return false;
    }
    const auto fail = [&](const QString& what) {
        const QString e = what.isEmpty() ? d->error : what + sqliteError(d->db);
        d->rollback(e);
        detach();
        return false;
    };
    if (!unfit.isEmpty()) {
        Statement check(d->db,
            QStringLiteral("SELECT EXISTS(SELECT 1 FROM src.records r%1 WHERE %2)")
                .arg(joinMemo, unfit.join(QStringLiteral(" OR "))));
        if (!check.ok() || check.step() != SQLITE_ROW)
            return fail(QStringLiteral("读取表失败："));
        if (check.columnInt(0) != 0) {
            check.finalize();
            d->rollback();
            detach();
            return std::nullopt;
        }
    }
    const qint64 base = d->nextRid();
    // The new ids follow the source's order: its own ids shifted where they run without gaps, else the
    // rank of each id.
    Statement span(d->db, "SELECT count(*), coalesce(min(rid), 1), coalesce(max(rid), 0) FROM src.records");
    if (!span.ok() || span.step() != SQLITE_ROW)
        return fail(QStringLiteral("读取表失败："));
    const qint64 count = span.columnInt64(0);
    const qint64 low = span.columnInt64(1);
    bool dense = span.columnInt64(2) - low + 1 == count;
    span.finalize();
    QString pickSource = QStringLiteral("SELECT rid FROM src.records ORDER BY rid");
    std::optional<LargeTempCache> tempCache;
    if (key) {
        // The keys stored here, then each key of the source with its first record: the records to append.
        const QString ours = column(key);
        const QString theirs = QStringLiteral("r.") + column(from[key - 1]);
        Statement blank(d->db, QStringLiteral("SELECT count(*) FROM src.records r WHERE %1").arg(blankTextSql(theirs)));
        if (!blank.ok() || blank.step() != SQLITE_ROW)
            return fail(QStringLiteral("读取表失败："));
        counts->blankKeys = blank.columnInt(0);
        blank.finalize();
        // The keys of both tables go into the index in no order: kept in memory while the merge runs (the
        // default cache of 2 MB would write most of the index out to a temporary file and read it back).
        tempCache.emplace(d->db);
        if (!run(d, QStringLiteral("DROP TABLE IF EXISTS temp.keys"))
            || !run(d, QStringLiteral("CREATE TEMP TABLE keys(k PRIMARY KEY, rid INTEGER) WITHOUT ROWID"))
            || !run(d,
                QStringLiteral("INSERT OR IGNORE INTO temp.keys(k) SELECT %1 FROM main.records WHERE %1 IS NOT NULL")
                    .arg(ours))
            || !run(d,
                QStringLiteral("INSERT OR IGNORE INTO temp.keys(k, rid) SELECT %1, r.rid FROM src.records r WHERE NOT "
                               "%2 ORDER BY r.rid")
                    .arg(theirs, blankTextSql(theirs))))
            return fail(QString());
        pickSource = QStringLiteral("SELECT rid FROM temp.keys WHERE rid IS NOT NULL ORDER BY rid");
        Statement taken(d->db, "SELECT count(*) FROM temp.keys WHERE rid IS NOT NULL");
        if (!taken.ok() || taken.step() != SQLITE_ROW)
            return fail(QStringLiteral("读取表失败："));
        dense = dense && taken.columnInt64(0) == count;
    }
    QString source = QStringLiteral(" FROM src.records r");
    QString newRid = QStringLiteral("r.rid + %1").arg(base - low);
    QString order = QStringLiteral(" ORDER BY r.rid");
    if (!dense) {
        if (!run(d, QStringLiteral("DROP TABLE IF EXISTS temp.pick"))
            || !run(d, QStringLiteral("CREATE TEMP TABLE pick(n INTEGER PRIMARY KEY, rid INTEGER NOT NULL)"))
            || !run(d, QStringLiteral("INSERT INTO temp.pick(rid) ") + pickSource))
            return fail(QString());
        source = QStringLiteral(" FROM temp.pick p JOIN src.records r ON r.rid = p.rid");
        newRid = QStringLiteral("p.n + %1").arg(base - 1);
        order = QStringLiteral(" ORDER BY p.n");
    }
    // Our columns and the source's values for them (blank where the source has no such field).
    const auto columns = [&](bool memo, QString* targets, QString* values) {
        for (int i = 0; i < d->fields.size(); ++i) {
            if (isMemoFileType(d->fields[i].type) != memo)
                continue;
            *targets += QLatin1Char(',') + column(i + 1);
            *values += QLatin1Char(',') + (from[i] ? od->columnRef(from[i]) : QStringLiteral("NULL"));
        }
    };
    QString targets, values;
    columns(false, &targets, &values);
    qint64 written = 0;
    d->memoWritten = d->memoWritten || d->withMemo;
    bool ok = run(d,
        QStringLiteral("INSERT INTO main.records(rid,del%1) SELECT %2,r.del <> 0%3").arg(targets, newRid, values)
            + source + order,
        nullptr, &written);
    if (ok && d->withMemo) {
        targets.clear();
        values.clear();
        columns(true, &targets, &values);
        ok = run(d,
            QStringLiteral("INSERT INTO m.memo(rid%1) SELECT %2%3").arg(targets, newRid, values) + source
                + (sourceMemo ? joinMemo : QString()) + order);
    }
    if (!ok)
        return fail(QString());
    reportProgress(written, true);
    exec(d->db, QStringLiteral("DROP TABLE IF EXISTS temp.pick"), nullptr);
    exec(d->db, QStringLiteral("DROP TABLE IF EXISTS temp.keys"), nullptr);
    // The new ids are base, base + 1, ...; another program's records since this table was read are read anew.
    const bool othersWrote = d->currentDataVersion() != d->dataVersion;
    if (!d->commit()) {
        detach();
        return false;
    }
    detach();
    if (othersWrote) {
        d->loadRids();
    } else {
        d->rids.appendRun(base, written);
    }
    counts->appended = int(written);
    counts->storedKeys = int(count - written) - counts->blankKeys;
    return true;
}

} // namespace

bool RecordTable::appendRecordsFrom(RecordTable& other)
{
    AppendCounts counts;
    return appendRecordsFrom(other, QString(), &counts);
}

bool RecordTable::appendRecordsFrom(RecordTable& other, const QString& keyField, AppendCounts* counts)
{
    AppendCounts ignored;
    if (!counts)
        counts = &ignored;
    *counts = {};
    if (!d->db || !other.isOpen())
        return d->fail(QStringLiteral("表没有打开"));
    if (&other == this || samePath(other.path(), d->path))
        return d->fail(QStringLiteral("不能把表追加到它自己"));
    d->refreshIfChanged();
    other.d->refreshIfChanged();
    // Source position for each of our fields (0: none, the field stays blank).
    QVector<int> from(d->fields.size());
    for (int i = 0; i < d->fields.size(); ++i)
        from[i] = other.d->positionOf(d->fields[i].name);
    const int key = keyField.isEmpty() ? 0 : d->positionOf(keyField);
    if (!keyField.isEmpty()
        && (!key || !from[key - 1] || d->fields[key - 1].type != FieldType::Text
            || other.d->fields[from[key - 1] - 1].type != FieldType::Text))
        return d->fail(QStringLiteral("两个表中没有同名的文本字段“%1”").arg(keyField));
    if (const std::optional<bool> done = appendInSql(d.get(), other.d.get(), from, key, counts)) {
        d->invalidateCache();
        return *done;
    }
    // Record by record, with the same rule for the keys.
    QSet<QString> keys = key ? fieldTexts(key) : QSet<QString>();
    if (!d->begin())
        return false;
    qint64 rid = d->nextRid();
    Statement insMain(d->db, d->insertSql(false));
    std::unique_ptr<Statement> insMemo = d->memoInsertStatement();
    d->memoWritten = d->memoWritten || insMemo;
    QVector<int> columnOf;
    RecordTable::Private* od = other.d.get();
    QVector<int> all(od->fields.size());
    std::iota(all.begin(), all.end(), 1);
    Statement s(od->db, od->selectColumns(all, &columnOf) + QStringLiteral(" ORDER BY r.rid"));
    if (!s.ok())
        return d->rollback(QStringLiteral("读取表失败：") + sqliteError(od->db));
    QVector<Value> row(d->fields.size());
    QVector<qint64> added;
    int rc;
    qint64 n = 0;
    while ((rc = s.step()) == SQLITE_ROW) {
        ++n;
        for (int i = 0; i < d->fields.size(); ++i) {
            row[i] = from[i] ? columnValue(s.get(), columnOf[from[i] - 1], od->fields[from[i] - 1].type) : Value();
            const QString problem = d->checkValue(i + 1, row[i]);
            if (!problem.isEmpty()) {
                insMain.finalize();
                insMemo.reset();
                return d->rollback(QStringLiteral("第 %1 条记录：%2").arg(n).arg(problem));
            }
        }
        if (key) {
            const QString k = row[key - 1].text();
            if (k.trimmed().isEmpty()) {
                ++counts->blankKeys;
                continue;
            }
            if (keys.contains(k)) {
                ++counts->storedKeys;
                continue;
            }
            keys.insert(k);
        }
        if (!d->insertRow(insMain, insMemo.get(), rid, s.columnInt(1) != 0, row)) {
            insMain.finalize();
            insMemo.reset();
            return d->rollback(d->error);
        }
        added << rid++;
        reportProgress(added.size());
    }
    s.finalize();
    insMain.finalize();
    insMemo.reset();
    if (rc != SQLITE_DONE)
        return d->rollback(QStringLiteral("读取表失败（表文件可能已损坏）：") + sqliteError(od->db));
    if (!d->commit())
        return false;
    for (const qint64 rid : added)
        d->rids.append(rid);
    counts->appended = int(added.size());
    return true;
}

} // namespace records
