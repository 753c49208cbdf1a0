#pragma once

#include "common/export/SpreadsheetReader.h"
#include "common/export/SpreadsheetReaderFormats.h"
#include "common/export/SpreadsheetReaderStream.h"
#include "common/export/SpreadsheetReaderStrings.h"

#include <QString>

#include <cstdint>
#include <vector>

// The cells of a worksheet, read from its records.
namespace spreadsheet::biffread {

// Where a sheet's records are: from its BOF record at `offset` up to `limit` (the next sheet or the end).
struct SheetEntry
{
    uint32_t offset = 0;
    uint32_t limit = 0;
    QString name;
};

// Reads the cell records of worksheets into Worksheets; their texts go into the workbook's strings.
class SheetReader
{
public:
    SheetReader(RecordStream& stream, StringTable& strings, const NumberFormats& formats)
        : m_stream(stream)
        , m_strings(strings)
        , m_formats(formats)
    {
    }

    // The worksheet at `entry`; `isWorksheet` false for a dialog sheet (which holds no cells). False, with
    // the reason kept in the stream, when its records do not hold up.
    bool read(const SheetEntry& entry, Worksheet& sheet, bool& isWorksheet);

private:
    bool damagedCell(const SheetEntry& entry, const Record& record);
    static void finishSheet(Worksheet& sheet, std::vector<SheetCell> cells);

    RecordStream& m_stream;
    StringTable& m_strings;
    const NumberFormats& m_formats;
};

} // namespace spreadsheet::biffread
