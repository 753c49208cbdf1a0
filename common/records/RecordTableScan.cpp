/*
 * Runs a filter over the table's records in rid order, in one of two ways. scan steps a SELECT and
 * calls the filter for each row. runJudging is used when the condition cannot be compiled to SQL:
 * it has SQLite call md_judge on each row inside a count query. Both hand over only the fields in
 * scanWanted. When the filter reads another one, the statement is rebuilt from the last rid with
 * the wider column list. ScanSuspension saves and clears the scan state around a nested scan.
 * LiveJudgement first learns matches in a learning pass, then supplies an SQL condition that calls
 * md_judge inside the caller's own statements.
 */
#include "common/records/RecordTablePrivate.h"

#include <algorithm>
#include <limits>

namespace records {

// Moves all scan state out of d, leaving it with no active scan or judgement; scanColumn is
// copied, the rest taken.
RecordTable::Private::ScanSuspension::ScanSuspension(Private* d)
    : m_d(d)
    , m_judging(std::exchange(d->judging, nullptr))
    , m_args(std::exchange(d->scanArgs, nullptr))
    , m_stmt(std::exchange(d->scanStmt, nullptr))
    , m_rid(std::exchange(d->scanRid, -1))
    , m_missed(std::exchange(d->scanMissed, false))
    , m_column(d->scanColumn)
    , m_texts(std::move(d->scanTexts))
{
    d->scanTexts.clear();
}

RecordTable::Private::ScanSuspension::~ScanSuspension()
{
    m_d->judging = m_judging;
    m_d->scanArgs = m_args;
    m_d->scanStmt = m_stmt;
    m_d->scanRid = m_rid;
    m_d->scanMissed = m_missed;
    m_d->scanColumn = m_column;
    m_d->scanTexts = std::move(m_texts);
}

// fromPos is the 1-based first record and visit returns false to stop. With an empty or compiled
// filter the SQL alone selects rows and the filter is never called.
bool RecordTable::Private::scan(
    const RecordTable& table, const RecordFilter& filter, int fromPos, const std::function<bool()>& visit)
{
    ScanSuspension suspended(this);
    const std::optional<CompiledCondition> compiled = filter.isEmpty()
        ? std::optional<CompiledCondition>(CompiledCondition { QStringLiteral("1"), {}, false })
        : compile(filter.condition());
    // A search over several text fields whose routine still decides: only records where one of them
    // holds the text reach it.
    std::optional<CompiledCondition> hint;
    if (!compiled && !filter.containsText().isEmpty())
        hint = compile(RecordCondition::anyFieldContains(filter.containsPositions(), filter.containsText()));
    const CompiledCondition* where = compiled ? &*compiled : (hint ? &*hint : nullptr);

    ReadLock lock(this);
    // Subtracting one from the starting rid lets "rid > after" include that record; otherwise
    // every rid qualifies.
    qint64 after = fromPos > 1 && fromPos <= rids.size() ? rids[fromPos - 1] - 1 : std::numeric_limits<qint64>::min();
    int index = 0;
    bool ok = true;
    bool more = true;
    while (more) {
        QVector<int> positions(scanWanted.begin(), scanWanted.end());
        std::sort(positions.begin(), positions.end());
        QString sql = selectColumns(positions, &scanColumn);
        if (where && where->usesMemo && !sql.contains(QStringLiteral(" LEFT JOIN ")))
            sql += QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid");
        // The rid bound takes the parameter number after the condition's own binds: two binds make
        // it ?3.
        sql += QStringLiteral(" WHERE r.rid > ?%1").arg(where ? where->binds.size() + 1 : 1);
        if (where)
            sql += QStringLiteral(" AND ") + where->sql;
        sql += QStringLiteral(" ORDER BY r.rid");
        Statement s(db, sql);
        if (!s.ok())
            return failSql(QStringLiteral("读取表失败"));
        if (where)
            bindCondition(s.get(), *where);
        s.bindInt64(where ? int(where->binds.size()) + 1 : 1, after);
        scanStmt = s.get();
        // Each statement gets fresh text caches, since its column layout may differ from the last
        // one's.
        scanTexts.assign(size_t(sqlite3_column_count(scanStmt)), {});
        scanMissed = false;
        more = false;
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            scanRid = s.columnInt64(0);
            after = scanRid;
            // Records come in rid order, so the position only moves forward.
            while (index < rids.size() && rids[index] < scanRid)
                ++index;
            if (index >= rids.size() || rids[index] != scanRid)
                continue; // added by another program since the table was read
            pos = index + 1;
            // A hint only narrows the rows, so without a compiled condition the filter still
            // decides.
            const bool taken = compiled || filter(table);
            if (taken && !visit())
                break;
            // after already holds this rid, so the next statement starts at the following record
            // and this one is not visited twice.
            if (scanMissed) {
                more = true; // go on with a statement that carries the fields just read
                break;
            }
        }
        scanStmt = nullptr;
        scanTexts.clear();
        scanRid = -1;
        // Breaking out of the loop leaves rc at SQLITE_ROW, which counts as success.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            ok = failSql(QStringLiteral("读取表失败（表文件可能已损坏）"));
    }
    return ok;
}

