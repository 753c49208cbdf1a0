/*
 * Turns one record's values into a row of the record file and, optionally, a row of the memo file,
 * through two INSERT statements prepared once per inserter. insert sorts each field into blank,
 * held QString text or other value, converts all texts into one UTF-8 buffer, then bindAndStep
 * binds and runs the main statement before the memo one. Bindings persist from one record to the
 * next: a blank field is rebound to NULL only after it held a value. Texts are bound SQLITE_STATIC
 * into the buffer, so the statements drop their bindings before the buffer is ever resized.
 */
#include "common/records/RecordInserter.h"

#include "common/records/TableStorage.h"

#include <QStringList>

namespace records::storage {

// Encodes one UTF-16 unit at a time. A high surrogate followed by a low one becomes one four-byte
// sequence: U+1F600 (D83D DE00) gives F0 9F 98 80. A pair takes 4 bytes for 2 units, so 3 bytes
// per unit is the worst case.
qsizetype writeUtf8(char* out, QStringView text)
{
    auto* p = reinterpret_cast<unsigned char*>(out);
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            *p++ = uchar(c);
        } else if (c < 0x800) {
            *p++ = uchar(0xC0 | (c >> 6));
            *p++ = uchar(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *p++ = uchar(0xE0 | (c >> 12));
            *p++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *p++ = uchar(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            // The pre-increment consumes the low surrogate, so the loop's own ++i moves past the
            // whole pair.
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            *p++ = uchar(0xF0 | (u >> 18));
            *p++ = uchar(0x80 | ((u >> 12) & 0x3F));
            *p++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *p++ = uchar(0x80 | (u & 0x3F));
        } else {
            *p++ = '?';
        }
    }
    return qsizetype(p - reinterpret_cast<unsigned char*>(out));
}

namespace {

// The text a text value holds, without copying it; nullptr for other values and for a text value made from
// something else than a QString (read through Value::text then).
inline const QString* heldText(const Value& v)
{
    if (!v.isText() || v.data().typeId() != QMetaType::QString)
        return nullptr;
    // The pointer is only as good as the Value it came from: `values` must outlive the insert that
    // keeps it in Prepared::text.
    return static_cast<const QString*>(v.data().constData());
}

} // namespace

// m_prepared gets one slot per field before any statement is prepared. m_memo stays null without
// withMemo, which is how writesMemo and insert tell that there is no memo statement.
RecordInserter::RecordInserter(sqlite3* db, const FieldDefinitions& fields, bool withMemo)
    : m_prepared(fields.size())
{
    m_main = preparePart(db, fields, false);
    if (withMemo)
        m_memo = preparePart(db, fields, true);
}

RecordInserter::~RecordInserter()
{
    // A part whose prepare failed holds a null statement, and sqlite3_finalize treats a null
    // statement as a no-op.
    for (Part* part : { m_main.get(), m_memo.get() })
        if (part)
            sqlite3_finalize(part->statement);
}

bool RecordInserter::ok() const
{
    // m_main exists for every inserter. The result is true only when each statement the inserter
    // needs was compiled.
    return m_main->statement && (!m_memo || m_memo->statement);
}

std::unique_ptr<RecordInserter::Part> RecordInserter::preparePart(
    sqlite3* db, const FieldDefinitions& fields, bool memo)
{
    auto part = std::make_unique<Part>();
    // The record file leads with the parameters rid and del, and the memo file only with rid.
    // firstField is therefore 3 for main and 2 for memo, and forgetBindings relies on that 3.
    QStringList columns { QStringLiteral("rid") };
    if (!memo)
        columns << QStringLiteral("del");
    part->firstField = int(columns.size()) + 1;
    for (int i = 0; i < fields.size(); ++i)
        if (isMemoFileType(fields[i].type) == memo) {
            columns << column(i + 1);
            part->fields.push_back(i);
        }
    // The placeholders are one "?" plus one ",?" for every further column. With rid, del and two
    // fields that gives four parameters for four columns.
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(?%3)")
                            .arg(memo ? QStringLiteral("m.memo") : QStringLiteral("main.records"),
                                columns.join(QLatin1Char(',')), QStringLiteral(",?").repeated(columns.size() - 1));
    const QByteArray utf8 = sql.toUtf8();
    // The return code goes unchecked: a failed prepare leaves the statement null, which ok()
    // reports.
    sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &part->statement, nullptr);
    forgetBindings(part.get());
    return part;
}

