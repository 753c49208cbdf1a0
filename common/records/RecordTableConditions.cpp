/*
 * Turns record conditions into parameterized SQL over the records table, and tracks which text
 * fields hold only texts, so that conditions are compiled only over fields whose stored values are
 * all texts. compile builds the WHERE text with its bound values, then hands every field it read
 * to typesClean. typesClean looks for blob values, remembers the answer in cleanFields or
 * foreignFields, and shares clean results by path for unencrypted tables. loadCleanMarks and
 * writeCleanMarks keep that knowledge in each file's meta table, tied to the file's change
 * counter, so a mark holds only while nothing else has written the file.
 */
#include "common/records/RecordTablePrivate.h"

#include <QDir>

namespace records {

namespace {

// Whether a text can be stored and compared in SQL as it is (a lone surrogate cannot).
bool isWellFormed(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

} // namespace

void bindCondition(sqlite3_stmt* stmt, const CompiledCondition& condition)
{
    // Parameter numbers are 1-based and follow the order of binds, matching the ?N placeholders
    // that compile's bind lambda writes; doubles bind as REAL, everything else as UTF-8 text that
    // SQLite copies, since utf8 dies at the end of each iteration.
    for (int i = 0; i < condition.binds.size(); ++i) {
        const QVariant& v = condition.binds[i];
        if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
}

bool RecordTable::Private::typesClean(const QSet<int>& positions)
{
    // A field once found holding a blob is refused without a query; only positions not yet known
    // either way are checked.
    if (positions.intersects(foreignFields))
        return false;
    QSet<int> unknown = positions - cleanFields;
    if (unknown.isEmpty())
        return true;
    // SQLite keeps a text field's values as texts (the column's affinity); only bytes, written by another
    // program, can stand where a text belongs.
    QStringList mainChecks, memoChecks;
    // Memo-file fields are checked in m.memo and the rest in main.records, each list as one EXISTS
    // query joined by OR; the second query is skipped once the first finds a blob.
    for (int p : unknown)
        (isMemoFileType(fields[p - 1].type) ? memoChecks : mainChecks)
            << QStringLiteral("typeof(%1) = 'blob'").arg(column(p));
    bool clean = true;
    const auto check = [&](const QString& table, const QStringList& checks) {
        if (!clean || checks.isEmpty())
            return;
        Statement s(db,
            QStringLiteral("SELECT EXISTS(SELECT 1 FROM %1 WHERE %2)").arg(table, checks.join(QStringLiteral(" OR "))));
        clean = s.ok() && s.step() == SQLITE_ROW && s.columnInt(0) == 0;
    };
    check(QStringLiteral("main.records"), mainChecks);
    if (withMemo)
        check(QStringLiteral("m.memo"), memoChecks);
    // One query cannot tell which field held the blob, so every unknown position is marked
    // foreign, including any that held none.
    if (!clean) {
        foreignFields += unknown;
        return false;
    }
    cleanFields += unknown;
    // The shared entry is keyed by absolute path and stores the file identities with the clean
    // set.
    if (!encrypted) {
        CheckedTables& checked = checkedTables();
        std::lock_guard guard(checked.lock);
        checked.clean.insert(QDir(path).absolutePath(), { identities(path), cleanFields });
    }
    return true;
}

QSet<int> RecordTable::Private::textFields(bool memo) const
{
    QSet<int> out;
    for (int i = 0; i < fields.size(); ++i)
        if (isTextType(fields[i].type) && isMemoFileType(fields[i].type) == memo)
            out.insert(i + 1);
    return out;
}

void RecordTable::Private::loadCleanMarks()
{
    if (!db || encrypted)
        return;
    // The mark is read, then the file's counter, under one read lock: no writer comes in between.
    const bool own = sqlite3_get_autocommit(db) && exec(db, QStringLiteral("BEGIN"), nullptr);
    for (const bool memo : { false, true }) {
        if (memo && !withMemo)
            break;
        const QString schema = memo ? QStringLiteral("m") : QStringLiteral("main");
        Statement s(
            db, QStringLiteral("SELECT v FROM %1.meta WHERE k = '%2'").arg(schema, QLatin1String(cleanMarkKey)));
        if (s.step() != SQLITE_ROW)
            continue;
        bool ok = false;
        const quint32 mark = s.columnText(0).toUInt(&ok);
        const std::optional<quint32> counter = changeCounter(db, schema);
        // A mark equal to the counter means no write since it was stored, so every text field of
        // that file counts as clean except those already known foreign; a missing or unparsable
        // mark changes nothing.
        if (ok && counter && *counter == mark)
            cleanFields += textFields(memo) - foreignFields;
    }
    if (own)
        exec(db, QStringLiteral("COMMIT"), nullptr);
}

bool RecordTable::Private::writeCleanMarks()
{
    if (encrypted)
        return true;
    bool ok = true;
    const auto mark = [&](const QString& schema, const std::optional<quint32>& counter, bool memo) {
        // A file is marked only when all its text fields are clean and a counter was taken when
        // the write began.
        if (!counter || !cleanFields.contains(textFields(memo)))
            return;
        // The commit adds one to the counter the file had when the transaction began.
        Statement s(db,
            QStringLiteral("INSERT OR REPLACE INTO %1.meta(k, v) VALUES('%2', ?)")
                .arg(schema, QLatin1String(cleanMarkKey)));
        // Example: a counter of 41 at the start stores 42, which the commit then makes true; the
        // quint32 cast wraps 0xFFFFFFFF to 0.
        s.bindText(1, QString::number(quint32(*counter + 1)));
        if (s.step() != SQLITE_DONE && ok) {
            error = sqliteError(db); // read before the statement is finalized
            ok = false;
        }
    };
    mark(QStringLiteral("main"), writeCounter, false);
    // The memo file is marked only when this write touched it.
    if (withMemo && memoWritten)
        mark(QStringLiteral("m"), memoWriteCounter, true);
    return ok;
}

std::optional<CompiledCondition> RecordTable::Private::compile(const RecordCondition& condition)
{
    using Kind = RecordCondition::Kind;
    CompiledCondition out;
    const auto textField = [&](int position, const QString& name) -> int {
        // A positive position wins over the name; an unknown name, an out-of-range position or a
        // non-text field gives 0, which every caller treats as not compilable.
        const int p = position > 0 ? position : [&] {
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].name == name)
                    return i + 1;
            return 0;
        }();
        return p >= 1 && p <= fields.size() && isTextType(fields[p - 1].type) ? p : 0;
    };
    const auto bind = [&](const QVariant& v) {
        out.binds << v;
        // Each call appends one value and returns its 1-based placeholder, so "?2" refers to
        // binds[1].
        return QStringLiteral("?%1").arg(out.binds.size());
    };
    QSet<int> read;
    // Every column read is recorded for the typesClean check, and a memo-file field sets usesMemo
    // so the query must reach the memo table.
    const auto col = [&](int p) {
        out.usesMemo = out.usesMemo || isMemoFileType(fields[p - 1].type);
        read.insert(p);
        return columnRef(p);
    };
    std::function<std::optional<QString>(const RecordCondition&)> sql
        = [&](const RecordCondition& c) -> std::optional<QString> {
        switch (c.kind()) {
        case Kind::None:
            return std::nullopt;
        case Kind::Never:
            return QStringLiteral("0");
        case Kind::Always:
            return QStringLiteral("1");
        case Kind::Equals: {
            const int p = textField(c.position(), c.fieldName());
            if (!p || !isWellFormed(c.text()))
                return std::nullopt;
            // A field never written reads as the empty text.
            if (c.text().isEmpty())
                return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(col(p));
            return QStringLiteral("%1 = %2").arg(col(p), bind(c.text()));
        }
        case Kind::Contains: {
            // An empty needle matches no record rather than every record.
            if (c.text().isEmpty())
                return QStringLiteral("0");
            if (!isWellFormed(c.text()))
                return std::nullopt;
            QStringList any;
            const QString needle = bind(c.text());
            // All positions share one bound needle; any non-text position makes the whole
            // condition uncompilable.
            for (int position : c.positions()) {
                const int p = textField(position, QString());
                if (!p)
                    return std::nullopt;
                any << QStringLiteral("instr(%1, %2) > 0").arg(col(p), needle);
            }
            return QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        case Kind::DateBetween: {
            const int p = textField(c.position(), c.fieldName());
            if (!p)
                return std::nullopt;
            // BETWEEN includes both ends, and md_datetime converts the stored text before the
            // comparison.
            return QStringLiteral("md_datetime(%1) BETWEEN %2 AND %3")
                .arg(col(p), bind(QVariant(c.low())), bind(QVariant(c.high())));
        }
        case Kind::All:
        case Kind::Any: {
            QStringList parts;
            for (const RecordCondition& part : c.parts()) {
                // Nested conditions recurse through the same std::function; one part that cannot
                // compile makes the whole All or Any fail.
                const std::optional<QString> s = sql(part);
                if (!s)
                    return std::nullopt;
                parts << *s;
            }
            return QLatin1Char('(')
                + parts.join(c.kind() == Kind::All ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                + QLatin1Char(')');
        }
        }
        return std::nullopt;
    };
    const std::optional<QString> where = sql(condition);
    // A None condition, or one reading a field that holds blobs, yields no compiled condition.
    if (!where || !typesClean(read))
        return std::nullopt;
    out.sql = *where;
    return out;
}

} // namespace records