bool RecordTable::Private::collectMatches(const RecordTable& table, const RecordFilter& filter, QVector<qint64>* hits)
{
    // judge returns nullopt when the filter must be run by scan instead.
    if (const std::optional<bool> judged = judge(table, filter, hits, nullptr))
        return *judged;
    const int saved = pos;
    const bool ok = scan(table, filter, 1, [&] {
        *hits << rids[pos - 1];
        return true;
    });
    pos = saved;
    return ok;
}

namespace {

// md_judge(rid, field...): judges the record with the routine of the table's judgement (see Judging).
void judgeRecord(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* d = static_cast<RecordTable::Private*>(sqlite3_user_data(context));
    RecordTable::Private::Judging* j = d->judging;
    if (!j || argc < 1) {
        sqlite3_result_error(context, "md_judge is called outside a judgement", -1);
        return;
    }
    const qint64 rid = sqlite3_value_int64(argv[0]);
    // In live use, rids up to the learnt bound are answered from the sorted hits of the learning
    // pass.
    if (j->live && rid <= j->learned) {
        sqlite3_result_int(context, std::binary_search(j->hits->cbegin(), j->hits->cend(), rid) ? 1 : 0);
        return;
    }
    // Records come in id order: the position moves forward.
    const RecordIds& rids = d->rids;
    const int size = int(rids.size());
    // If the caller's statement jumps back, lowerBound repositions; otherwise the index only walks
    // forward.
    if (j->index < size && rids[j->index] > rid)
        j->index = rids.lowerBound(rid);
    while (j->index < size && rids[j->index] < rid)
        ++j->index;
    if (j->index >= size || rids[j->index] != rid) {
        sqlite3_result_int(context, 0); // added by another program since the table was read
        return;
    }
    d->pos = j->index + 1;
    d->scanRid = rid;
    // While the filter runs, read takes fields from argv through scanColumn.
    d->scanArgs = argv;
    const bool taken = (*j->filter)(*j->table);
    d->scanArgs = nullptr;
    sqlite3_result_int(context, taken ? 1 : 0);
    if (j->live)
        return; // a field read alone goes on being read alone: the caller's statement cannot start again
    j->after = rid;
    if (taken) {
        if (j->hits)
            *j->hits << rid;
        else
            ++*j->count;
    }
    // These errors end the statement at once. runJudging restarts after j->after when fields were
    // missed. A learning pass stops after the first record judged without missing fields.
    if (d->scanMissed) {
        // The routine read a field the statement does not hand over: the judgement goes on with one that does.
        sqlite3_result_error(context, "md_judge needs more fields", -1);
    } else if (j->learning) {
        j->stopped = true;
        sqlite3_result_error(context, "md_judge has learnt the fields", -1);
    }
}

} // namespace

void RecordTable::Private::registerJudging()
{
    // DIRECTONLY keeps md_judge out of triggers and views; the user data is this Private, read
    // back in judgeRecord.
    sqlite3_create_function_v2(
        db, "md_judge", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this, judgeRecord, nullptr, nullptr, nullptr);
}

bool RecordTable::Private::judgedInSql(const RecordFilter& filter)
{
    // SQL judgement is used only for a non-empty filter that does not compile, on an unencrypted
    // table, with no judgement or scan already running.
    return !filter.isEmpty() && !judging && !scanStmt && !encrypted && !compile(filter.condition());
}

QString RecordTable::Private::judgeArguments(bool* memo)
{
    QVector<int> positions(scanWanted.begin(), scanWanted.end());
    std::sort(positions.begin(), positions.end());
    QStringList args { QStringLiteral("r.rid") };
    scanColumn.fill(-1, fields.size());
    for (int p : positions) {
        // Argument 0 is r.rid, so wanted fields {2,5} give scanColumn[1] = 1 and scanColumn[4] =
        // 2, matching argv in judgeRecord.
        scanColumn[p - 1] = int(args.size());
        args << columnRef(p);
        *memo = *memo || isMemoFileType(fields[p - 1].type);
    }
    scanTexts.assign(size_t(args.size()), {});
    return args.join(QLatin1Char(','));
}

