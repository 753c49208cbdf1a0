#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The record stream of a workbook: little-endian values, the records one after another, and a record read
// together with the CONTINUE records that carry the rest of it.
namespace spreadsheet::biffread {

inline uint16_t u16At(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t u32At(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

double f64At(const uint8_t* p);

struct Record
{
    uint16_t type = 0;
    uint32_t offset = 0; // of the record's header in the stream
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The body of a record and the bodies of the CONTINUE records after it, read as one sequence of bytes.
// Every read past the end leaves ok() false and gives zeros. Characters of a BIFF8 string that go on in a
// CONTINUE record are preceded there by the string's flags again, which readCharacters() handles.
class Segments
{
public:
    void clear();
    void add(const uint8_t* data, uint32_t size) { m_parts.push_back({ data, size }); }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }

    uint8_t u8()
    {
        uint8_t b = 0;
        read(&b, 1);
        return b;
    }
    uint16_t u16()
    {
        uint8_t b[2] = {};
        read(b, 2);
        return u16At(b);
    }
    uint32_t u32()
    {
        uint8_t b[4] = {};
        read(b, 4);
        return u32At(b);
    }
    void skip(uint64_t count);
    // Whether the bytes are used up (the last parts may be empty).
    bool atEnd();

    // `count` characters, one byte each (Latin-1) or two (UTF-16LE) as `wide` says, appended to `out`;
    // characters that go on in the next part are preceded there by a flags byte that says the width anew,
    // unless a character was cut in two at the end of the part (then its second byte comes first).
    void readCharacters(uint32_t count, bool wide, QString& out);
    // `count` bytes (of BIFF5 text), across parts without flags.
    QByteArray bytes(uint32_t count);

private:
    struct Part
    {
        const uint8_t* data;
        uint32_t size;
    };
    uint32_t left() const { return m_parts[m_part].size - m_at; }
    // Moves past used-up parts; false at the end.
    bool settle();
    void read(uint8_t* out, uint32_t count);

    std::vector<Part> m_parts;
    size_t m_part = 0;
    uint32_t m_at = 0;
    bool m_ok = true;
};

// The records of one workbook stream. The first failure's reason is kept; later ones add nothing.
class RecordStream
{
public:
    explicit RecordStream(const QByteArray& stream)
        : m_data(reinterpret_cast<const uint8_t*>(stream.constData()))
        , m_size(uint32_t(stream.size()))
    {
    }

    uint32_t size() const { return m_size; }
    // The record whose header starts at `at`; false at the end of the stream or when it runs past it.
    bool recordAt(uint32_t at, Record& record);
    // The record at `at` with the CONTINUE records after it (below `limit`) as one sequence; `at` moves
    // past them all.
    bool continuedRecord(uint32_t& at, uint32_t limit, const Record& first, Segments& segments);

    // Keeps the reason of the first failure; answers false.
    bool fail(const QString& message);
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    const uint8_t* m_data;
    uint32_t m_size;
    QString m_error;
};

} // namespace spreadsheet::biffread
