#include "tests/fuzz/FuzzTargets.h"

#include "common/export/SpreadsheetReader.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/pdf/PdfMissingText.h"
#include "common/records/RecordTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace fuzz {

void gridTemplate(const std::uint8_t* data, std::size_t size)
{
    GridSheet sheet;
    GridTemplateFile::decode(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), sheet);
}

bool recordTable(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString base = QDir(folder.path()).filePath(QStringLiteral("t"));
    {
        QFile file(base + QStringLiteral(".edb"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    records::RecordTable table;
    const bool opened = table.open(base);
    if (opened) {
        // Walk every record and field, as a window showing the table would.
        for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1))
            for (int f = 1; f <= table.fieldCount(); ++f)
                table.readField(f);
    }
    table.close();
    return opened;
}

bool spreadsheetReader(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool file
        = bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0")) || bytes.startsWith(QByteArrayLiteral("PK\x03\x04"));
    const spreadsheet::ReadResult read = file ? spreadsheet::SpreadsheetReader::readFileBytes(bytes)
                                              : spreadsheet::SpreadsheetReader::readStream(bytes);
    if (!read)
        return false;
    // What the import takes: each sheet's header row, column by column, then the cells that exist, row by
    // row. Walking every row across every column would spend seconds on a sheet with one far cell.
    for (const spreadsheet::Worksheet& sheet : read.workbook->worksheets()) {
        read.workbook->rowTexts(sheet, 0, sheet.columnCount());
        for (int row = 1; row < sheet.rowCount(); ++row)
            for (const spreadsheet::SheetCell& cell : sheet.rowCells(row))
                read.workbook->cellText(cell);
    }
    return true;
}

bool pdfText(const std::uint8_t* data, std::size_t size)
{
    // Fonts need Qt Gui's application; libFuzzer's main makes none.
    static int argc = 1;
    static char name[] = "fuzz_pdfText";
    static char* argv[] = { name, nullptr };
    static const QGuiApplication* application = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    static const QList<pdf::DrawnCharacter> drawn = [] {
        pdf::PrintedCharacters printed;
        printed.add(QFont(), QStringLiteral("𠮷𪚥𠀁"));
        return printed.drawnCharacters();
    }();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    return !pdf::missingTextUpdate(bytes, drawn).isEmpty();
}

} // namespace fuzz
