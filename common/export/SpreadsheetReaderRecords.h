#pragma once

#include "common/export/SpreadsheetReader.h"
#include "common/export/SpreadsheetReaderCells.h"
#include "common/export/SpreadsheetReaderFormats.h"
#include "common/export/SpreadsheetReaderStream.h"
#include "common/export/SpreadsheetReaderStrings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The records of a workbook stream: its globals (code page, date system, formats, sheets, shared strings)
// and the worksheets they point to.
namespace spreadsheet::biffread {

// A result that failed for that reason.
ReadResult failedRead(ReadFailure kind, const QString& message);

// Reads one workbook stream into a Workbook.
class WorkbookParser
{
public:
    explicit WorkbookParser(const QByteArray& stream);

    ReadResult parse();

private:
    ReadResult error() const;
    bool readGlobals(uint32_t& at);

    RecordStream m_stream;
    Workbook m_book;
    StringTable m_strings;
    NumberFormats m_formats;
    bool m_encrypted = false;
    bool m_sharedRead = false;
    uint32_t m_globalsEnd = 0;
    std::vector<SheetEntry> m_sheetEntries;
};

} // namespace spreadsheet::biffread
