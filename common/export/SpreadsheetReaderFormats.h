#pragma once

#include "common/export/SpreadsheetReader.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// The number formats of a workbook: which of them show a date, a time or both, and the texts of numbers.
namespace spreadsheet::biffread {

// What a number format's code shows.
CellKind formatKind(const QString& code);
// What a built-in number format (one the workbook does not spell out) shows.
CellKind builtInFormatKind(int index);
// A number in its shortest form, whole numbers without a point or an exponent.
QString numberText(double value);

// The cell formats (XF records) of a workbook and the number formats they point to.
class NumberFormats
{
public:
    void addCellFormat(uint16_t numberFormat) { m_xfFormats.push_back(numberFormat); }
    void addNumberFormat(uint16_t index, const QString& code) { m_formatKinds.insert(index, formatKind(code)); }
    // What a number shown in cell format `xf` is.
    CellKind numberKind(uint16_t xf) const;

private:
    std::vector<uint16_t> m_xfFormats;
    QHash<uint16_t, CellKind> m_formatKinds;
};

} // namespace spreadsheet::biffread
