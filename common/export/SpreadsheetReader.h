#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Reading Excel 97-2003 workbooks (.xls): the BIFF8 "Workbook" stream or the BIFF5/7 "Book" stream of an
// OLE2 compound file, which libgsf opens. Every length, count and index the file states is checked against
// its record and the stream before it is used, and what is kept grows with the file, never with what the
// file claims; a workbook that does not hold up is refused with the reason, and nothing of it is kept.
namespace spreadsheet {

namespace biffread {
class SheetReader;
class WorkbookParser;
} // namespace biffread

// What a cell holds. Numbers whose format shows a date, a time of day, both, or an elapsed time ([h]:mm:ss,
// which goes on past 24 hours) are told apart.
enum class CellKind : uint8_t { Number, Text, Boolean, Error, Date, Time, DateTime, Elapsed };

struct SheetCell
{
    uint16_t row = 0; // 0-based
    uint16_t column = 0; // 0-based
    CellKind kind = CellKind::Number;
    union {
        double number = 0; // a number, date or time; a boolean as 1 or 0; an error's code
        uint32_t text; // a text: its index among the workbook's texts
    };
};

class Worksheet
{
public:
    QString name() const { return m_name; }
    // The rows and columns up to the last cell that holds a value (text, number, boolean or error).
    int rowCount() const { return int(m_rowStart.empty() ? 0 : m_rowStart.size() - 1); }
    int columnCount() const { return m_columnCount; }
    // The cells of one row in column order; a later cell of the same place follows the earlier.
    std::span<const SheetCell> rowCells(int row) const;

private:
    friend class biffread::SheetReader;
    friend class biffread::WorkbookParser;
    QString m_name;
    std::vector<SheetCell> m_cells; // by row, then column
    std::vector<uint32_t> m_rowStart; // rowCount() + 1 entries into m_cells
    int m_columnCount = 0;
};

class Workbook
{
public:
    int biffVersion() const { return m_biffVersion; } // 8, or 5 for BIFF5/7
    bool uses1904Dates() const { return m_dates1904; }
    // The worksheets in workbook order (chart and macro sheets are left out).
    const std::vector<Worksheet>& worksheets() const { return m_sheets; }
    // The worksheet of that name in any case, or nullptr.
    const Worksheet* worksheet(const QString& name) const;

    // The text a cell's value gives: numbers in their shortest form (whole numbers without a point),
    // dates as yyyy-MM-dd, times as HH:mm:ss, both with a space between (a date-time at midnight as its
    // date), elapsed times as hours:mm:ss, booleans as 1 or 0, an error value as an empty text.
    QString cellText(const SheetCell& cell) const;
    // A text cell's characters where the workbook keeps them (valid while it lives); empty for other cells.
    QStringView textView(const SheetCell& cell) const;
    // The texts of one row, one per column from the first to `columns` (empty where no cell is).
    QStringList rowTexts(const Worksheet& sheet, int row, int columns) const;

private:
    friend class biffread::WorkbookParser;
    int m_biffVersion = 8;
    bool m_dates1904 = false;
    std::vector<Worksheet> m_sheets;
    // Every text of the workbook, shared strings first, as spans of one buffer.
    QString m_characters;
    std::vector<std::pair<uint32_t, uint32_t>> m_texts; // start, length
};

enum class ReadFailure {
    None,
    FileMissing,
    CannotRead, // the file cannot be opened or read
    OfficeOpenXml, // an .xlsx
    TooOld, // a workbook of Excel 4.0 or earlier (BIFF2 to BIFF4)
    NotWorkbook, // no compound file (another ZIP file among them), or one without a workbook stream
    Encrypted, // protected by a password
    Damaged, // the workbook stream does not hold up
};

struct ReadError
{
    ReadFailure failure = ReadFailure::None;
    QString message; // why, in the program's language
};

struct ReadResult
{
    std::optional<Workbook> workbook; // set when the workbook was read
    ReadError error; // set otherwise
    explicit operator bool() const { return workbook.has_value(); }
};

class SpreadsheetReader
{
public:
    // Reads the .xls file at `path`.
    static ReadResult readFile(const QString& path);
    // Reads the bytes of an .xls file.
    static ReadResult readFileBytes(const QByteArray& file);
    // Reads the content of a Workbook (BIFF8) or Book (BIFF5/7) stream.
    static ReadResult readStream(const QByteArray& stream);
};

// The date, time, date-time or elapsed-time text of a day number (days and fractions of days since the
// date system's start), as Workbook::cellText gives it; dates from the first day of the system to
// 9999-12-31 (in the 1900 system also its 1900-02-29, day 60), other numbers as numbers. A date is the day
// the number falls in, as a date format shows it; times are rounded to the second.
QString dayNumberText(double dayNumber, CellKind kind, bool dates1904);

} // namespace spreadsheet