void RecordInserter::forgetBindings(Part* part)
{
    if (!part || !part->statement)
        return;
    sqlite3_clear_bindings(part->statement);
    // After sqlite3_clear_bindings every parameter is NULL, so every field is marked blank.
    part->blank.assign(part->fields.size(), true);
    if (part->firstField == 3) // a record is added as not deleted
        sqlite3_bind_int(part->statement, 2, 0);
}

bool RecordInserter::bindAndStep(Part& part, qint64 rid, const QList<Value>& values)
{
    sqlite3_stmt* st = part.statement;
    // The rid is bound anew for each record, since it changes every time.
    sqlite3_bind_int64(st, 1, rid);
    for (size_t k = 0; k < part.fields.size(); ++k) {
        const int field = part.fields[k];
        const int index = part.firstField + int(k);
        const Prepared& value = m_prepared[field];
        switch (value.kind) {
        case Prepared::Blank:
            // Skipping a field that is already NULL keeps unchanged blanks from being rebound for
            // each record.
            if (!part.blank[k]) {
                sqlite3_bind_null(st, index);
                part.blank[k] = true;
            }
            break;
        case Prepared::Utf8:
            // Never a null pointer, so an empty text stays an empty text.
            sqlite3_bind_text(st, index, m_utf8.data() + value.offset, int(value.length), SQLITE_STATIC);
            part.blank[k] = false;
            break;
        case Prepared::Other:
            // Other is only chosen for fields inside `values`, so this index is in range.
            bindValue(st, index, values[field]);
            part.blank[k] = false;
            break;
        }
    }
    const bool done = sqlite3_step(st) == SQLITE_DONE;
    // sqlite3_reset keeps the bindings, and the next record relies on them. The step's result is
    // taken before the reset.
    sqlite3_reset(st);
    return done;
}

bool RecordInserter::insert(qint64 rid, const QList<Value>& values)
{
    // Room for the record's texts in UTF-8 (three bytes at most per UTF-16 unit). The statements point into
    // the buffer: before it moves they let go of it.
    qsizetype room = 0;
    for (size_t i = 0; i < m_prepared.size(); ++i) {
        Prepared& prepared = m_prepared[i];
        // Fields beyond `values` count as blank.
        const Value* v = qsizetype(i) < values.size() ? &values[qsizetype(i)] : nullptr;
        // Clearing the pointer keeps the previous record's text from lingering in a field that is
        // not text this time.
        prepared.text = nullptr;
        if (!v || v->isNull()) {
            prepared.kind = Prepared::Blank;
        } else if ((prepared.text = heldText(*v))) {
            prepared.kind = Prepared::Utf8;
            // Example: a 10-unit text reserves 30 bytes.
            room += prepared.text->size() * 3;
        } else {
            prepared.kind = Prepared::Other;
        }
    }
    // The buffer never shrinks. When it grows it at least doubles: 100 bytes with a room of 150
    // becomes 200. The bindings are dropped first because resize can move the data the statements
    // point at.
    if (room > qsizetype(m_utf8.size())) {
        forgetBindings(m_main.get());
        forgetBindings(m_memo.get());
        m_utf8.resize(size_t(std::max(room, qsizetype(m_utf8.size()) * 2)));
    }
    qsizetype used = 0;
    // Texts are laid out back to back in field order. Each offset is where the previous text
    // ended.
    for (Prepared& prepared : m_prepared)
        if (prepared.kind == Prepared::Utf8) {
            prepared.offset = used;
            prepared.length = writeUtf8(m_utf8.data() + used, *prepared.text);
            used += prepared.length;
        }
    // When the main row fails, the memo row is never tried.
    if (!bindAndStep(*m_main, rid, values))
        return false;
    return !m_memo || bindAndStep(*m_memo, rid, values);
}

} // namespace records::storage