bool RecordTable::Private::runJudging(Judging& j)
{
    // A search over several text fields whose routine still decides: only records where one of them holds
    // the text reach it.
    std::optional<CompiledCondition> hint;
    if (!j.filter->containsText().isEmpty())
        hint = compile(RecordCondition::anyFieldContains(j.filter->containsPositions(), j.filter->containsText()));
    judging = &j;
    bool ok = true;
    // Repeats while a record asked for more fields, ending on an error or when a learning pass has
    // stopped.
    for (bool more = true; more && ok && !j.stopped;) {
        more = false;
        bool memo = hint && hint->usesMemo;
        const QString args = judgeArguments(&memo);
        const int afterIndex = hint ? int(hint->binds.size()) + 1 : 1;
        QString sql = QStringLiteral("SELECT count(*) FROM main.records r");
        if (memo)
            sql += QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid");
        sql += QStringLiteral(" WHERE r.rid > ?%1").arg(afterIndex);
        if (hint)
            sql += QStringLiteral(" AND ") + hint->sql;
        // count(*) only drives md_judge over every qualifying row; the count is not used.
        sql += QStringLiteral(" AND md_judge(%1)").arg(args);
        Statement s(db, sql);
        if (!s.ok()) {
            ok = failSql(QStringLiteral("读取表失败"));
            break;
        }
        if (hint)
            bindCondition(s.get(), *hint);
        s.bindInt64(afterIndex, j.after);
        scanStmt = s.get();
        scanMissed = false;
        const int rc = s.step();
        if (scanMissed)
            more = true; // the record that asked for more was judged; the next statement goes on after it
        else if (rc != SQLITE_ROW && !j.stopped)
            ok = failSql(QStringLiteral("读取表失败（表文件可能已损坏）"));
        scanStmt = nullptr;
        scanRid = -1;
    }
    scanTexts.clear();
    judging = nullptr;
    return ok;
}

std::optional<bool> RecordTable::Private::judge(
    const RecordTable& table, const RecordFilter& filter, QVector<qint64>* hits, int* count)
{
    if (!judgedInSql(filter))
        return std::nullopt;
    ReadLock lock(this);
    Judging j;
    j.table = &table;
    j.filter = &filter;
    j.hits = hits;
    j.count = count;
    const int saved = pos;
    const bool ok = runJudging(j);
    pos = saved;
    if (hits && !std::is_sorted(hits->begin(), hits->end()))
        std::sort(hits->begin(), hits->end());
    return ok;
}

RecordTable::Private::LiveJudgement::LiveJudgement(Private* d, const RecordTable& table, const RecordFilter& filter)
    : m_d(d)
{
    // m_ok stays false when SQL judgement does not apply or learning fails, and the destructor
    // then changes nothing.
    if (!d->judgedInSql(filter))
        return;
    m_judging.table = &table;
    m_judging.filter = &filter;
    m_judging.hits = &m_learnt;
    m_judging.learning = true;
    m_saved = d->pos;
    {
        ReadLock lock(d);
        if (!d->runJudging(m_judging)) {
            m_failed = true;
            d->pos = m_saved;
            return;
        }
    }
    m_judging.learning = false;
    m_judging.live = true;
    // Everything was judged while learning when the judgement did not stop early.
    m_judging.learned = m_judging.stopped ? m_judging.after : std::numeric_limits<qint64>::max();
    std::sort(m_learnt.begin(), m_learnt.end());
    // The records the search's text rules out never reach the routine, as while learning.
    if (!filter.containsText().isEmpty())
        if (const std::optional<CompiledCondition> hint
            = d->compile(RecordCondition::anyFieldContains(filter.containsPositions(), filter.containsText())))
            m_condition = *hint;
    bool memo = m_condition.usesMemo;
    const QString judged = QStringLiteral("md_judge(%1)").arg(d->judgeArguments(&memo));
    // The result is the hint's SQL, when there is one, ANDed with the md_judge call, ready for the
    // caller to embed.
    m_condition.sql = m_condition.sql.isEmpty() ? judged : m_condition.sql + QStringLiteral(" AND ") + judged;
    m_condition.usesMemo = memo;
    // judging stays set until the destructor, so md_judge answers the caller's statements.
    d->judging = &m_judging;
    m_ok = true;
}

RecordTable::Private::LiveJudgement::~LiveJudgement()
{
    if (!m_ok)
        return;
    m_d->judging = nullptr;
    m_d->scanStmt = nullptr;
    m_d->scanTexts.clear();
    m_d->scanRid = -1;
    m_d->pos = m_saved;
}

} // namespace records
