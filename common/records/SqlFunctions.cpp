#include "common/records/SqlFunctions.h"

#include "common/DateTime.h"
#include "common/text/Gb18030.h"

#include <QString>
#include <QTime>

#include <unicode/ucnv.h>

// Built into the engine, and a second time into the loadable extension of the benchmarks, where SQLite's
// calls go through the table the loading shell hands over.
#ifdef MATCHDESK_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace records::sqlfunctions {
namespace {

// The GB18030 bytes of a character, left-aligned in 32 bits. GB18030 is prefix-free (no character's
// bytes begin another's), so texts compare as their byte strings do when compared character by character
// by these weights.
quint32 weightOfBytes(const QByteArray& bytes)
{
    quint32 w = 0;
    for (int i = 0; i < 4; ++i)
        w = (w << 8) | (i < bytes.size() ? quint8(bytes[i]) : 0);
    return w;
}

// The GB18030 bytes of `text` into `bytes`, and where the bytes of each of its UTF-16 units start (one more
// for the end); empty when the codec cannot say.
std::vector<int> encodedStarts(const QString& text, QByteArray* bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open("GB18030", &status);
    if (U_FAILURE(status))
        return {};
    const int capacity = UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(cnv));
    bytes->resize(capacity);
    std::vector<int32_t> offsets(capacity);
    char* target = bytes->data();
    const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
    ucnv_fromUnicode(
        cnv, &target, bytes->data() + capacity, &source, source + text.size(), offsets.data(), true, &status);
    ucnv_close(cnv);
    if (U_FAILURE(status))
        return {};
    const int n = int(target - bytes->data());
    bytes->truncate(n);
    std::vector<int> starts;
    starts.reserve(text.size() + 1);
    for (int i = 0; i < n; ++i) {
        if (offsets[i] < 0 || offsets[i] > int(starts.size()))
            return {};
        if (offsets[i] == int(starts.size()))
            starts.push_back(i);
    }
    if (int(starts.size()) != text.size())
        return {};
    starts.push_back(n);
    return starts;
}

// The weights of the whole BMP. Its characters but the surrogates are encoded in one call of the codec (the
// table is made at a program's first sort), each surrogate alone as encode() gives it.
const std::array<quint32, 0x10000>& bmpWeights()
{
    static const std::unique_ptr<std::array<quint32, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<quint32, 0x10000>>();
        const auto isSurrogate = [](char32_t c) { return c >= 0xD800 && c <= 0xDFFF; };
        QString all;
        all.reserve(0x10000 - 0x80);
        for (char32_t c = 0x80; c < 0x10000; ++c)
            if (!isSurrogate(c))
                all.append(QChar(char16_t(c)));
        QByteArray bytes;
        const std::vector<int> starts = encodedStarts(all, &bytes);
        const bool whole = int(starts.size()) == all.size() + 1;
        int k = 0;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c < 0x80) {
                (*t)[c] = quint32(c) << 24;
            } else if (isSurrogate(c) || !whole) {
                (*t)[c] = weightOfBytes(gb18030::encode(QString(QChar(char16_t(c)))));
                k += isSurrogate(c) ? 0 : 1;
            } else {
                (*t)[c] = weightOfBytes(bytes.mid(starts[k], starts[k + 1] - starts[k]));
                ++k;
            }
        }
        return t;
    }();
    return *table;
}

quint32 weight(char32_t c)
{
    if (c < 0x10000)
        return bmpWeights()[c];
    return weightOfBytes(gb18030::encode(QString::fromUcs4(&c, 1)));
}

// The code point at `i` of UTF-8 text, moving `i` past it; a byte that starts no character reads as itself.
char32_t nextCodePoint(QByteArrayView s, qsizetype& i)
{
    const quint8 b = quint8(s[i++]);
    int more = 0;
    char32_t c = b;
    if (b >= 0xF0 && b < 0xF8) {
        more = 3;
        c = b & 0x07;
    } else if (b >= 0xE0) {
        more = b < 0xF0 ? 2 : 0;
        c = more ? b & 0x0F : b;
    } else if (b >= 0xC0) {
        more = 1;
        c = b & 0x1F;
    }
    for (; more > 0 && i < s.size() && (quint8(s[i]) & 0xC0) == 0x80; --more)
        c = (c << 6) | (quint8(s[i++]) & 0x3F);
    return c;
}

