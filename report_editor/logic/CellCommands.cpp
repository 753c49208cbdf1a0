#include "report_editor/logic/CellCommands.h"

#include "common/grid/GridSheet.h"
#include "common/records/RecordTable.h"

#include <QHash>
#include <QList>

#include <opencc/opencc.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace cellcommands {

void applyRangeOperation(GridSheet& sheet, const GridRange& range, RangeOperation operation, int value)
{
    switch (operation) {
    case RangeOperation::Alignment:
        sheet.setCellAlignment(range, value);
        break;
    case RangeOperation::InputType:
        sheet.setCellInputType(range, value);
        break;
    case RangeOperation::CellType:
        sheet.setCellType(range, value);
        break;
    case RangeOperation::AddLines:
        sheet.addCellLines(range, value);
        break;
    case RangeOperation::ClearLines:
        sheet.clearCellLines(range, value);
        break;
    case RangeOperation::ReadOnly:
        sheet.setCellReadOnly(range, value != 0);
        break;
    case RangeOperation::PasswordInput:
        sheet.setCellPasswordInput(range, value != 0);
        break;
    case RangeOperation::Clear:
        sheet.clearCells(range);
        break;
    case RangeOperation::Merge:
        sheet.mergeCells(range);
        break;
    }
}

int fontSizeFromPoints(double points)
{
    return int(std::trunc(points * 10.0 / 2.8368));
}

int fontStyleBits(bool bold, bool italic, bool underline, bool strikeOut)
{
    return (bold ? grid::FontBold : 0) | (italic ? grid::FontItalic : 0) | (underline ? grid::FontUnderline : 0)
        | (strikeOut ? grid::FontStrikeOut : 0);
}

namespace {

// One OpenCC converter per configuration, opened at its first use and kept: opening reads the
// dictionaries, which costs far more than converting a sheet.
class OpenCcConverter
{
public:
    explicit OpenCcConverter(const char* config)
        : m_handle(opencc_open(config))
    {
    }
    ~OpenCcConverter()
    {
        if (isOpen())
            opencc_close(m_handle);
    }
    bool isOpen() const { return m_handle != reinterpret_cast<opencc_t>(-1); }

    // The text converted; the text itself when the converter could not be opened.
    QString convert(const QString& text) const
    {
        if (!isOpen() || text.isEmpty())
            return text;
        const QByteArray utf8 = text.toUtf8();
        char* converted = opencc_convert_utf8(m_handle, utf8.constData(), size_t(utf8.size()));
        if (!converted)
            return text;
        const QString result = QString::fromUtf8(converted);
        opencc_convert_utf8_free(converted);
        return result;
    }

private:
    opencc_t m_handle;
};

const OpenCcConverter& converter(const char* config)
{
    static QHash<QByteArray, std::shared_ptr<OpenCcConverter>> converters;
    auto& c = converters[QByteArray(config)];
    if (!c)
        c = std::make_shared<OpenCcConverter>(config);
    return *c;
}

} // namespace

QString convertCodePage(const QString& text, Conversion direction)
{
    switch (direction) {
    case Conversion::GbkToBig5:
        return converter("s2t.json").convert(text);
    case Conversion::Big5ToGbk:
        return converter("t2s.json").convert(text);
    case Conversion::GbkToSjis:
        return converter("t2jp.json").convert(converter("s2t.json").convert(text));
    case Conversion::SjisToGbk:
        return converter("t2s.json").convert(converter("jp2t.json").convert(text));
    }
    return text;
}

namespace {

// Converts many texts in one pass of the converter, joined by a separator that no dictionary entry holds
// (so no phrase reaches across two texts); one by one when a text holds the separator itself.
QStringList convertTexts(const QStringList& texts, Conversion direction)
{
    constexpr QChar separator(0x1E);
    // Long inputs cost the converter more per character than short ones: a few hundred texts at a time.
    constexpr qsizetype batch = 256;
    QStringList converted;
    converted.reserve(texts.size());
    for (qsizetype from = 0; from < texts.size(); from += batch) {
        const QStringList part = texts.mid(from, batch);
        bool separable = true;
        for (const QString& t : part)
            separable = separable && !t.contains(separator);
        if (separable) {
            const QStringList done = convertCodePage(part.join(separator), direction).split(separator);
            if (done.size() == part.size()) {
                converted << done;
                continue;
            }
        }
        for (const QString& t : part)
            converted << convertCodePage(t, direction);
    }
    return converted;
}

} // namespace

int convertAllCells(GridSheet& sheet, Conversion direction)
{
    struct Cell
    {
        int row;
        int column;
    };
    QList<Cell> cells;
    QStringList texts;
    for (int r = 1; r <= sheet.sheetRowCount(); ++r) {
        for (int c = 1; c <= sheet.sheetColumnCount(); ++c) {
            const QString& text = sheet.cell(r, c).text;
            if (text.isEmpty())
                continue;
            cells.append({ r, c });
            texts.append(text);
        }
    }
    const QStringList converted = convertTexts(texts, direction);
    QList<Cell> changed;
    {
        // Each written cell would tell the views to lay the sheet out again; they hear of it once below.
        const QSignalBlocker blocker(&sheet);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (converted[i] == texts[i])
                continue;
            sheet.setCellText(cells[i].row, cells[i].column, converted[i]);
            changed.append(cells[i]);
        }
    }
    // A sheet bound to a table writes each edited cell into its record.
    for (const Cell& c : std::as_const(changed))
        emit sheet.cellEdited(c.row, c.column);
    emit sheet.sheetChanged();
    return int(changed.size());
}

TableConversion convertTable(
    const QString& tablePath, Conversion direction, const std::function<void(qint64 done, qint64 total)>& progress)
{
    TableConversion result;
    records::RecordTable table;
    if (!table.open(tablePath)) {
        result.error = table.errorString();
        return result;
    }
    // Member tables repeat their texts (categories, places, names): each distinct text is converted once.
    QHash<QString, QString> converted;
    const auto rewrite = [&converted, direction](const QString& text) {
        const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (plain)
            return text;
        auto it = converted.constFind(text);
        if (it == converted.constEnd())
            it = converted.insert(text, convertCodePage(text, direction));
        return *it;
    };
    records::RecordTable::RewriteCounts counts;
    result.ok = table.rewriteTexts(rewrite, &counts, progress);
    if (!result.ok)
        result.error = table.errorString();
    result.changed = counts.changed;
    result.tooLong = counts.tooLong;
    return result;
}

} // namespace cellcommands
