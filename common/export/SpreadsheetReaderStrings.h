#pragma once

#include "common/export/SpreadsheetReaderStream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

struct UConverter;

// The strings of a workbook: BIFF8 strings with their flags, BIFF5 strings in the workbook's code page, and
// the shared-string table.
namespace spreadsheet::biffread {

// Decodes BIFF5 text in the workbook's code page (Windows-1252 unless the workbook says another).
class CodepageDecoder
{
public:
    CodepageDecoder() = default;
    CodepageDecoder(const CodepageDecoder&) = delete;
    CodepageDecoder& operator=(const CodepageDecoder&) = delete;
    ~CodepageDecoder() { close(); }

    void setCodepage(int codepage);
    QString decode(const QByteArray& bytes);

private:
    void open();
    void close();

    int m_codepage = 1252;
    bool m_opened = false;
    UConverter* m_converter = nullptr;
};

// Every text of a workbook as it is read: the characters go into one buffer and each text is a span of it,
// shared strings first.
class StringTable
{
public:
    using Span = std::pair<uint32_t, uint32_t>; // start, length

    StringTable(QString& characters, std::vector<Span>& texts, RecordStream& stream)
        : m_characters(characters)
        , m_texts(texts)
        , m_stream(stream)
    {
    }

    void setBiffVersion(int version) { m_biffVersion = version; }
    void setCodepage(int codepage) { m_decoder.setCodepage(codepage); }

    // A string whose length takes one byte (`shortLength`) or two; in BIFF8 with flags, in BIFF5 in the
    // code page. It is appended to the workbook's texts; answers its index. `richAndPhonetic`: a shared
    // string, which may carry formatting runs and a phonetic block (both skipped).
    uint32_t readString(Segments& in, bool shortLength, bool richAndPhonetic = false);
    // A string read as readString() reads it that is kept apart from the workbook's texts (a sheet's name,
    // a number format); empty when `in` does not hold it, which leaves in.ok() false.
    QString takeString(Segments& in, bool shortLength);
    // The shared-string table (an SST record with its CONTINUE records); false, with the reason kept in
    // the stream, when it does not hold up.
    bool readSharedStrings(Segments& in);

    bool empty() const { return m_texts.empty(); }
    uint32_t sharedCount() const { return m_sharedCount; }
    // All characters read so far, for the check that a workbook keeps no more text than it holds.
    qsizetype characterCount() const { return m_characters.size(); }

private:
    uint32_t addText(qsizetype start);

    QString& m_characters;
    std::vector<Span>& m_texts;
    RecordStream& m_stream;
    int m_biffVersion = 8;
    uint32_t m_sharedCount = 0;
    CodepageDecoder m_decoder;
};

} // namespace spreadsheet::biffread
