#pragma once

#include "common/export/ExportProgress.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A workbook of text cells written as an Excel 97-2003 file (BIFF8 records in the "Workbook" stream of
// an OLE2 compound file, which libgsf writes). Every worksheet starts with the header row and holds up
// to 65 535 rows below it (fewer when asked, for tests); more rows continue on Sheet2, Sheet3 and so on. Every column
// is 20 characters wide; every non-empty value is a text cell (a shared string).
class SpreadsheetWriter
{
public:
    // A BIFF8 sheet ends at row 65 536; the header takes one row.
    static constexpr int dataRowsPerSheet = 65535;
    static constexpr int maxColumns = 256;
    // Longest text a cell takes, in UTF-16 units (the spreadsheet programs' own limit); longer texts are
    // cut there, or one unit earlier where a character of two units would be split.
    static constexpr int maxCellTextLength = 32767;

    explicit SpreadsheetWriter(
        const QStringList& headerRow, int dataRowsPerSheet = SpreadsheetWriter::dataRowsPerSheet);

    int columnCount() const { return m_columnCount; }
    int dataRowCount() const { return m_rowCount; }
    int sheetCount() const;
    // The cells whose text was longer than a cell takes.
    int cutCellCount() const { return m_cutCells; }

    // Appends a data row; cells beyond the header's columns are dropped, missing ones stay empty.
    void addRow(const QStringList& cells);

    // The bytes of the .xls file; empty with `error` when libgsf fails.
    QByteArray fileBytes(QString* error = nullptr) const;
    // Only the BIFF8 records (the content of the Workbook stream).
    QByteArray workbookStream() const;

private:
    static constexpr uint32_t emptyCell = UINT32_MAX;
    uint32_t stringIndex(const QString& text);
    QByteArray sheetStream(int sheet) const;

    int m_rowsPerSheet = dataRowsPerSheet;
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_cutCells = 0;
    std::vector<uint32_t> m_header;
    std::vector<uint32_t> m_cells; // row-major, m_columnCount per data row
    QHash<QString, uint32_t> m_indexOf;
    QStringList m_strings;
    qint64 m_stringUses = 0;
};

namespace spreadsheet {

enum class ExportFailure { None, SourceNotOpened, WriteFailed, Cancelled };
struct ExportResult
{
    ExportFailure failure = ExportFailure::None;
    QString error; // why, in the program's language
    int recordCount = 0;
    int sheetCount = 0;
    int cutCells = 0; // cells whose text was longer than a cell takes, cut

    bool ok() const { return failure == ExportFailure::None; }
};

// Writes the table at `sourcePath` (the .edb extension may be given) as a workbook at `targetPath`:
// the field names as the header row, then every record in table order, every value as its text (a bytes
// field's cell stays empty). The table is read in one pass; the file is written beside the target and
// renamed into place, so a failed write leaves an earlier file whole. `progress` steps once per record,
// or once per ten records above 30 000; cancelled there, it writes nothing. `dataRowsPerSheet` is for tests
// that spill early.
ExportResult exportTableToSpreadsheet(const QString& sourcePath, const QString& targetPath,
    const ExportProgress& progress = {}, int dataRowsPerSheet = SpreadsheetWriter::dataRowsPerSheet);

} // namespace spreadsheet
