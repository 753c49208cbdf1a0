#include "members/logic/MemberQueries.h"

#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/text/Pinyin.h"
#include "common/text/TextRoutines.h"

#include <memory>

namespace memberqueries {
namespace {

constexpr int lastSearchedField = member::partnerWishesPosition; // 31: the photo is never searched

void noteDamage(QString* damage, const records::RecordTable& table, int position)
{
    if (damage && damage->isEmpty())
        *damage = QStringLiteral("表 %1 的字段“%2”不是文本。").arg(table.alias(), table.fieldName(position));
}

void noteMissingField(QString* damage, const records::RecordTable& table, const QString& name)
{
    if (damage && damage->isEmpty())
        *damage = QStringLiteral("表 %1 没有字段“%2”。").arg(table.alias(), name);
}

// The positions of named fields, looked up once per table the filter runs over.
struct FieldPositions
{
    const records::RecordTable* table = nullptr;
    QVector<int> positions;

    const QVector<int>& of(const records::RecordTable& t, const QStringList& names)
    {
        if (table != &t) {
            table = &t;
            positions.clear();
            for (const QString& name : names)
                positions << t.fieldPosition(name);
        }
        return positions;
    }
};

// The text of field `position`, or nothing (with the damage noted) when it is missing or holds no text.
std::optional<QString> readText(const records::RecordTable& table, int position, const QString& name, QString* damage)
{
    if (position < 1) {
        noteMissingField(damage, table, name);
        return std::nullopt;
    }
    const records::Value v = table.readField(position);
    if (!v.isText()) {
        noteDamage(damage, table, position);
        return std::nullopt;
    }
    return v.text();
}

} // namespace

records::RecordFilter keywordCondition(const QString& keyword, QString* damage)
{
    records::RecordFilter filter = [keyword, damage](const records::RecordTable& table) {
        for (int position = 1; position <= lastSearchedField; ++position) {
            const records::Value v = table.readField(position);
            if (!v.isText()) {
                noteDamage(damage, table, position);
                return false;
            }
            if (text::findText(v.text(), keyword) > 0)
                return true;
        }
        return false;
    };
    QList<int> searched;
    for (int position = 1; position <= lastSearchedField; ++position)
        searched << position;
    // Inside SQLite the search is instr() over the same fields; an empty keyword is found in no field.
    return filter.setCondition(records::RecordCondition::anyFieldContains(searched, keyword));
}

records::RecordFilter nameCondition(const QString& typed, QString* damage)
{
    const QString nameField = member::fieldName(member::namePosition);
    auto positions = std::make_shared<FieldPositions>();
    return [typed, damage, nameField, positions](const records::RecordTable& table) {
        const int position = positions->of(table, { nameField }).at(0);
        const std::optional<QString> stored = readText(table, position, nameField, damage);
        if (!stored)
            return false;
        const QString name = text::removeAllSpaces(*stored);
        // Comparing characters gives the byte comparison's answer: a text that starts with the typed
        // characters starts with their bytes, and the other way round.
        return name.startsWith(typed, Qt::CaseSensitive) || pinyin::pronunciationMatches(typed, name)
            || pinyin::initialsMatch(typed, name);
    };
}

records::RecordFilter combinedQueryCondition(
    QueryLogic logic, const QList<FieldCondition>& rows, const std::optional<DateRange>& dateRange, QString* damage)
{
    if (rows.isEmpty() && !dateRange)
        return {};
    QStringList names;
    for (const FieldCondition& row : rows)
        names << row.fieldName;
    if (dateRange)
        names << dateRange->fieldName;
    const double low = dateRange ? std::min(dateRange->first, dateRange->second) : 0;
    const double high = dateRange ? std::max(dateRange->first, dateRange->second) : 0;
    auto positions = std::make_shared<FieldPositions>();
    const bool all = logic == QueryLogic::And;

    const auto test = [rows, dateRange, names, low, high, positions, all, damage](const records::RecordTable& table) {
        const QVector<int>& at = positions->of(table, names);
        for (int r = 0; r < rows.size(); ++r) {
            const std::optional<QString> stored = readText(table, at[r], rows[r].fieldName, damage);
            if (!stored)
                return false;
            const bool passes = *stored == rows[r].value;
            if (passes != all)
                return passes; // AND fails at the first row that fails, OR passes at the first that passes
        }
        if (!dateRange)
            return all;
        const std::optional<QString> stored = readText(table, at[rows.size()], dateRange->fieldName, damage);
        if (!stored)
            return false;
        const std::optional<double> date = datetime::toDateTime(*stored);
        return date && *date >= low && *date <= high;
    };
    // The same test inside SQLite: the rows and the range joined by AND or OR. Where the table cannot run it
    // there (a field missing or holding other values), the routine above decides and reports the damage.
    QList<records::RecordCondition> parts;
    for (const FieldCondition& row : rows)
        parts << records::RecordCondition::fieldEquals(row.fieldName, row.value);
    if (dateRange)
        parts << records::RecordCondition::dateBetween(dateRange->fieldName, low, high);
    records::RecordFilter filter(test);
    return filter.setCondition(all ? records::RecordCondition::allOf(parts) : records::RecordCondition::anyOf(parts));
}

} // namespace memberqueries