int collate(void*, int na, const void* pa, int nb, const void* pb)
{
    return compareGb18030(
        QByteArrayView(static_cast<const char*>(pa), na), QByteArrayView(static_cast<const char*>(pb), nb));
}

void dateTimeFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::optional<double> value
        = storedDateTime(text ? QByteArrayView(text, sqlite3_value_bytes(argv[0])) : QByteArrayView());
    if (value)
        sqlite3_result_double(context, *value);
    else
        sqlite3_result_null(context);
}

// md_gb18030_length(text): the length of a text in GB18030 bytes, as the engine counts it against a text
// field's declared size; NULL for NULL.
void gb18030LengthFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    sqlite3_result_int64(context, gb18030Length(QByteArrayView(text, sqlite3_value_bytes(argv[0]))));
}

bool isDigits(QByteArrayView s, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

int digits(QByteArrayView s, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i)
        n = n * 10 + (s[i] - '0');
    return n;
}

} // namespace

int compareGb18030(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    // Back to the start of the character in which the texts part (the same place in both).
    while (i > 0 && (quint8(a[i]) & 0xC0) == 0x80)
        --i;
    qsizetype ia = i, ib = i;
    while (ia < a.size() && ib < b.size()) {
        const quint32 wa = weight(nextCodePoint(a, ia));
        const quint32 wb = weight(nextCodePoint(b, ib));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return ia < a.size() ? 1 : (ib < b.size() ? -1 : 0);
}

qint64 gb18030Length(QByteArrayView utf8)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        if (quint8(utf8[i]) < 0x80) {
            ++i;
            ++n;
            continue;
        }
        const char32_t c = nextCodePoint(utf8, i);
        if (c >= 0x10000) {
            n += 4;
            continue;
        }
        // The weight holds the character's bytes left-aligned: two bytes leave the low half empty.
        n += (bmpWeights()[c] & 0xFFFF) == 0 ? 2 : 4;
    }
    return n;
}

qsizetype gb18030Prefix(QByteArrayView utf8, qint64 limit, qint64* length)
{
    qint64 n = 0;
    qsizetype i = 0;
    while (i < utf8.size()) {
        qsizetype next = i;
        qint64 bytes = 1;
        if (quint8(utf8[i]) < 0x80) {
            ++next;
        } else {
            const char32_t c = nextCodePoint(utf8, next);
            bytes = c >= 0x10000 || (bmpWeights()[c] & 0xFFFF) != 0 ? 4 : 2;
        }
        if (n + bytes > limit)
            break;
        n += bytes;
        i = next;
    }
    *length = n;
    return i;
}

std::optional<double> storedDateTime(QByteArrayView s)
{
    // The fixed date text form the programs store ("2006-05-03", with or without " 08:30:00") is read
    // here directly, with the same checks toDateTime makes; every other form goes to toDateTime itself.
    const bool dateForm
        = s.size() >= 10 && isDigits(s, 0, 4) && s[4] == '-' && isDigits(s, 5, 2) && s[7] == '-' && isDigits(s, 8, 2);
    if (dateForm && s.size() == 10) {
        const double d = datetime::fromDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
        return std::isnan(d) ? std::nullopt : std::optional<double>(d);
    }
    if (dateForm && s.size() == 19 && s[10] == ' ' && isDigits(s, 11, 2) && s[13] == ':' && isDigits(s, 14, 2)
        && s[16] == ':' && isDigits(s, 17, 2)) {
        const double d = datetime::fromDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
        const QTime time(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2));
        if (std::isnan(d) || !time.isValid())
            return std::nullopt;
        return d + double(time.msecsSinceStartOfDay()) / double(86'400'000);
    }
    return datetime::toDateTime(QString::fromUtf8(s));
}

bool registerAll(sqlite3* db)
{
    return sqlite3_create_collation_v2(db, "gb18030", SQLITE_UTF8, nullptr, collate, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "md_datetime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
               dateTimeFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK
        && sqlite3_create_function_v2(db, "md_gb18030_length", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
               gb18030LengthFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace records::sqlfunctions
