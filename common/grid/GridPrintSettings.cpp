/*
 * Converts print settings to and from a flat list of 19 variants. toRecord writes the fields in
 * the header's order, with booleans as 0 or 1. fromRecord reads them back and accepts any integer
 * type, or a double without a fraction, for the number fields, but only a string for field 11. It
 * then checks each value's range and answers nothing on the first failure, with the message in the
 * optional error string.
 */
#include "common/grid/GridPrintSettings.h"

#include <QMetaType>

namespace {

// Answers an int only for integer-typed variants or whole-valued doubles within ±1,000,000.
// Strings, booleans and other types give nothing: 3.0 gives 3, while 2.5 or a string holding 3
// give nothing.
std::optional<int> wholeNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // The bound keeps the int conversion below exact, so 1,000,001 fails here even though it
        // fits in an int.
        if (!ok || n < -1000000 || n > 1000000)
            return std::nullopt;
        return int(n);
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Round-tripping through qlonglong detects a fraction: 2.5 comes back as 2, which differs,
        // so it fails.
        if (d != double(qlonglong(d)) || d < -1000000 || d > 1000000)
            return std::nullopt;
        return int(d);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QVariantList GridPrintSettings::toRecord() const
{
    // Booleans go out as 0 or 1 ints because wholeNumber rejects bool variants when fromRecord
    // reads the record back. The order must match the indices fromRecord reads.
    return { orientation, paper, topMargin, bottomMargin, leftMargin, rightMargin, scale, int(centreHorizontally),
        int(centreVertically), int(printEmptyGridLines), title, int(pageNumbers), int(greyScale), firstPageNumber,
        pageOrder, copies, int(collate), fromPage, toPage };
}

std::optional<GridPrintSettings> GridPrintSettings::fromRecord(const QVariantList& record, QString* error)
{
    // The message is stored only when the caller passed an error string.
    auto fail = [error](const QString& message) -> std::optional<GridPrintSettings> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (record.size() != recordFieldCount)
        return fail(QStringLiteral("打印设置应有19项，收到%1项").arg(record.size()));
    // Slot 10 stays 0 and unused, because the title is read separately as text.
    int n[recordFieldCount] = {};
    for (int i = 0; i < recordFieldCount; ++i) {
        if (i == 10)
            continue;
        const auto value = wholeNumber(record.at(i));
        if (!value)
            return fail(QStringLiteral("打印设置第%1项不是整数").arg(i + 1));
        n[i] = *value;
    }
    // Only a genuine QString variant passes; a number here fails even though it could convert to
    // text.
    if (record.at(10).metaType().id() != QMetaType::QString)
        return fail(QStringLiteral("打印设置第11项不是文本"));

    GridPrintSettings s;
    s.orientation = n[0];
    s.paper = n[1];
    s.topMargin = n[2];
    s.bottomMargin = n[3];
    s.leftMargin = n[4];
    s.rightMargin = n[5];
    s.scale = n[6];
    s.centreHorizontally = n[7] != 0;
    s.centreVertically = n[8] != 0;
    s.printEmptyGridLines = n[9] != 0;
    s.title = record.at(10).toString();
    s.pageNumbers = n[11] != 0;
    s.greyScale = n[12] != 0;
    s.firstPageNumber = n[13];
    s.pageOrder = n[14];
    s.copies = n[15];
    s.collate = n[16] != 0;
    s.fromPage = n[17];
    s.toPage = n[18];
    // Range checks run only after every field has been read, so a wrong type is reported before
    // any range error. A toPage of -1 and a fromPage of 0 pass as the open ends of the range.
    if (s.orientation != 1 && s.orientation != 2)
        return fail(QStringLiteral("打印方向应为1或2"));
    if (s.paper < 1 || s.paper > 6)
        return fail(QStringLiteral("纸张代码应为1到6"));
    for (int margin : { s.topMargin, s.bottomMargin, s.leftMargin, s.rightMargin })
        if (margin < 0 || margin > 2000)
            return fail(QStringLiteral("页边距超出范围"));
    // scale must be one of the Scale values 0 to 2, and pageOrder must be 0 or 1.
    if (s.scale < 0 || s.scale > 2 || s.pageOrder < 0 || s.pageOrder > 1)
        return fail(QStringLiteral("缩放方式或页序超出范围"));
    if (s.copies < 1 || s.copies > 999 || s.fromPage < 0 || s.toPage < -1 || s.firstPageNumber < 0)
        return fail(QStringLiteral("份数或页码超出范围"));
    return s;
}
