/*
 * Decodes workbook texts and stores them in one character buffer. CodepageDecoder turns BIFF5 byte
 * strings into QString for the workbook's code page and opens an ICU converter only when one is
 * first needed. StringTable appends each text to m_characters and records its start and length in
 * m_texts. readString reads one string in the BIFF5 or BIFF8 layout, takeString reads one and
 * removes it again, and readSharedStrings fills the table from the SST.
 */
#include "common/export/SpreadsheetReaderStrings.h"

#include "common/text/Gb18030.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>

namespace spreadsheet::biffread {

void CodepageDecoder::setCodepage(int codepage)
{
    // A new code page closes the converter so that the next decode opens the matching one; the
    // same code page keeps the converter it has.
    if (codepage != m_codepage) {
        close();
        m_codepage = codepage;
    }
}

QString CodepageDecoder::decode(const QByteArray& bytes)
{
    // Code page 936 goes through the GB18030 decoder and 65001 through UTF-8, so neither needs
    // ICU.
    if (m_codepage == 936)
        return gb18030::decode(bytes);
    if (m_codepage == 65001)
        return QString::fromUtf8(bytes);
    if (!m_opened)
        open();
    // With no converter for the code page, bytes are read as Latin-1.
    if (!m_converter)
        return QString::fromLatin1(bytes);
    // The buffer has one UTF-16 unit per byte plus one. If ICU needs more, the call fails and the
    // text falls back to Latin-1.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    // Resetting clears any state left by the previous string.
    ucnv_reset(m_converter);
    const int32_t length = ucnv_toUChars(m_converter, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    out.truncate(length);
    return out;
}

void CodepageDecoder::open()
{
    m_opened = true;
    // 32769 is what older writers say for Windows-1252.
    const int codepage = m_codepage == 32769 ? 1252 : m_codepage;
    // The names windows-N, ibm-N and cpN are tried in that order. m_opened stays true even when
    // all of them fail, so a missing converter is not looked up again for every string.
    for (const char* pattern : { "windows-%d", "ibm-%d", "cp%d" }) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, codepage);
        UErrorCode status = U_ZERO_ERROR;
        m_converter = ucnv_open(name, &status);
        if (U_SUCCESS(status) && m_converter)
            return;
        close();
        m_opened = true;
    }
}

void CodepageDecoder::close()
{
    if (m_converter)
        ucnv_close(m_converter);
    m_converter = nullptr;
    m_opened = false;
}

uint32_t StringTable::addText(qsizetype start)
{
    m_texts.push_back({ uint32_t(start), uint32_t(m_characters.size() - start) });
    return uint32_t(m_texts.size() - 1);
}

uint32_t StringTable::readString(Segments& in, bool shortLength, bool richAndPhonetic)
{
    // The length counts characters in BIFF8 but bytes in BIFF5.
    const uint32_t length = shortLength ? in.u8() : in.u16();
    const qsizetype start = m_characters.size();
    if (m_biffVersion == 5) {
        const QByteArray bytes = in.bytes(length);
        // A failed BIFF5 read adds no characters but still adds an empty text, so text indices
        // stay in step with the strings read.
        if (in.ok())
            m_characters += m_decoder.decode(bytes);
        return addText(start);
    }
    const uint8_t flags = in.u8();
    uint32_t runs = 0, phonetic = 0;
    // With richAndPhonetic, flag 0x08 adds a run count (4 bytes per run, skipped) and 0x04 a
    // phonetic block size; 0x01 marks two-byte characters.
    if (richAndPhonetic && (flags & 0x08))
        runs = in.u16();
    if (richAndPhonetic && (flags & 0x04))
        phonetic = in.u32();
    if (in.ok())
        in.readCharacters(length, flags & 0x01, m_characters);
    in.skip(uint64_t(runs) * 4);
    in.skip(phonetic);
    return addText(start);
}

QString StringTable::takeString(Segments& in, bool shortLength)
{
    const uint32_t text = readString(in, shortLength);
    const auto [start, length] = m_texts[text];
    // The string is removed again, so reading format codes and sheet names leaves no texts behind;
    // a failed read gives an empty string.
    QString taken = in.ok() ? m_characters.mid(start, length) : QString();
    m_characters.truncate(start);
    m_texts.pop_back();
    return taken;
}

bool StringTable::readSharedStrings(Segments& in)
{
    // The SST starts with two 32-bit counts, and only the second, the number of strings, is used.
    in.u32(); // the cells that use them
    const uint32_t count = in.u32();
    if (!in.ok())
        return m_stream.fail(QStringLiteral("共享字符串表不完整"));
    // The count is not trusted for memory: every string takes at least three bytes.
    m_texts.reserve(std::min<uint64_t>(count, m_stream.size() / 3));
    for (uint32_t i = 0; i < count; ++i) {
        // A table that ends before its count is accepted with the strings it has, and
        // m_sharedCount records that number.
        if (in.atEnd())
            break;
        readString(in, false, true);
        if (!in.ok())
            return m_stream.fail(QStringLiteral("共享字符串表的第 %1 个字符串超出了记录的长度").arg(i + 1));
        // The text is capped at twice the stream's size in characters, which stops repeated
        // CONTINUE data from growing the buffer without end.
        if (m_characters.size() > qsizetype(m_stream.size()) * 2)
            return m_stream.fail(QStringLiteral("共享字符串表已损坏"));
    }
    m_sharedCount = uint32_t(m_texts.size());
    return true;
}

} // namespace spreadsheet::biffread
