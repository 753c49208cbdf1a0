/*
 * Applies a caller's text rewrite to every Text and Memo field of every record in one transaction.
 * It registers a temporary SQL function, md_rewrite, that the UPDATE statements call once per
 * field per row. TextRewriteRun carries the rewrite, the field definitions, the progress callback
 * and the counts, and the function reaches them through its user data. A rewrite that would exceed
 * a Text field's GB18030 byte size keeps the old value and is counted as too long.
 */
#include "common/records/RecordTable.h"

#include "common/records/RecordTablePrivate.h"
#include "common/text/Gb18030.h"

#include <sqlite3.h>

namespace records {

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

// arguments[0] is the 1-based field position and arguments[1] the stored value; the result becomes
// the new value.
void rewriteTextFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* run = static_cast<TextRewriteRun*>(sqlite3_user_data(context));
    sqlite3_value* value = arguments[1];
    // visited counts one call per field per row, matching total, and progress is reported every
    // 4096 calls.
    if (++run->visited % 4096 == 0 && *run->progress)
        (*run->progress)(run->visited, run->total);
    // Blanks stay blank; a value that is no text (another program's) is no text to rewrite.
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    const auto* utf16 = static_cast<const char16_t*>(sqlite3_value_text16(value));
    // sqlite3_value_bytes16 counts bytes, so halving it gives the number of UTF-16 units.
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
    // SQLITE_TRANSIENT makes SQLite copy the text, since rewritten is destroyed on return.
    sqlite3_result_text16(context, rewritten.utf16(), int(rewritten.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

bool RecordTable::rewriteTexts(
    const TextRewrite& rewrite, RewriteCounts* counts, const std::function<void(qint64 done, qint64 total)>& progress)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    // Refreshing first keeps rids in step with the file, so the progress total uses the current
    // record count.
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
        // With 1,000 records, 2 text fields, 10 memo rows and 1 memo field, the total is 1000 × 2
        // + 10 × 1 = 2010 calls.
        run.total = qint64(d->rids.size()) * mainSet.size() + memoCount * memoSet.size();
    }
    // run lives on this stack frame, so every path after registration removes the function again
    // before returning.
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
    // The function is removed before rollback or commit, so no later statement can call it with a
    // dangling run.
    dropFunction();
    if (!ok)
        return d->rollback(QStringLiteral("改写表失败：") + err);
    if (!d->commit())
        return false;
    // Ends with a final report of total of total, since calls are reported only every 4096.
    if (progress)
        progress(run.total, run.total);
    if (counts)
        *counts = run.counts;
    return true;
}

} // namespace records
