#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>
#include <vector>

// Reading the objects of a PDF file as Qt's PDF writer leaves it: one cross-reference table, a trailer
// without a previous section, no object streams, streams stored plain or deflated. Anything else is not
// read (the caller then leaves the file as it is).
namespace pdf {

// One value of the file's object syntax.
struct Value
{
    enum Kind { Null, Boolean, Integer, Real, Name, String, Array, Dictionary, Reference };
    Kind kind = Null;
    // An integer's or boolean's value; the object number of a reference.
    qint64 integer = 0;
    double real = 0;
    // A name without its slash, a string's bytes.
    QByteArray text;
    // An array's items; a dictionary's values, under the names of `keys`.
    std::vector<Value> items;
    std::vector<QByteArray> keys;

    bool isName(const char* name) const { return kind == Name && text == name; }
    // A dictionary's entry, or null.
    const Value* find(const char* key) const;
};

// An indirect object: its value, and for a stream where its bytes lie in the file.
struct Object
{
    Value value;
    qsizetype streamStart = -1;
    qsizetype streamLength = 0;
    bool isStream() const { return streamStart >= 0; }
};

class Document
{
public:
    // The file's cross-reference table and trailer; nothing when the bytes are not such a file.
    static std::optional<Document> read(const QByteArray& bytes);

    // The object numbered `number` in use, or nothing when it is not there or not where the table says.
    std::optional<Object> object(qint64 number) const;
    // A reference's object, or nothing when `value` is no reference or its object cannot be read.
    std::optional<Object> resolve(const Value& value) const;
    // The stream's bytes decoded, at most `limit` of them (exactly `exactSize` when that is given); nothing
    // for another filter or damaged data.
    std::optional<QByteArray> streamData(const Object& object, qsizetype limit, qsizetype exactSize = -1) const;

    // The object numbers of the table's objects in use, ascending.
    std::vector<qint64> objectNumbers() const;
    const Value& trailer() const { return m_trailer; }
    // The trailer dictionary as it stands in the file, from "<<" to ">>".
    QByteArray trailerText() const { return m_bytes.mid(m_trailerStart, m_trailerEnd - m_trailerStart); }
    // Where the cross-reference table starts.
    qint64 crossReferenceOffset() const { return m_crossReferenceOffset; }

private:
    explicit Document(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    std::optional<Object> parseObject(qint64 number, bool allowStream) const;

    QByteArray m_bytes;
    QHash<qint64, qint64> m_offsets;
    Value m_trailer;
    qsizetype m_trailerStart = 0;
    qsizetype m_trailerEnd = 0;
    qint64 m_crossReferenceOffset = 0;
};

// Inflates zlib data (the FlateDecode filter) to at most `limit` bytes, or to exactly `exactSize` bytes
// held in one allocation; nothing when it is damaged, incomplete, or longer or shorter than that.
std::optional<QByteArray> inflate(const QByteArray& data, qsizetype limit, qsizetype exactSize = -1);

} // namespace pdf
