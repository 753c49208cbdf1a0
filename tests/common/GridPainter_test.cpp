#include "common/grid/GridPainter.h"
#include "common/grid/GridSheet.h"
#include "tests/common/PaintedSheet.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

constexpr double pixelsPerTenth = 3;

struct FitCase
{
    const char* name;
    int columnWidth;
    int rowHeight;
    int alignment;
    const char* text;
};

// The cell (2,2) of a 3 by 3 sheet holds the text; its neighbours are empty, so any ink outside the cell
// is text that ran out of it.
void fillSheet(GridSheet& sheet, const FitCase& c)
{
    sheet.resetSheet(3, 3);
    sheet.setColumnWidth(2, 1, c.columnWidth);
    sheet.setRowHeight(2, 1, c.rowHeight);
    sheet.setCellAlignment({ 2, 2, 1, 1 }, c.alignment);
    sheet.setCellText(2, 2, QString::fromUtf8(c.text));
}

// The ink of `text` drawn in `font` wrapped at `width` tenths, with room enough for all of it.
int inkOfWholeText(const QString& text, const QFont& font, double width, int flags)
{
    QImage image(int(width * pixelsPerTenth) + 60, 2000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(pixelsPerTenth, pixelsPerTenth);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, width, 2000 / pixelsPerTenth), (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop, text);
    p.end();
    return paintedsheet::inkIn(image).pixels;
}

class GridPainterFitTest : public ::testing::TestWithParam<FitCase>
{
};

// Values of the member card's narrow cells, a word without a break and a text of many lines: each shows
// every glyph whole, inside the cell's margins, never cut at the cell's border.
TEST_P(GridPainterFitTest, TextTooLongForItsCellShowsWholeInsideIt)
{
    const FitCase& c = GetParam();
    GridSheet sheet;
    fillSheet(sheet, c);
    const paintedsheet::Painted painted = paintedsheet::paint(sheet, pixelsPerTenth);
    const QRect inner = painted.innerRect(sheet, 2, 2);
    const paintedsheet::Ink all = paintedsheet::inkIn(painted.image);
    const paintedsheet::Ink inside = paintedsheet::inkIn(painted.image, inner);
    ASSERT_GT(inside.pixels, 0);
    EXPECT_EQ(all.pixels, inside.pixels) << "ink outside the cell's margins";
    // A glyph cut by a clip leaves ink on the clip's edge; a whole glyph keeps clear of the margins.
    EXPECT_TRUE(inner.adjusted(1, 1, -1, -1).contains(inside.bounds))
        << "ink " << inside.bounds.top() << ".." << inside.bounds.bottom() << " in " << inner.top() << ".."
        << inner.bottom();

    // Every glyph is painted: as much ink as the text drawn with room to spare in the same font.
    const QRectF cell(sheet.columnWidth(1), sheet.rowHeight(1), c.columnWidth, c.rowHeight);
    const GridCellFormat& format = sheet.cellFormat(2, 2);
    const QRectF innerTenths = cell.adjusted(format.margin, format.margin, -format.margin, -format.margin);
    QImage probe(1, 1, QImage::Format_RGB32);
    const GridPainter::TextPlacement placed = GridPainter::placeText(sheet.cellText(2, 2),
        GridPainter::cellFont(format, QString()), cell, innerTenths, Qt::AlignLeft | Qt::AlignVCenter, &probe);
    ASSERT_TRUE(placed.whole);
    EXPECT_LT(placed.font.pixelSize(), format.fontSize);
    EXPECT_NEAR(inside.pixels, inkOfWholeText(sheet.cellText(2, 2), placed.font, innerTenths.width(), placed.flags),
        inside.pixels * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridPainterFitTest,
    ::testing::Values(FitCase { "Residence", 300, 80, grid::MiddleLeft, "北京市海淀区中关村" },
        FitCase { "Housing", 200, 80, grid::MiddleLeft, "有房有贷款" },
        FitCase { "Car", 200, 80, grid::MiddleCentre, "有（大众帕萨特）" },
        FitCase { "WordWithoutBreak", 180, 60, grid::TopLeft, "WWWWWWWWWWWWWWWW" },
        FitCase { "ManyLines", 400, 150, grid::TopLeft,
            "父母均已退休，身体健康。\n有一姐姐在上海工作，已婚。\n弟弟在读大学。\n祖父母住在老家。" }),
    [](const auto& info) { return std::string(info.param.name); });

// A text that fits its cell, on one line or on lines it wraps to, is drawn as it always was: the cell's own
// font at the inner rect's place.
TEST(GridPainter, TextThatFitsKeepsItsFontAndPlace)
{
    const FitCase cases[] = {
        { "one line", 300, 80, grid::MiddleLeft, "张三" },
        { "centred", 300, 80, grid::MiddleCentre, "2006-05-03" },
        { "wrapped lines", 600, 550, grid::TopLeft, "父母健在，有一姐姐。喜欢旅游、读书和摄影，性格开朗。" },
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        GridSheet sheet;
        fillSheet(sheet, c);
        const paintedsheet::Painted painted = paintedsheet::paint(sheet, pixelsPerTenth);

        QImage expected(painted.image.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.scale(pixelsPerTenth, pixelsPerTenth);
        const GridCellFormat& format = sheet.cellFormat(2, 2);
        p.setFont(GridPainter::cellFont(format, QString()));
        const QRectF inner = QRectF(sheet.columnWidth(1), sheet.rowHeight(1), c.columnWidth, c.rowHeight)
                                 .adjusted(format.margin, format.margin, -format.margin, -format.margin);
        const int alignment = c.alignment == grid::TopLeft ? Qt::AlignTop | Qt::AlignLeft
            : c.alignment == grid::MiddleCentre            ? Qt::AlignCenter
                                                           : Qt::AlignVCenter | Qt::AlignLeft;
        p.drawText(inner, alignment | Qt::TextWordWrap, QString::fromUtf8(c.text));
        p.end();
        EXPECT_EQ(painted.image, expected);
    }
}

// A text the cell cannot hold even in the smallest font shows what fits and stays inside its cell.
TEST(GridPainter, TextTooLongEvenForTheSmallestFontStaysInItsCell)
{
    const FitCase c { "too long", 200, 60, grid::MiddleLeft, "" };
    GridSheet sheet;
    fillSheet(sheet, c);
    sheet.setCellText(2, 2, QString(200, QChar(0x6C49)));
    const paintedsheet::Painted painted = paintedsheet::paint(sheet, pixelsPerTenth);
    const paintedsheet::Ink all = paintedsheet::inkIn(painted.image);
    EXPECT_GT(all.pixels, 0);
    EXPECT_EQ(all.pixels, paintedsheet::inkIn(painted.image, painted.cellRect(sheet, 2, 2)).pixels);
}

} // namespace
