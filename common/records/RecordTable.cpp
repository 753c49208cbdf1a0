#include "common/records/RecordTable.h"

#include "common/records/RecordTablePrivate.h"
#include "common/records/TableWriter.h"
#include "common/records/ValueText.h"
#include "common/text/Gb18030.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

namespace records {

namespace {

bool samePath(const QString& a, const QString& b)
{
    const QFileInfo fa(edbPath(a)), fb(edbPath(b));
    return fa.absoluteFilePath() == fb.absoluteFilePath()
        || (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

// What a bulk write takes from the table: the records `where` selects (all without it) in the order
// `orderBy`, or the records `listed` by id in that order.
struct Selection
{
    std::optional<CompiledCondition> where;
    QString orderBy = QStringLiteral("r.rid");
    bool orderUsesMemo = false;
    const QVector<qint64>* listed = nullptr;
};

// Runs one statement; `changes` gets the number of rows it wrote.
bool run(
    RecordTable::Private* d, const QString& sql, const CompiledCondition* binds = nullptr, qint64* changes = nullptr)
{
    Statement s(d->db, sql);
    if (!s.ok())
        return d->failSql(QStringLiteral("写入表失败"));
    if (binds)
        bindCondition(s.get(), *binds);
    if (s.step() != SQLITE_DONE)
        return d->failSql(QStringLiteral("写入表失败"));
    if (changes)
        *changes = sqlite3_changes64(d->db);
    return true;
}

// One new table of a bulk write: its path and the source fields it takes, in its order.
struct Target
{
    QString path;
    QVector<int> positions;
};

// Writes the selected records into new tables, inside SQLite: one INSERT ... SELECT per file, all in one
// transaction over one choice of records. The new tables number their records from 1 in the new order.
// Whether the table's files hold exactly the schema of its layout, with no free page: a copy of every record
// and field in table order is then a copy of the files.
bool filesAreCanonical(RecordTable::Private* d)
{
    if (d->encrypted || d->inTransaction || !changeCounter(d->db, QStringLiteral("main"))
        || (d->withMemo && !changeCounter(d->db, QStringLiteral("m"))))
        return false;
    const auto objects = [](sqlite3* db, const QString& schema) {
        QStringList out;
        Statement s(
            db, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_schema ORDER BY name").arg(schema));
        while (s.step() == SQLITE_ROW)
            out << s.columnText(0) + u'|' + s.columnText(1) + u'|' + s.columnText(2) + u'|' + s.columnText(3);
        return out;
    };
    const auto freePages = [&](const QString& schema) {
        Statement s(d->db, QStringLiteral("PRAGMA %1.freelist_count").arg(schema));
        return s.step() == SQLITE_ROW ? s.columnInt64(0) : -1;
    };
    if (freePages(QStringLiteral("main")) != 0 || (d->withMemo && freePages(QStringLiteral("m")) != 0))
        return false;
    sqlite3* scratch = nullptr;
    bool same = sqlite3_open(":memory:", &scratch) == SQLITE_OK
        && exec(scratch, QStringLiteral("ATTACH DATABASE ':memory:' AS m"), nullptr)
        && writeSchema(scratch, d->fields, d->withMemo, nullptr, QStringLiteral("main"), QStringLiteral("m"),
            d->withMemo ? QStringLiteral("token") : QString());
    same = same && objects(scratch, QStringLiteral("main")) == objects(d->db, QStringLiteral("main"))
        && (!d->withMemo || objects(scratch, QStringLiteral("m")) == objects(d->db, QStringLiteral("m")));
    sqlite3_close(scratch);
    return same;
}

bool writeSelection(RecordTable::Private* d, const QList<Target>& targets, const Selection& selection)
{
    const bool dense = d->rids.isEmpty() || d->rids.last() == d->rids.size();
    // Every record with every field in table order, numbered 1.. already: the new files are copies of the
    // table's files, page for page.
    const bool byPages = targets.size() == 1 && !selection.listed && !selection.where
        && selection.orderBy == QStringLiteral("r.rid") && dense && targets[0].positions.size() == d->fields.size()
        && std::is_sorted(targets[0].positions.begin(), targets[0].positions.end()) && filesAreCanonical(d);
    std::vector<std::unique_ptr<TableWriter>> writers;
    const auto failWith = [&](const QString& e) {
        exec(d->db, QStringLiteral("ROLLBACK"), nullptr);
        writers.clear(); // each drops its new files
        d->error = e;
        return false;
    };
    for (int i = 0; i < targets.size(); ++i) {
        FieldDefinitions fields;
        for (int p : targets[i].positions)
            fields << d->fields[p - 1];
        writers.push_back(std::make_unique<TableWriter>());
        // The copied values are the source's: the new files are clean where the source's fields are.
        bool cleanRecords = true, cleanMemo = true;
        for (int p : targets[i].positions) {
            const FieldType type = d->fields[p - 1].type;
            if ((type == FieldType::Text || type == FieldType::Memo) && !d->cleanFields.contains(p))
                (isMemoFileType(type) ? cleanMemo : cleanRecords) = false;
        }
        writers.back()->setClean(cleanRecords, cleanMemo);
        const QString schema = i == 0 ? QStringLiteral("t") : QStringLiteral("t%1").arg(i);
        const bool attached = byPages ? writers.back()->attachCopy(d->db, targets[i].path, fields, schema,
                                  QStringLiteral("main"), d->withMemo ? QStringLiteral("m") : QString(), &d->error)
                                      : writers.back()->attach(d->db, targets[i].path, fields, schema, &d->error);
        if (!attached)
            return failWith(d->error);
    }
    MappedReads reads;
    if (!byPages)
        d->mapFiles(reads, true);
    if (!exec(d->db, QStringLiteral("BEGIN"), &d->error))
        return failWith(QStringLiteral("写入表失败：") + d->error);
    for (const auto& w : writers)
        if (!(byPages ? w->adoptCopiedLayout(&d->error) : w->createLayout(&d->error)))
            return failWith(d->error);

    const CompiledCondition* where = selection.where ? &*selection.where : nullptr;
    const bool memoIn = (where && where->usesMemo) || selection.orderUsesMemo;
    const QString from = QStringLiteral(" FROM main.records r")
        + (memoIn ? QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid") : QString())
        + (where ? QStringLiteral(" WHERE ") + where->sql : QString());
    // The target's columns and the source's, for the record file and the memo file.
    const auto columnsOf = [&](int i, bool memo, bool source) {
        QStringList cols;
        if (!memo)
            cols << (source ? QStringLiteral("r.del") : QStringLiteral("del"));
        const QVector<int>& positions = targets[i].positions;
        for (int k = 0; k < positions.size(); ++k)
            if (isMemoFileType(d->fields[positions[k] - 1].type) == memo)
                cols << (source ? d->columnRef(positions[k]) : column(k + 1));
        return cols.join(u',');
    };
    bool ok = true;
    qint64 written = 0;
    if (byPages) {
        written = d->rids.size(); // the files were copied whole
    } else if (where && where->sql == QLatin1String("0")) {
        // A condition no record meets: the new tables stay empty.
    } else if (targets.size() == 1 && !writers[0]->hasMemo() && !selection.listed) {
        // One statement; the new ids follow the order of the SELECT.
        ok = run(d,
            QStringLiteral("INSERT INTO t.records(%1) SELECT %2")
                    .arg(columnsOf(0, false, false), columnsOf(0, false, true))
                + from + QStringLiteral(" ORDER BY ") + selection.orderBy,
            where, &written);
    } else if (targets.size() == 1 && !selection.listed && !where && selection.orderBy == QStringLiteral("r.rid")
        && dense) {
        // Every record in table order, numbered 1.. already: both files copied as they are.
        ok = run(d,
                 QStringLiteral("INSERT INTO t.records(rid,%1) SELECT r.rid,%2 FROM main.records r ORDER BY r.rid")
                     .arg(columnsOf(0, false, false), columnsOf(0, false, true)),
                 nullptr, &written)
            && run(d,
                QStringLiteral("INSERT INTO tm.memo(rid,%1) SELECT mm.rid,%2 FROM m.memo mm WHERE mm.rid <= %3 "
                               "ORDER BY mm.rid")
                    .arg(columnsOf(0, true, false), columnsOf(0, true, true))
                    .arg(d->rids.size()));
    } else {
        // The chosen records' ids in the new order, numbered 1.., lead every file's copy.
        ok = run(d, QStringLiteral("DROP TABLE IF EXISTS temp.pick"))
            && run(d, QStringLiteral("CREATE TEMP TABLE pick(n INTEGER PRIMARY KEY, rid INTEGER NOT NULL)"));
        if (ok && selection.listed) {
            Statement ins(d->db, "INSERT INTO temp.pick(rid) VALUES(?)");
            for (qint64 rid : *selection.listed) {
                ins.reset();
                ins.bindInt64(1, rid);
                if (ins.step() != SQLITE_DONE) {
                    ok = d->failSql(QStringLiteral("写入表失败"));
                    break;
                }
            }
        } else if (ok) {
            ok = run(d,
                QStringLiteral("INSERT INTO temp.pick(rid) SELECT r.rid") + from + QStringLiteral(" ORDER BY ")
                    + selection.orderBy,
                where);
        }
        for (int i = 0; ok && i < targets.size(); ++i) {
            ok = run(d,
                QStringLiteral("INSERT INTO %1.records(rid,%2) SELECT p.n,%3 FROM temp.pick p JOIN main.records r ON "
                               "r.rid = p.rid ORDER BY p.n")
                    .arg(writers[i]->schema(), columnsOf(i, false, false), columnsOf(i, false, true)),
                nullptr, &written);
            if (ok && writers[i]->hasMemo())
                ok = run(d,
                    QStringLiteral("INSERT INTO %1.memo(rid,%2) SELECT p.n,%3 FROM temp.pick p JOIN m.memo mm ON "
                                   "mm.rid = p.rid ORDER BY p.n")
                        .arg(writers[i]->memoSchema(), columnsOf(i, true, false), columnsOf(i, true, true)));
        }
        ok = ok && run(d, QStringLiteral("DROP TABLE temp.pick"));
    }
    if (!ok)
        return failWith(d->error);
    reportProgress(written, true);
    reportStage(BulkWriteStage::RecordsWritten);
    if (!exec(d->db, QStringLiteral("COMMIT"), &d->error))
        return failWith(QStringLiteral("写入表失败：") + d->error);
    for (const auto& w : writers)
        if (!w->place(&d->error))
            return false;
    return true;
}

bool writeSelection(
    RecordTable::Private* d, const QString& targetPath, const QVector<int>& positions, const Selection& selection)
{
    return writeSelection(d, { Target { targetPath, positions } }, selection);
}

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
    auto reads = std::make_unique<MappedReads>();
    reads->map(d->db, QStringLiteral("src"), edbPath(od->path));
    if (sourceMemo)
        reads->map(d->db, QStringLiteral("srcm"), edtPath(od->path));
    const auto detach = [&] {
        reads.reset();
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
        d->rids.reserve(d->rids.size() + written);
        for (qint64 i = 0; i < written; ++i)
            d->rids << base + i;
    }
    counts->appended = int(written);
    counts->storedKeys = int(count - written) - counts->blankKeys;
    return true;
}

// Orders sort keys: null keys first, then numbers by value, then texts by their GB18030 bytes (so
// Chinese texts come in the order of the GBK code page, by pronunciation for the common characters).
// The collation "gb18030" gives the same order inside SQLite.
struct KeyedRecord
{
    qint64 rid;
    int kind; // 0 null, 1 number, 2 text, 3 bytes
    double number;
    QByteArray bytes;
};

bool keyLess(const KeyedRecord& a, const KeyedRecord& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    return a.bytes < b.bytes;
}

KeyedRecord makeKey(qint64 rid, const Value& v)
{
    KeyedRecord k { rid, 0, 0, {} };
    if (v.isNumeric()) {
        k.kind = 1;
        k.number = v.number();
    } else if (v.type() == FieldType::Logical) {
        k.kind = 1;
        k.number = v.logical() ? 1 : 0;
    } else if (v.isText()) {
        k.kind = 2;
        k.bytes = gb18030::encode(v.text());
    } else if (v.isBytes()) {
        k.kind = 3;
        k.bytes = v.bytes();
    }
    return k;
}

// The SQL of the value a blank field of `type` reads as.
QString blankSql(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QStringLiteral("''");
    case FieldType::Bytes:
        return QStringLiteral("x''");
    default:
        return QStringLiteral("0");
    }
}

} // namespace

RecordTable::RecordTable()
    : d(std::make_unique<Private>())
{
}

RecordTable::~RecordTable()
{
    close();
}

bool RecordTable::tableExists(const QString& path)
{
    return QFileInfo::exists(edbPath(path));
}

bool RecordTable::removeTableFiles(const QString& path)
{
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
    if (!password.isEmpty()) {
        if (withMemo)
            return setError(QStringLiteral("有密码的表不能有备注或字节集字段"));
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        bool ok = writeSchema(db, fields, false, &err);
        sqlite3_int64 size = 0;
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
    close();
    d->alias = QFileInfo(QDir::cleanPath(path)).fileName();
    d->error.clear();
    return d->openFiles(QDir::cleanPath(path), password);
}

void RecordTable::close()
{
    d->closeDb();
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
    if (!d->encrypted && d->currentDataVersion() != d->dataVersion)
        d->loadRids();
    d->inTransaction = true;
    return true;
}

bool RecordTable::commitTransaction()
{
    if (!d->db || !d->inTransaction)
        return d->fail(QStringLiteral("没有开始事务"));
    d->inTransaction = false;
    if (sqlite3_get_autocommit(d->db)) { // SQLite gave the transaction up after a failed write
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
    if (position < 1 || position > d->fields.size())
        return FieldType::Null;
    return d->fields[position - 1].type;
}

int RecordTable::fieldSize(const QString& name) const
{
    const int p = fieldPosition(name);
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
    return !d->rids.isEmpty();
}

bool RecordTable::lastRecord()
{
    d->refreshIfChanged();
    d->pos = d->rids.isEmpty() ? 1 : int(d->rids.size());
    return !d->rids.isEmpty();
}

bool RecordTable::skipRecords(int count)
{
    d->refreshIfChanged();
    const int n = int(d->rids.size());
    d->pos = std::clamp(d->pos + count, 0, n + 1);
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
    return true;
}

bool RecordTable::isBeforeFirstRecord() const
{
    d->refreshIfChanged();
    return d->pos < 1 || d->rids.isEmpty();
}

bool RecordTable::isAfterLastRecord() const
{
    d->refreshIfChanged();
    return d->pos > d->rids.size();
}

Value RecordTable::readField(int position) const
{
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
    if (position < 1 || position > d->fields.size())
        return d->fail(QStringLiteral("没有第 %1 个字段").arg(position));
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    const QString problem = d->checkValue(position, value);
    if (!problem.isEmpty())
        return d->fail(problem);
    const bool memo = isMemoFileType(d->fields[position - 1].type);
    if (!d->begin())
        return false;
    const qint64 rid = d->rids[d->pos - 1];
    d->memoWritten = d->memoWritten || memo;
    if (memo) {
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
    // The values are bound as they are given; fields beyond them stay blank.
    if (!d->adder)
        d->adder = std::make_unique<RecordInserter>(d->db, d->fields, d->withMemo);
    const auto insert = [&](qint64 rid) {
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
            Statement undo(d->db, "DELETE FROM main.records WHERE rid = ?");
            undo.bindInt64(1, rid);
            if (undo.step() != SQLITE_DONE) {
                // Not even that: the caller's transaction cannot land whole, so none of it does.
                undo.finalize();
                rollbackTransaction();
            }
            return d->fail(e);
        }
        d->rids << rid;
        d->pos = int(d->rids.size());
        d->invalidateCache();
        return true;
    }
    if (!d->begin())
        return false;
    qint64 rid = d->nextRid();
    const bool inserted = insert(rid);
    d->memoWritten = d->memoWritten || d->adder->writesMemo();
    if (!inserted)
        return d->rollback(d->error);
    if (!d->commit())
        return false;
    d->rids << rid;
    d->pos = int(d->rids.size());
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
        const QString problem = d->checkValue(i + 1, values[i]);
        if (!problem.isEmpty())
            return d->fail(problem);
    }
    if (!d->begin())
        return false;
    const qint64 rid = d->rids[d->pos - 1];
    QStringList mainSet, memoSet;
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
    if (!run(QStringLiteral("main.records"), mainSet, false) || !run(QStringLiteral("m.memo"), memoSet, true))
        return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    return d->commit();
}
bool RecordTable::findRecord(const RecordFilter& filter)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    const int start = std::max(d->pos, 1);
    if (start > d->rids.size()) {
        d->pos = int(d->rids.size()) + 1;
        return false;
    }
    bool found = false;
    d->scan(*this, filter, start, [&] {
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
    if (const std::optional<CompiledCondition> c = filter.isEmpty() ? std::nullopt : d->compile(filter.condition())) {
        MappedReads reads;
        d->mapFiles(reads, c->usesMemo);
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
namespace {

// The state of one rewriteTexts run, read by its SQL function md_rewrite(position, value).
struct TextRewriteRun
{
    const RecordTable::TextRewrite* rewrite = nullptr;
    const FieldDefinitions* fields = nullptr;
    const std::function<void(qint64, qint64)>* progress = nullptr;
    qint64 visited = 0;
    qint64 total = 0;
    RecordTable::RewriteCounts counts;
};

void rewriteTextFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* run = static_cast<TextRewriteRun*>(sqlite3_user_data(context));
    sqlite3_value* value = arguments[1];
    if (++run->visited % 4096 == 0 && *run->progress)
        (*run->progress)(run->visited, run->total);
    // Blanks stay blank; a value that is no text (another program's) is no text to rewrite.
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    const auto* utf16 = static_cast<const char16_t*>(sqlite3_value_text16(value));
    const QString text = QString::fromUtf16(utf16, sqlite3_value_bytes16(value) / 2);
    const QString rewritten = (*run->rewrite)(text);
    if (rewritten == text) {
        sqlite3_result_value(context, value);
        return;
    }
    const FieldDefinition& field = (*run->fields)[sqlite3_value_int(arguments[0]) - 1];
    if (field.type == FieldType::Text && field.size > 0 && gb18030::byteLength(rewritten) > field.size) {
        ++run->counts.tooLong;
        sqlite3_result_value(context, value);
        return;
    }
    ++run->counts.changed;
    sqlite3_result_text16(context, rewritten.utf16(), int(rewritten.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

bool RecordTable::rewriteTexts(
    const TextRewrite& rewrite, RewriteCounts* counts, const std::function<void(qint64 done, qint64 total)>& progress)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    QStringList mainSet, memoSet;
    for (int p = 1; p <= d->fields.size(); ++p) {
        const FieldType type = d->fields[p - 1].type;
        if (type != FieldType::Text && type != FieldType::Memo)
            continue;
        (isMemoFileType(type) ? memoSet : mainSet) << QStringLiteral("%1 = md_rewrite(%2, %1)").arg(column(p)).arg(p);
    }
    TextRewriteRun run;
    run.rewrite = &rewrite;
    run.fields = &d->fields;
    run.progress = &progress;
    if (mainSet.isEmpty() && memoSet.isEmpty()) {
        if (counts)
            *counts = run.counts;
        return true;
    }
    {
        Statement memoRows(d->db, "SELECT count(*) FROM m.memo", !memoSet.isEmpty());
        const qint64 memoCount = memoSet.isEmpty() || memoRows.step() != SQLITE_ROW ? 0 : memoRows.columnInt64(0);
        run.total = qint64(d->rids.size()) * mainSet.size() + memoCount * memoSet.size();
    }
    if (sqlite3_create_function_v2(
            d->db, "md_rewrite", 2, SQLITE_UTF16, &run, rewriteTextFunction, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return d->failSql(QStringLiteral("改写表失败"));
    const auto dropFunction = [this] {
        sqlite3_create_function_v2(d->db, "md_rewrite", 2, SQLITE_UTF16, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    if (!d->begin()) {
        dropFunction();
        return false;
    }
    QString err;
    bool ok = mainSet.isEmpty()
        || exec(d->db, QStringLiteral("UPDATE main.records SET ") + mainSet.join(QLatin1Char(',')), &err);
    ok = ok
        && (memoSet.isEmpty()
            || exec(d->db, QStringLiteral("UPDATE m.memo SET ") + memoSet.join(QLatin1Char(',')), &err));
    dropFunction();
    if (!ok)
        return d->rollback(QStringLiteral("改写表失败：") + err);
    if (!d->commit())
        return false;
    if (progress)
        progress(run.total, run.total);
    if (counts)
        *counts = run.counts;
    return true;
}

bool RecordTable::copyRecordsTo(const QString& targetPath, const RecordFilter& filter, const QStringList& fieldNames)
{
    return copyRecordsToTables({ CopyTarget { targetPath, fieldNames } }, filter);
}

bool RecordTable::copyRecordsToTables(const QList<CopyTarget>& targets, const RecordFilter& filter)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    QList<Target> chosen;
    for (const CopyTarget& target : targets) {
        if (samePath(target.path, d->path))
            return d->fail(QStringLiteral("不能把表复制到它自己"));
        for (const Target& earlier : chosen)
            if (samePath(target.path, earlier.path))
                return d->fail(QStringLiteral("不能把表两次复制到同一个表"));
        QVector<int> positions;
        if (target.fieldNames.isEmpty()) {
            positions.resize(d->fields.size());
            std::iota(positions.begin(), positions.end(), 1);
        } else {
            for (const QString& name : target.fieldNames) {
                const int p = d->positionOf(name);
                if (!p)
                    return d->fail(QStringLiteral("没有字段“%1”").arg(name));
                if (positions.contains(p))
                    return d->fail(QStringLiteral("字段“%1”重复").arg(name));
                positions << p;
            }
        }
        chosen << Target { target.path, positions };
    }
    if (chosen.isEmpty())
        return true;
    Selection selection;
    QVector<qint64> hits;
    std::optional<Private::LiveJudgement> judged;
    if (!filter.isEmpty()) {
        selection.where = d->compile(filter.condition());
        if (!selection.where) {
            // A routine decides: it judges each record inside the statements that copy them.
            judged.emplace(d.get(), *this, filter);
            if (judged->failed())
                return false;
            if (judged->ok()) {
                selection.where = judged->condition();
            } else {
                if (!d->collectMatches(*this, filter, &hits))
                    return false;
                selection.listed = &hits;
            }
        }
    }
    return writeSelection(d.get(), chosen, selection);
}

bool RecordTable::sortTableByKey(const QString& targetPath, const SortKey& key, bool descending)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (samePath(targetPath, d->path))
        return d->fail(QStringLiteral("不能把表排序到它自己"));
    const int saved = d->pos;
    std::vector<KeyedRecord> keys;
    keys.reserve(d->rids.size());
    if (!d->scan(*this, {}, 1, [&] {
            keys.push_back(makeKey(d->rids[d->pos - 1], key(*this)));
            return true;
        })) {
        d->pos = saved;
        return false;
    }
    d->pos = saved;
    if (descending)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return keyLess(b, a); });
    else
        std::stable_sort(keys.begin(), keys.end(), keyLess);
    QVector<qint64> order;
    order.reserve(int(keys.size()));
    for (const auto& k : keys)
        order << k.rid;
    QVector<int> positions(d->fields.size());
    std::iota(positions.begin(), positions.end(), 1);
    Selection selection;
    selection.listed = &order;
    return writeSelection(d.get(), targetPath, positions, selection);
}

bool RecordTable::sortTableByField(const QString& targetPath, const QString& fieldName)
{
    const int p = fieldPosition(fieldName);
    if (!p)
        return d->fail(QStringLiteral("没有字段“%1”").arg(fieldName));
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    if (samePath(targetPath, d->path))
        return d->fail(QStringLiteral("不能把表排序到它自己"));
    // The order of sortTableByKey with the field's value as the key: SQLite orders numbers before texts
    // before bytes, texts by the collation, and a blank field reads as its type's blank value.
    QVector<int> positions(d->fields.size());
    std::iota(positions.begin(), positions.end(), 1);
    Selection selection;
    selection.orderBy = QStringLiteral("coalesce(%1, %2) COLLATE gb18030, r.rid")
                            .arg(d->columnRef(p), blankSql(d->fields[p - 1].type));
    selection.orderUsesMemo = isMemoFileType(d->fields[p - 1].type);
    return writeSelection(d.get(), targetPath, positions, selection);
}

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
    d->rids += added;
    counts->appended = int(added.size());
    return true;
}

bool RecordTable::readTextRows(const TextRowVisitor& visit)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    const int n = int(d->fields.size());
    QVector<int> all(n);
    std::iota(all.begin(), all.end(), 1);
    QVector<int> columnOf;
    MappedReads reads;
    d->mapFiles(reads, true);
    Private::ReadLock lock(d.get());
    Statement s(d->db, d->selectColumns(all, &columnOf) + QStringLiteral(" ORDER BY r.rid"));
    if (!s.ok())
        return d->failSql(QStringLiteral("读取表失败"));
    std::vector<QByteArrayView> texts(n);
    std::vector<QByteArray> converted(n); // the text forms of values that are no texts
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const int col = columnOf[i];
            const FieldType type = d->fields[i].type;
            const int stored = sqlite3_column_type(s.get(), col);
            if (stored == SQLITE_TEXT && (type == FieldType::Text || type == FieldType::Memo)) {
                texts[i] = QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), col)),
                    sqlite3_column_bytes(s.get(), col));
            } else if (stored == SQLITE_NULL && (type == FieldType::Text || type == FieldType::Memo)) {
                texts[i] = QByteArrayView();
            } else {
                converted[i] = valueText(columnValue(s.get(), col, type)).toUtf8();
                texts[i] = converted[i];
            }
        }
        if (!visit(texts.data()))
            return true;
    }
    if (rc != SQLITE_DONE)
        return d->failSql(QStringLiteral("读取表失败（表文件可能已损坏）"));
    return true;
}

QSet<QString> RecordTable::fieldTexts(int position) const
{
    QSet<QString> out;
    if (!d->db || position < 1 || position > d->fields.size())
        return out;
    d->refreshIfChanged();
    const bool memo = isMemoFileType(d->fields[position - 1].type);
    Statement s(d->db,
        QStringLiteral("SELECT coalesce(%1, '') FROM main.records r%2")
            .arg(d->columnRef(position), memo ? QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid") : QString()));
    out.reserve(d->rids.size());
    while (s.step() == SQLITE_ROW)
        out.insert(s.columnText(0));
    return out;
}

bool RecordTable::deleteRecords()
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    if (!d->begin())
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
    if (!d->db || d->pos < 1 || d->pos > d->rids.size())
        return false;
    d->refreshIfChanged();
    if (!d->loadCurrent())
        return false;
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
    d->memoWritten = d->memoWritten || d->withMemo;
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
    if (!d->commit())
        return false;
    d->loadRids();
    d->pos = 1;
    return true;
}

bool RecordTable::purgeDeletedRecords()
{
    return deleteStoredRecords(d.get(), QStringLiteral("del <> 0"), QStringLiteral("删除记录失败："));
}

bool RecordTable::removeAllRecords()
{
    return deleteStoredRecords(d.get(), QString(), QStringLiteral("清空表失败："));
}

} // namespace records
