/*
 * Reads field values of the record at pos. They come either from the row of a running scan or
 * judgement, or from a one-record query whose result is cached by rid. selectColumns builds the
 * SELECT that loadCurrent and the scan share, and records in a position-to-column map where each
 * field landed. read takes a scan's column when there is one. When the column is absent, read adds
 * the field to scanWanted so the next scan statement carries it. TextCache lets repeated texts in
 * a column share one decoded QString, checkValue vets a value before it is written, and ReadLock
 * wraps reads in a transaction when none is open.
 */
#include "common/records/RecordTablePrivate.h"

#include "common/text/Gb18030.h"

#include <cstring>
#include <numeric>

namespace records {

QString RecordTable::Private::columnRef(int position) const
{
    // Positions are 1-based: memo-file fields come from the joined memo table aliased mm, all
    // others from records aliased r.
    return (isMemoFileType(fields[position - 1].type) ? QStringLiteral("mm.") : QStringLiteral("r."))
        + column(position);
}

// Columns 0 and 1 are always rid and del, so fields start at column 2: positions {3,1} give
// columnOf[2] = 2 and columnOf[0] = 3, and every other entry is -1.
QString RecordTable::Private::selectColumns(const QVector<int>& positions, QVector<int>* columnOf) const
{
    QStringList cols { QStringLiteral("r.rid"), QStringLiteral("r.del") };
    columnOf->fill(-1, fields.size());
    bool memo = false;
    for (int p : positions) {
        (*columnOf)[p - 1] = int(cols.size());
        cols << columnRef(p);
        memo = memo || isMemoFileType(fields[p - 1].type);
    }
    QString from = QStringLiteral(" FROM main.records r");
    // The join is added only when a memo field is selected; LEFT keeps records that have no memo
    // row, whose memo columns read as NULL.
    if (memo)
        from += QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid");
    return QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + from;
}

// Selects every field of the rid at pos and caches the values with the del flag after them, in
// slot fields.size(); the cache is reused while the rid is unchanged.
bool RecordTable::Private::loadCurrent() const
{
    if (pos < 1 || pos > rids.size())
        return false;
    const qint64 rid = rids[pos - 1];
    if (cachedValid && cachedRid == rid)
        return true;
    QVector<int> all(fields.size());
    std::iota(all.begin(), all.end(), 1);
    QVector<int> columnOf;
    Statement s(db, selectColumns(all, &columnOf) + QStringLiteral(" WHERE r.rid = ?"));
    s.bindInt64(1, rid);
    if (s.step() != SQLITE_ROW) {
        const_cast<Private*>(this)->error = QStringLiteral("读取记录失败：") + sqliteError(db);
        return false;
    }
    cached.resize(fields.size() + 1);
    for (int i = 0; i < fields.size(); ++i)
        cached[i] = columnValue(s.get(), columnOf[i], fields[i].type);
    // Column 1 is r.del, kept as a logical after the last field.
    cached[fields.size()] = Value::logical(s.columnInt(1) != 0);
    cachedRid = rid;
    cachedValid = true;
    return true;
}

Value RecordTable::Private::read(int position) const
{
    if (position < 1 || position > fields.size())
        return {};
    // A judgement exposes its row through scanArgs and a plain scan through scanStmt; either is
    // used only while pos still points at the row being scanned.
    if ((judging ? scanArgs != nullptr : scanStmt != nullptr) && pos >= 1 && pos <= rids.size()
        && rids[pos - 1] == scanRid) {
        const int col = scanColumn[position - 1];
        if (col >= 0)
            return scanValue(col, fields[position - 1].type);
        // Read alone this once; the scan carries it from the next record on.
        scanWanted.insert(position);
        // scanMissed makes the scan or judgement restart with a statement that also carries this
        // field.
        scanMissed = true;
    }
    if (!loadCurrent())
        return {};
    return cached[position - 1];
}

namespace {

// Eight bytes of a text as one number: two texts of the same length up to eight bytes are equal when
// their numbers are.
quint64 prefixOf(const char* bytes, size_t n)
{
    quint64 prefix = 0;
    if (n >= sizeof prefix) {
        memcpy(&prefix, bytes, sizeof prefix);
    } else if (n >= 4) {
        // The first four bytes and the last four cover a text of four to eight bytes.
        quint32 head = 0, tail = 0;
        memcpy(&head, bytes, sizeof head);
        memcpy(&tail, bytes + n - sizeof tail, sizeof tail);
        // For lengths 4 to 8 the halves overlap: with n = 6 the head is bytes 0–3 and the tail
        // bytes 2–5.
        prefix = quint64(head) | quint64(tail) << 32;
    } else {
        for (size_t i = 0; i < n; ++i)
            prefix |= quint64(quint8(bytes[i])) << (8 * i);
    }
    return prefix;
}

} // namespace

// Returns a reference into entries that stays valid only until that slot is reused. Once 256
// lookups have been counted and hits fall below a quarter (for example 70 of 300, since 280 <
// 300), lookups stop counting and the cache is never searched again.
const QString& RecordTable::Private::TextCache::text(const char* bytes, size_t n)
{
    // After a few hundred texts, a column whose texts seldom repeat is no longer looked up.
    const bool looked = lookups < 256 || hits * 4 >= lookups;
    const quint64 prefix = prefixOf(bytes, n);
    const auto matches = [&](const Entry& e) {
        // For texts up to eight bytes, equal size and prefix are enough; longer ones also compare
        // every byte.
        return e.size == n && e.prefix == prefix && (n <= sizeof prefix || memcmp(e.bytes.data(), bytes, n) == 0);
    };
    if (looked && used > 0) {
        ++lookups;
        // The text found last first: runs of the same text are common.
        if (matches(entries[last])) {
            ++hits;
            return entries[last].text;
        }
        for (int i = 0; i < used; ++i) {
            if (i != last && matches(entries[i])) {
                ++hits;
                last = i;
                return entries[i].text;
            }
        }
    }
    // Free slots are filled first; after that slots are overwritten in turn, with next advancing
    // modulo capacity.
    const int i = used < capacity ? used++ : std::exchange(next, (next + 1) % capacity);
    Entry& e = entries[i];
    e.size = n;
    e.prefix = prefix;
    e.bytes.assign(bytes, n);
    e.text = QString::fromUtf8(bytes, qsizetype(n));
    last = i;
    return e.text;
}

Value RecordTable::Private::scanValue(int col, FieldType type) const
{
    const char* p = nullptr;
    size_t n = 0;
    if (scanArgs) {
        sqlite3_value* v = scanArgs[col];
        // Non-text values and columns past scanTexts, which is sized to the statement's column
        // count, skip the cache.
        if (sqlite3_value_type(v) != SQLITE_TEXT || col >= int(scanTexts.size()))
            return sqlValue(v, type);
        p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        n = size_t(sqlite3_value_bytes(v));
    } else {
        if (sqlite3_column_type(scanStmt, col) != SQLITE_TEXT || col >= int(scanTexts.size()))
            return columnValue(scanStmt, col, type);
        p = reinterpret_cast<const char*>(sqlite3_column_text(scanStmt, col));
        n = size_t(sqlite3_column_bytes(scanStmt, col));
    }
    const QString& text = scanTexts[col].text(p, n);
    return type == FieldType::Memo ? Value::memo(text) : Value(text);
}

// Returns an empty string when the value may be written to the field, otherwise the message to
// show.
QString RecordTable::Private::checkValue(int position, const Value& v) const
{
    const FieldDefinition& f = fields[position - 1];
    if (!accepts(f.type, v))
        return QStringLiteral("字段“%1”是%2字段，不能写入%3值")
            .arg(f.name, fieldTypeName(f.type), fieldTypeName(v.type()));
    if (f.type == FieldType::Text && f.size > 0 && v.isText()) {
        const QString text = v.text();
        // A character takes four GB18030 bytes at most: a text of a quarter of the size fits unmeasured.
        const int len = text.size() * 4 <= f.size ? 0 : gb18030::byteLength(text);
        if (len > f.size)
            return QStringLiteral("字段“%1”的内容超过了它的长度（%2 字节，最多 %3 字节）")
                .arg(f.name)
                .arg(len)
                .arg(f.size);
    }
    return {};
}

RecordTable::Private::ReadLock::ReadLock(Private* d)
    : m_d(d)
{
    // The lock starts a transaction only when the connection is in autocommit, the table is not in
    // its own transaction and is not encrypted. A failed BEGIN leaves m_own false, so no COMMIT
    // follows.
    m_own = !d->inTransaction && !d->encrypted && sqlite3_get_autocommit(d->db);
    if (m_own)
        m_own = exec(d->db, QStringLiteral("BEGIN"), nullptr);
}

RecordTable::Private::ReadLock::~ReadLock()
{
    if (m_own)
        exec(m_d->db, QStringLiteral("COMMIT"), nullptr);
}

} // namespace records
