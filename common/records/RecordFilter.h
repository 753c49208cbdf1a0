#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <type_traits>
#include <vector>

namespace records {

class RecordTable;

// The shape of a condition the engine can run inside SQLite instead of calling a routine per record.
// Field texts are compared as the routines compare them: a blank (never written) text field reads as the
// empty text, comparisons respect letter case and compare whole characters.
class RecordCondition
{
public:
    enum class Kind {
        None, // no shape known: the routine decides
        Never,
        Always,
        Equals, // the text field holds exactly the text
        Contains, // one of the text or memo fields contains the text (an empty text is contained nowhere)
        DateBetween, // the text field holds a date text (as toDateTime reads it) from low to high, both included
        All,
        Any,
    };

    RecordCondition() = default;
    static RecordCondition never();
    static RecordCondition always();
    static RecordCondition fieldEquals(int position, const QString& text);
    static RecordCondition fieldEquals(const QString& fieldName, const QString& text);
    static RecordCondition anyFieldContains(const QList<int>& positions, const QString& text);
    static RecordCondition dateBetween(int position, double low, double high);
    static RecordCondition dateBetween(const QString& fieldName, double low, double high);
    // Every part holds (always() for none) / at least one part holds (never() for none).
    static RecordCondition allOf(const QList<RecordCondition>& parts);
    static RecordCondition anyOf(const QList<RecordCondition>& parts);

    Kind kind() const { return m_kind; }
    bool isKnown() const { return m_kind != Kind::None; }
    // The field by position, or 0 with the field named by fieldName().
    int position() const { return m_position; }
    const QString& fieldName() const { return m_fieldName; }
    const QList<int>& positions() const { return m_positions; }
    const QString& text() const { return m_text; }
    double low() const { return m_low; }
    double high() const { return m_high; }
    const std::vector<RecordCondition>& parts() const { return m_parts; }

    // Runs the condition on the current record of `table`, as the engine runs it in SQL. A field of another
    // type than the condition reads fails the condition.
    bool test(const RecordTable& table) const;

private:
    Kind m_kind = Kind::None;
    int m_position = 0;
    QString m_fieldName;
    QList<int> m_positions;
    QString m_text;
    double m_low = 0;
    double m_high = 0;
    std::vector<RecordCondition> m_parts;
};

// A condition over the current record. The engine calls `test` once per record with the table positioned
// on it. A filter that also carries its condition's shape (fieldEquals(), matching(), setCondition()) is run
// inside SQLite where the table allows; the test then serves for the records SQLite cannot judge.
class RecordFilter
{
public:
    using Test = std::function<bool(const RecordTable&)>;
    RecordFilter() = default;
    RecordFilter(Test test)
        : m_test(std::move(test))
    {
    }
    template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<bool, F, const RecordTable&>>>
    RecordFilter(F f)
        : m_test(Test(std::move(f)))
    {
    }

    // Field `position` (1-based) holds exactly `text`.
    static RecordFilter fieldEquals(int position, const QString& text);
    // The filter that runs `condition`.
    static RecordFilter matching(const RecordCondition& condition);

    // Tells the engine that a record can only match when one of the fields at `positions` (text or memo
    // fields) contains `text`; the engine then passes only such records to the test. Makes a search
    // over many fields fast; the test still decides.
    RecordFilter& setContainsHint(const QList<int>& positions, const QString& text)
    {
        m_containsPositions = positions;
        m_containsText = text;
        return *this;
    }
    const QList<int>& containsPositions() const { return m_containsPositions; }
    const QString& containsText() const { return m_containsText; }

    // Tells the engine the exact shape of the test, so it may run the condition in SQL instead. The test
    // must answer as the condition does for every record whose fields hold values of their own type.
    RecordFilter& setCondition(const RecordCondition& condition)
    {
        m_condition = condition;
        return *this;
    }
    const RecordCondition& condition() const { return m_condition; }

    bool isEmpty() const { return !m_test; }
    bool operator()(const RecordTable& table) const { return m_test(table); }
    // The field and text of a filter made by fieldEquals(int, ...), else 0.
    int equalsPosition() const
    {
        return m_condition.kind() == RecordCondition::Kind::Equals ? m_condition.position() : 0;
    }
    const QString& equalsText() const { return m_condition.text(); }

private:
    Test m_test;
    RecordCondition m_condition;
    QList<int> m_containsPositions;
    QString m_containsText;
};

} // namespace records
