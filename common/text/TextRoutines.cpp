/*
 * Measures, cuts and searches text by GB18030 byte counts, and converts between numbers and text.
 * leftText and rightText walk the text one character at a time, ask gb18030 for each character's
 * byte length, and step over a surrogate pair as a single character, so a cut never splits one.
 */
#include "common/text/TextRoutines.h"

#include "common/text/Gb18030.h"

#include <QRegularExpression>

#include <cmath>

namespace text {
namespace {

// True when places i and i+1 hold a high then a low surrogate, which together make one character
// outside the BMP; false at the last place.
bool isPairAt(const QString& text, qsizetype i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

} // namespace

int textLength(const QString& text)
{
    return gb18030::byteLength(text);
}

QString leftText(const QString& text, int bytes)
{
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const int len = gb18030::charByteLength(text, int(i));
        // Stops at the first character that would go over the limit; with bytes at 0 or less
        // nothing fits and the result is empty.
        if (used + len > bytes)
            break;
        used += len;
        i += isPairAt(text, i) ? 2 : 1;
    }
    return text.left(i);
}

QString rightText(const QString& text, int bytes)
{
    int used = 0;
    qsizetype start = text.size();
    while (start > 0) {
        qsizetype i = start - 1;
        // When the last place is the low half of a pair, this steps back to its high half, so the
        // pair is measured and kept as one.
        if (i > 0 && isPairAt(text, i - 1))
            --i;
        const int len = gb18030::charByteLength(text, int(i));
        if (used + len > bytes)
            break;
        used += len;
        start = i;
    }
    return text.mid(start);
}

QString removeAllSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QChar(0x3000))
            out.append(c);
    }
    return out;
}

int findText(const QString& haystack, const QString& needle, int from, bool ignoreCase)
{
    // A start before 1 or an empty needle finds nothing.
    if (from < 1 || needle.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // indexOf takes a 0-based start, so from = 1 searches from the first place.
    qsizetype at = haystack.indexOf(needle, from - 1, cs);
    // A match never starts inside a character that takes two places of the text.
    while (at > 0 && isPairAt(haystack, at - 1))
        at = haystack.indexOf(needle, at + 1, cs);
    // Turns the 0-based index back into a 1-based position; a miss stays 0.
    return at < 0 ? 0 : int(at + 1);
}

double toNumber(const QString& text)
{
    // [0-9] rather than \d: \d would also take digits of other scripts.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    // Text that fails the pattern, such as "1,5" or "abc", gives 0.
    if (!number.match(t).hasMatch())
        return 0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A match too large for a double, such as 1e999, fails on ok or isfinite and also gives 0.
    return ok && std::isfinite(value) ? value : 0;
}

QString toText(double number)
{
    if (!std::isfinite(number))
        return {};
    if (number == 0)
        return QStringLiteral("0"); // never "-0"
    // Whole numbers below 1e15 print without an exponent: 3.0 gives "3", while 1e20 falls through
    // to the 'g' form "1e+20".
    if (number == std::trunc(number) && std::fabs(number) < 1e15)
        return QString::number(number, 'f', 0);
    return QString::number(number, 'g', 15);
}

} // namespace text
