#pragma once

#include <cstdint>

// The BIFF record types and substream kinds that the workbook reader and writer use, in one place.
namespace biff {

enum RecordType : uint16_t {
    FormulaRecord = 0x0006,
    EofRecord = 0x000A,
    DateModeRecord = 0x0022,
    FilePassRecord = 0x002F,
    FontRecord = 0x0031,
    ContinueRecord = 0x003C,
    Window1Record = 0x003D,
    CodepageRecord = 0x0042,
    ColInfoRecord = 0x007D,
    BoundSheetRecord = 0x0085,
    MulRkRecord = 0x00BD,
    MulBlankRecord = 0x00BE,
    RStringRecord = 0x00D6,
    XfRecord = 0x00E0,
    SstRecord = 0x00FC,
    LabelSstRecord = 0x00FD,
    ExtSstRecord = 0x00FF,
    DimensionsRecord = 0x0200,
    BlankRecord = 0x0201,
    NumberRecord = 0x0203,
    LabelRecord = 0x0204,
    BoolErrRecord = 0x0205,
    StringRecord = 0x0207,
    ArrayRecord = 0x0221,
    TableRecord = 0x0236,
    Window2Record = 0x023E,
    RkRecord = 0x027E,
    StyleRecord = 0x0293,
    FormatRecord = 0x041E,
    SharedFormulaRecord = 0x04BC,
    BofRecord = 0x0809,
    // The BOF records of Excel 2.x, 3.0 and 4.0, whose files the reader names as too old.
    Biff2BofRecord = 0x0009,
    Biff3BofRecord = 0x0209,
    Biff4BofRecord = 0x0409,
};

// The kinds of substream a BOF record opens.
enum SubstreamKind : uint16_t { GlobalsSubstream = 0x0005, WorksheetSubstream = 0x0010 };

// The BIFF8 version number in a BOF record.
constexpr uint16_t biff8Version = 0x0600;

} // namespace biff
