/*
 * Builds RecordCondition values through named constructors and evaluates them on the table's
 * current record. RecordFilter::matching wraps a condition in a test closure and also keeps its
 * shape for the engine. The constructors fold trivial cases: a contains with no text or no fields
 * becomes never(), an empty allOf becomes always(), an empty anyOf becomes never(), and a single
 * part stands for itself.
 */
#include "common/records/RecordFilter.h"

#include "common/DateTime.h"
#include "common/records/RecordTable.h"
#include "common/text/TextRoutines.h"

namespace records {

RecordCondition RecordCondition::never()
{
    RecordCondition c;
    c.m_kind = Kind::Never;
    return c;
}

RecordCondition RecordCondition::always()
{
    RecordCondition c;
    c.m_kind = Kind::Always;
    return c;
}

RecordCondition RecordCondition::fieldEquals(int position, const QString& text)
{
    RecordCondition c;
    c.m_kind = Kind::Equals;
    c.m_position = position;
    c.m_text = text;
    return c;
}

RecordCondition RecordCondition::fieldEquals(const QString& fieldName, const QString& text)
{
    // The named form stores position 0, which test() reads as a lookup by name each time it runs.
    RecordCondition c = fieldEquals(0, text);
    c.m_fieldName = fieldName;
    return c;
}

RecordCondition RecordCondition::anyFieldContains(const QList<int>& positions, const QString& text)
{
    // An empty text or an empty field list can match nothing, so the condition collapses to
    // never().
    if (text.isEmpty() || positions.isEmpty())
        return never();
    RecordCondition c;
    c.m_kind = Kind::Contains;
    c.m_positions = positions;
    c.m_text = text;
    return c;
}

RecordCondition RecordCondition::dateBetween(int position, double low, double high)
{
    RecordCondition c;
    c.m_kind = Kind::DateBetween;
    c.m_position = position;
    c.m_low = low;
    c.m_high = high;
    return c;
}

RecordCondition RecordCondition::dateBetween(const QString& fieldName, double low, double high)
{
    RecordCondition c = dateBetween(0, low, high);
    c.m_fieldName = fieldName;
    return c;
}

RecordCondition RecordCondition::allOf(const QList<RecordCondition>& parts)
{
    if (parts.isEmpty())
        return always();
    // A lone part is returned as it is, so allOf({c}) keeps c's kind rather than All, and a single
    // Equals stays visible to equalsPosition().
    if (parts.size() == 1)
        return parts.first();
    RecordCondition c;
    c.m_kind = Kind::All;
    c.m_parts.assign(parts.begin(), parts.end());
    return c;
}

RecordCondition RecordCondition::anyOf(const QList<RecordCondition>& parts)
{
    if (parts.isEmpty())
        return never();
    if (parts.size() == 1)
        return parts.first();
    RecordCondition c;
    c.m_kind = Kind::Any;
    c.m_parts.assign(parts.begin(), parts.end());
    return c;
}

bool RecordCondition::test(const RecordTable& table) const
{
    // A value that is not text fails the lookup, which makes every comparison on a field of
    // another type false.
    const auto textAt = [&](int position, QString* out) {
        const Value v = table.readField(position);
        if (!v.isText())
            return false;
        *out = v.text();
        return true;
    };
    // The position is worked out for every kind, including kinds that never use it.
    const int at = m_position > 0 ? m_position : table.fieldPosition(m_fieldName);
    QString s;
    switch (m_kind) {
    case Kind::None:
    case Kind::Always:
        return true;
    case Kind::Never:
        return false;
    case Kind::Equals:
        return textAt(at, &s) && s == m_text;
    case Kind::Contains:
        for (int p : m_positions)
            if (textAt(p, &s) && text::findText(s, m_text) > 0)
                return true;
        return false;
    case Kind::DateBetween: {
        if (!textAt(at, &s))
            return false;
        // A text that toDateTime cannot read fails the condition. The bounds are inclusive, so low
        // 5 and high 5 match a date of exactly 5.
        const std::optional<double> date = datetime::toDateTime(s);
        return date && *date >= m_low && *date <= m_high;
    }
    case Kind::All:
        // Parts are tested in order, stopping at the first failure here and at the first success
        // for Any.
        for (const RecordCondition& part : m_parts)
            if (!part.test(table))
                return false;
        return true;
    case Kind::Any:
        for (const RecordCondition& part : m_parts)
            if (part.test(table))
                return true;
        return false;
    }
    // Reached only when m_kind holds a value outside the enum.
    return false;
}

RecordFilter RecordFilter::fieldEquals(int position, const QString& text)
{
    return matching(RecordCondition::fieldEquals(position, text));
}

RecordFilter RecordFilter::matching(const RecordCondition& condition)
{
    // The closure holds its own copy of the condition, and m_condition is set as well, so the
    // engine can either call the test or read the shape.
    RecordFilter f([condition](const RecordTable& t) { return condition.test(t); });
    f.m_condition = condition;
    return f;
}

} // namespace records
