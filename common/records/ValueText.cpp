/*
 * Turns a typed field value into its display text by switching on its type.
 */
#include "common/records/ValueText.h"

#include "common/DateTime.h"
#include "common/text/TextRoutines.h"

#include <cmath>

namespace records {

QString valueText(const Value& value)
{
    switch (value.type()) {
    case FieldType::Text:
    case FieldType::Memo:
        return value.text();
    case FieldType::Integer:
        return QString::number(value.integer());
    case FieldType::Number:
        return text::toText(value.number());
    case FieldType::Logical:
        return value.logical() ? QStringLiteral("真") : QStringLiteral("假");
    case FieldType::DateTime:
        // The second argument is true for a whole day count: 45000.0 equals its floor (midnight,
        // no time part), while 45000.5 (noon) does not.
        return datetime::dateTimeToText(value.number(), value.number() == std::floor(value.number()));
    // Null and Bytes values land here.
    default:
        return QString();
    }
}

} // namespace records
