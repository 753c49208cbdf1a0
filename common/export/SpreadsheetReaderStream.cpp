/*
 * Reads the little-endian values and record headers of a workbook stream. Segments is a cursor
 * over one record's body plus the bodies of its CONTINUE records; it keeps a part index and an
 * offset, and settle() moves past used-up parts before each read. Once a read runs past the end,
 * m_ok stays false and the later reads stop. RecordStream checks each record header against the
 * stream size and collects CONTINUE records into a Segments.
 */
#include "common/export/SpreadsheetReaderStream.h"

#include "common/export/BiffRecords.h"

#include <algorithm>
#include <cstring>

namespace spreadsheet::biffread {

double f64At(const uint8_t* p)
{
    uint64_t bits = 0;
    // Bytes are gathered from p[7] down, so the result does not depend on the host's byte order:
    // 00 00 00 00 00 00 F0 3F gives 1.0.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void Segments::clear()
{
    // Resetting m_ok as well lets one Segments be reused for each continued record.
    m_parts.clear();
    m_part = 0;
    m_at = 0;
    m_ok = true;
}

// The count is 64-bit because a run count times four can exceed 32 bits.
void Segments::skip(uint64_t count)
{
    while (count > 0 && m_ok) {
        if (!settle())
            return fail();
        const uint32_t take = uint32_t(std::min<uint64_t>(count, left()));
        m_at += take;
        count -= take;
    }
}

bool Segments::atEnd()
{
    // settle() also moves the cursor past trailing empty parts.
    settle();
    return m_part >= m_parts.size();
}

void Segments::readCharacters(uint32_t count, bool wide, QString& out)
{
    while (count > 0 && m_ok) {
        if (m_part >= m_parts.size())
            return fail();
        const Part& part = m_parts[m_part];
        // Example: a wide read of 2 characters with 3 bytes left takes 1 character, and the byte
        // left over is the low half of a cut character.
        const uint32_t available = (part.size - std::min(m_at, part.size)) / (wide ? 2 : 1);
        const uint32_t take = std::min(count, available);
        const uint8_t* p = part.data + m_at;
        if (wide) {
            const qsizetype start = out.size();
            out.resize(start + take);
            QChar* dest = out.data() + start;
            for (uint32_t i = 0; i < take; ++i)
                dest[i] = QChar(u16At(p + 2 * i));
            m_at += 2 * take;
        } else {
            // One-byte characters are Latin-1.
            out.append(QLatin1StringView(reinterpret_cast<const char*>(p), qsizetype(take)));
            m_at += take;
        }
        count -= take;
        if (count == 0)
            break;
        // One byte left over: the writer (Gnumeric does) cut a character in two and goes on without a
        // flags byte, so the character is read whole across the boundary, as other readers read it.
        const bool cutCharacter = wide && m_at < part.size;
        const uint8_t low = cutCharacter ? part.data[m_at] : 0;
        ++m_part;
        m_at = 0;
        // The next part must have at least its first byte, which is either a flags byte or the
        // high half of a cut character.
        if (m_part >= m_parts.size() || m_parts[m_part].size == 0)
            return fail();
        if (cutCharacter) {
            out.append(QChar(uint16_t(low | (m_parts[m_part].data[0] << 8))));
            --count;
        } else {
            wide = m_parts[m_part].data[0] & 1;
        }
        // Reading goes on after that first byte in both cases.
        m_at = 1;
    }
}

QByteArray Segments::bytes(uint32_t count)
{
    QByteArray out;
    while (count > 0 && m_ok) {
        if (!settle())
            return fail(), QByteArray();
        const uint32_t take = std::min(count, left());
        // BIFF5 text has no flags bytes, so the parts are simply joined.
        out.append(reinterpret_cast<const char*>(m_parts[m_part].data + m_at), take);
        m_at += take;
        count -= take;
    }
    return out;
}

bool Segments::settle()
{
    while (m_part < m_parts.size() && m_at >= m_parts[m_part].size) {
        ++m_part;
        m_at = 0;
    }
    return m_part < m_parts.size();
}

void Segments::read(uint8_t* out, uint32_t count)
{
    // Reading one byte at a time lets a u16 or u32 span two parts. On failure the rest of `out`
    // keeps what the caller put there, which is zeros for u8, u16 and u32.
    for (uint32_t i = 0; i < count; ++i) {
        if (!m_ok || !settle()) {
            m_ok = false;
            return;
        }
        out[i] = m_parts[m_part].data[m_at++];
    }
}

bool RecordStream::recordAt(uint32_t at, Record& record)
{
    // A record starting exactly at the end is a normal end of the stream and gives no message.
    if (at >= m_size)
        return false;
    if (m_size - at < 4)
        return fail(QStringLiteral("第 %1 字节处的记录不完整").arg(at));
    // A header is 4 bytes: the record type and then the body size, both 16-bit.
    record.type = u16At(m_data + at);
    record.size = u16At(m_data + at + 2);
    record.offset = at;
    record.data = m_data + at + 4;
    if (m_size - at - 4 < record.size)
        return fail(QStringLiteral("第 %1 字节处的记录超出了工作簿数据的末尾").arg(at));
    return true;
}

bool RecordStream::continuedRecord(uint32_t& at, uint32_t limit, const Record& first, Segments& segments)
{
    segments.clear();
    segments.add(first.data, first.size);
    at = first.offset + 4 + first.size;
    Record next;
    // Collecting stops at `limit`, at the first record that is not CONTINUE, or at a truncated
    // header.
    while (at < limit && recordAt(at, next) && next.type == biff::ContinueRecord) {
        segments.add(next.data, next.size);
        at = next.offset + 4 + next.size;
    }
    // This also gives false when an earlier failure is still recorded.
    return !failed();
}

bool RecordStream::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

} // namespace spreadsheet::biffread
