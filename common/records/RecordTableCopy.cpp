/*
 * Copies an open table's records into one or more new tables, and reads the table's rows as text.
 * copyRecordsToTables checks the targets and resolves field names to 1-based positions. It turns
 * the filter into SQL, a live judgement, or a list of matching ids, then hands everything to
 * writeSelection. writeSelection attaches one TableWriter per target, fills the new files inside
 * one transaction on the source connection, commits, and only then places the new files. Any
 * failure before the commit rolls back and clears the writers.
 */
#include "common/records/RecordTable.h"

#include "common/records/RecordTableBulk.h"
#include "common/records/TableWriter.h"
#include "common/records/ValueText.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

namespace records {

// Two paths name the same table when their record files share an absolute path, or when both files
// exist and their canonical paths, with links resolved, match. A file not created yet compares by
// absolute path only.
bool samePath(const QString& a, const QString& b)
{
    const QFileInfo fa(edbPath(a)), fb(edbPath(b));
    return fa.absoluteFilePath() == fb.absoluteFilePath()
        || (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

// Runs one statement; `changes` gets the number of rows it wrote.
bool run(RecordTable::Private* d, const QString& sql, const CompiledCondition* binds, qint64* changes)
{
    Statement s(d->db, sql);
    if (!s.ok())
        return d->failSql(QStringLiteral("写入表失败"));
    // Only a compiled condition carries values to bind; plain statements pass null.
    if (binds)
        bindCondition(s.get(), *binds);
    // Anything but SQLITE_DONE counts as a failure, including a statement that yields a row.
    if (s.step() != SQLITE_DONE)
        return d->failSql(QStringLiteral("写入表失败"));
    if (changes)
        *changes = sqlite3_changes64(d->db);
    return true;
}

namespace {

// Whether the table's files hold exactly the schema of its layout, with no free page: a copy of every record
// and field in table order is then a copy of the files.
bool filesAreCanonical(RecordTable::Private* d)
{
    // An in-memory password table, an open transaction, or a file without a readable change
    // counter never qualifies for a page copy.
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
    // Builds an empty table of the same layout in memory, with its memo database attached as m.
    // Both schemas are then compared row by row on type, name, table name and SQL text, sorted by
    // name.
    sqlite3* scratch = nullptr;
    bool same = sqlite3_open(":memory:", &scratch) == SQLITE_OK
        && exec(scratch, QStringLiteral("ATTACH DATABASE ':memory:' AS m"), nullptr)
        && writeSchema(scratch, d->fields, d->withMemo, nullptr, QStringLiteral("main"), QStringLiteral("m"),
            d->withMemo ? QStringLiteral("token") : QString());
    same = same && objects(scratch, QStringLiteral("main")) == objects(d->db, QStringLiteral("main"))
        && (!d->withMemo || objects(scratch, QStringLiteral("m")) == objects(d->db, QStringLiteral("m")));
    // Runs on every path; sqlite3_close accepts a null handle.
    sqlite3_close(scratch);
    return same;
}

} // namespace

bool writeSelection(RecordTable::Private* d, const QList<Target>& targets, const Selection& selection)
{
    // Ids are ascending and at least 1, so they run 1..n exactly when the last equals the count.
    // For example, ids 1,2,3 give 3 == 3, while 1,2,5 give 5 != 3.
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
        // Only text and memo fields can make a file unclean. Each one missing from cleanFields
        // marks the file it lives in, memo or record, as unclean.
        for (int p : targets[i].positions) {
            const FieldType type = d->fields[p - 1].type;
            if ((type == FieldType::Text || type == FieldType::Memo) && !d->cleanFields.contains(p))
                (isMemoFileType(type) ? cleanMemo : cleanRecords) = false;
        }
        writers.back()->setClean(cleanRecords, cleanMemo);
        // The first target's schema is "t", which the single-target branches below name directly
        // as t.records and tm.memo.
        const QString schema = i == 0 ? QStringLiteral("t") : QStringLiteral("t%1").arg(i);
        const bool attached = byPages ? writers.back()->attachCopy(d->db, targets[i].path, fields, schema,
                                  QStringLiteral("main"), d->withMemo ? QStringLiteral("m") : QString(), &d->error)
                                      : writers.back()->attach(d->db, targets[i].path, fields, schema, &d->error);
        if (!attached)
            return failWith(d->error);
    }
    // Attaching comes first because SQLite refuses ATTACH inside a transaction.
    if (!exec(d->db, QStringLiteral("BEGIN"), &d->error))
        return failWith(QStringLiteral("写入表失败：") + d->error);
    for (const auto& w : writers)
        if (!(byPages ? w->adoptCopiedLayout(&d->error) : w->createLayout(&d->error)))
            return failWith(d->error);

    const CompiledCondition* where = selection.where ? &*selection.where : nullptr;
    // The memo file is joined only when the condition or the order reads it. LEFT JOIN keeps
    // records that have no memo row.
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
        // n is an INTEGER PRIMARY KEY, so it counts 1, 2, ... in insertion order, and each
        // record's new id is its place in the list or in the ORDER BY.
        if (ok && selection.listed) {
            Statement ins(d->db, "INSERT INTO temp.pick(rid) VALUES(?)");
            for (qint64 rid : *selection.listed) {
                // The statement is reset before each new id is bound to it.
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
        // Each target copies the same picked rows, so written holds the same count after every
        // target.
        for (int i = 0; ok && i < targets.size(); ++i) {
            ok = run(d,
                QStringLiteral("INSERT INTO %1.records(rid,%2) SELECT p.n,%3 FROM temp.pick p JOIN main.records r ON "
                               "r.rid = p.rid ORDER BY p.n")
                    .arg(writers[i]->schema(), columnsOf(i, false, false), columnsOf(i, false, true)),
                nullptr, &written);
            // Memo rows are copied only where the source has one for a picked record.
            if (ok && writers[i]->hasMemo())
                ok = run(d,
                    QStringLiteral("INSERT INTO %1.memo(rid,%2) SELECT p.n,%3 FROM temp.pick p JOIN m.memo mm ON "
                                   "mm.rid = p.rid ORDER BY p.n")
                        .arg(writers[i]->memoSchema(), columnsOf(i, true, false), columnsOf(i, true, true)));
        }
        // The scratch table is dropped inside the transaction, so a rollback also discards it.
        ok = ok && run(d, QStringLiteral("DROP TABLE temp.pick"));
    }
    if (!ok)
        return failWith(d->error);
    // Progress is reported once, with the total, after every row is written.
    reportProgress(written, true);
    reportStage(BulkWriteStage::RecordsWritten);
    if (!exec(d->db, QStringLiteral("COMMIT"), &d->error))
        return failWith(QStringLiteral("写入表失败：") + d->error);
    // The new files are put in place only after the commit. A failure here returns with d->error
    // as place set it, and no rollback follows because the transaction has already ended.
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

bool RecordTable::copyRecordsTo(const QString& targetPath, const RecordFilter& filter, const QStringList& fieldNames)
{
    // An empty field list stands for every field in table order.
    return copyRecordsToTables({ CopyTarget { targetPath, fieldNames } }, filter);
}

bool RecordTable::copyRecordsToTables(const QList<CopyTarget>& targets, const RecordFilter& filter)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    // Refreshing first makes the names resolve against the layout as it now is on disk.
    d->refreshIfChanged();
    QList<Target> chosen;
    for (const CopyTarget& target : targets) {
        // Refused before anything is written: the table itself as a target, or two targets naming
        // one table.
        if (samePath(target.path, d->path))
            return d->fail(QStringLiteral("不能把表复制到它自己"));
        for (const Target& earlier : chosen)
            if (samePath(target.path, earlier.path))
                return d->fail(QStringLiteral("不能把表两次复制到同一个表"));
        QVector<int> positions;
        if (target.fieldNames.isEmpty()) {
            // With 4 fields this gives {1,2,3,4}, the order that allows a page-for-page copy.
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
    // No targets means nothing to do, which counts as success.
    if (chosen.isEmpty())
        return true;
    Selection selection;
    QVector<qint64> hits;
    // Declared here so the judgement lives until writeSelection returns, because its condition
    // works only while the object lives.
    std::optional<Private::LiveJudgement> judged;
    if (!filter.isEmpty()) {
        selection.where = d->compile(filter.condition());
        // Without SQL, a live judgement lets the routine run inside the copy statements. If that
        // is not possible, the matching ids are collected first and copied as a list.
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
                // hits outlives the writeSelection call that reads it through this pointer.
                selection.listed = &hits;
            }
        }
    }
    return writeSelection(d.get(), chosen, selection);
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
    // One read lock spans the whole scan instead of one lock per step.
    Private::ReadLock lock(d.get());
    Statement s(d->db, d->selectColumns(all, &columnOf) + QStringLiteral(" ORDER BY r.rid"));
    if (!s.ok())
        return d->failSql(QStringLiteral("读取表失败"));
    // Each row is handed to visit as n views. Text views point into SQLite's row buffer, and
    // converted holds the text forms of other values, so every view stays valid only until the
    // next step.
    std::vector<QByteArrayView> texts(n);
    std::vector<QByteArray> converted(n); // the text forms of values that are no texts
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const int col = columnOf[i];
            const FieldType type = d->fields[i].type;
            const int stored = sqlite3_column_type(s.get(), col);
            // A text or memo field stored as text is passed without a copy.
            if (stored == SQLITE_TEXT && (type == FieldType::Text || type == FieldType::Memo)) {
                texts[i] = QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), col)),
                    sqlite3_column_bytes(s.get(), col));
            } else if (stored == SQLITE_NULL && (type == FieldType::Text || type == FieldType::Memo)) {
                // NULL in a text field gives a default view rather than an empty text.
                texts[i] = QByteArrayView();
            } else {
                converted[i] = valueText(columnValue(s.get(), col, type)).toUtf8();
                texts[i] = converted[i];
            }
        }
        // A false answer from visit ends the read early with success.
        if (!visit(texts.data()))
            return true;
    }
    // A step error partway through means the read failed, not that it finished.
    if (rc != SQLITE_DONE)
        return d->failSql(QStringLiteral("读取表失败（表文件可能已损坏）"));
    return true;
}

QSet<QString> RecordTable::fieldTexts(int position) const
{
    QSet<QString> out;
    // A closed table or a position outside 1..field count gives an empty set.
    if (!d->db || position < 1 || position > d->fields.size())
        return out;
    d->refreshIfChanged();
    const bool memo = isMemoFileType(d->fields[position - 1].type);
    // coalesce folds NULL into '', so blanks and nulls give one entry. Memo fields need the memo
    // file joined.
    Statement s(d->db,
        QStringLiteral("SELECT coalesce(%1, '') FROM main.records r%2")
            .arg(d->columnRef(position), memo ? QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid") : QString()));
    // Reserves one slot per record, the most the set can hold.
    out.reserve(d->rids.size());
    while (s.step() == SQLITE_ROW)
        out.insert(s.columnText(0));
    return out;
}

} // namespace records
