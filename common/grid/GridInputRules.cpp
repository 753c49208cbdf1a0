/*
 * Checks typed text against a cell's input type and gives the text to store, or nothing when the
 * type refuses it. Whole numbers are range-checked, other numbers must be finite, logical cells
 * take one of two words, and date-times are rewritten in a fixed form.
 */
#include "common/grid/GridInputRules.h"

#include "common/DateTime.h"
#include "common/grid/GridTypes.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace gridinput {

namespace {

std::optional<QString> wholeNumberIn(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    // The C locale parses the text without the user's group separators, and ok is false when it
    // does not parse; for example, "300" in a byte cell is refused by the range check.
    const qint64 n = QLocale::c().toLongLong(text, &ok);
    if (!ok || n < min || n > max)
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> acceptedText(int inputType, const QString& typed)
{
    // Normal input keeps its blanks; other types are trimmed, so " 12 " is stored as "12", and
    // text that is blank after trimming is taken as empty.
    const QString text = inputType == grid::NormalInput ? typed : typed.trimmed();
    if (text.isEmpty())
        return QString();
    switch (inputType) {
    case grid::ByteInput:
        return wholeNumberIn(text, 0, 255);
    case grid::ShortIntegerInput:
        return wholeNumberIn(text, -32768, 32767);
    case grid::IntegerInput:
        return wholeNumberIn(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case grid::LongIntegerInput:
        return wholeNumberIn(text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    case grid::DecimalInput:
    case grid::DoubleInput: {
        bool ok = false;
        const double d = QLocale::c().toDouble(text, &ok);
        // Parsed infinite or NaN values are refused.
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return text;
    }
    case grid::LogicalInput:
        if (text == QStringLiteral("真") || text == QStringLiteral("假"))
            return text;
        return std::nullopt;
    case grid::DateTimeInput: {
        const auto value = datetime::toDateTime(text);
        if (!value)
            return std::nullopt;
        // The second argument is true only when the value has no fractional part, e.g. 45000.0 but
        // not 45000.5.
        return datetime::dateTimeToText(*value, *value == std::floor(*value));
    }
    default:
        // Unknown types store the text untrimmed.
        return typed;
    }
}

} // namespace gridinput
