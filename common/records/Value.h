#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace records {

// Type codes of the engine's fields. 11 is the bytes type that the programs test for; the others are ours.
enum class FieldType : int {
    Null = 0, // a value read from nowhere (no current record, no such field)
    Text = 1,
    Memo = 2, // a text without declared size, kept in the memo file
    Integer = 3,
    Number = 4,
    Logical = 5,
    DateTime = 6, // days since 1899-12-30, the time as the fraction
    Bytes = 11, // kept in the memo file
};

bool isMemoFileType(FieldType type);
QString fieldTypeName(FieldType type);

// A typed field value. A reader asks for the type it expects; a value of another type means a damaged
// or foreign table.
class Value
{
public:
    Value() = default;
    Value(const QString& text)
        : m_type(FieldType::Text)
        , m_data(text)
    {
    }
    Value(const char* text)
        : Value(QString::fromUtf8(text))
    {
    }
    Value(const QByteArray& bytes)
        : m_type(FieldType::Bytes)
        , m_data(bytes)
    {
    }
    static Value memo(const QString& text) { return Value(FieldType::Memo, text); }
    static Value integer(qint64 n) { return Value(FieldType::Integer, n); }
    static Value number(double n) { return Value(FieldType::Number, n); }
    static Value logical(bool b) { return Value(FieldType::Logical, b); }
    static Value dateTime(double days) { return Value(FieldType::DateTime, days); }
    Value(FieldType type, const QVariant& data)
        : m_type(type)
        , m_data(data)
    {
    }

    FieldType type() const { return m_type; }
    bool isNull() const { return m_type == FieldType::Null; }
    // Text and memo both read as a text.
    bool isText() const { return m_type == FieldType::Text || m_type == FieldType::Memo; }
    bool isBytes() const { return m_type == FieldType::Bytes; }
    bool isNumeric() const
    {
        return m_type == FieldType::Integer || m_type == FieldType::Number || m_type == FieldType::DateTime;
    }

    QString text() const { return isText() ? m_data.toString() : QString(); }
    QByteArray bytes() const { return isBytes() ? m_data.toByteArray() : QByteArray(); }
    double number() const { return isNumeric() ? m_data.toDouble() : 0.0; }
    qint64 integer() const { return isNumeric() ? m_data.toLongLong() : 0; }
    bool logical() const { return m_type == FieldType::Logical && m_data.toBool(); }
    const QVariant& data() const { return m_data; }

    bool operator==(const Value& other) const { return m_type == other.m_type && m_data == other.m_data; }

private:
    FieldType m_type = FieldType::Null;
    QVariant m_data;
};

} // namespace records
