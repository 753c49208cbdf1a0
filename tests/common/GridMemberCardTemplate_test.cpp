/*
 * Builds the member registration card, checks its layout cell by cell, prints a filled copy to PDF
 * and shows it in the grid widget. The first test goes through a template file written by
 * buildMemberCardTemplate and loaded back; the others build the sheet in memory. cardCells holds
 * the 31 value cells, one per field number, each with its label in the column to its left.
 */
#include "common/MemberRecord.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/grid/GridWidget.h"
#include "foundation/logic/MemberCardTemplate.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

namespace {

// Where the card fill writes each member field, by field number.
struct CardCell
{
    int row;
    int column;
    int field;
};
// Entries follow field order, not position: field 6 sits at row 3, column 6 after field 5 on row
// 4, and row 11 holds fields 21, 23 and 24.
const CardCell cardCells[] = { { 2, 2, 1 }, { 2, 6, 2 }, { 3, 2, 3 }, { 3, 4, 4 }, { 4, 2, 5 }, { 3, 6, 6 },
    { 4, 4, 7 }, { 4, 6, 8 }, { 5, 2, 9 }, { 5, 4, 10 }, { 5, 6, 11 }, { 6, 2, 12 }, { 6, 4, 13 }, { 7, 2, 14 },
    { 8, 2, 15 }, { 8, 6, 16 }, { 9, 2, 17 }, { 9, 5, 18 }, { 10, 2, 19 }, { 10, 7, 20 }, { 11, 6, 21 }, { 12, 6, 22 },
    { 11, 2, 23 }, { 11, 4, 24 }, { 12, 2, 25 }, { 12, 4, 26 }, { 13, 2, 27 }, { 14, 2, 28 }, { 14, 6, 29 },
    { 15, 2, 30 }, { 16, 2, 31 } };

// pdftotext writes to standard output when given - as its output. The wait is at most 30 seconds,
// and a tool that cannot start gives an empty string, which fails the later contains checks.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(GridMemberCardTemplate, EveryMappedCellIsAFreeCellWithItsLabelBeside)
{
    ScopedDataDirectory dir;
    QString error;
    ASSERT_TRUE(buildMemberCardTemplate(dir.file(QStringLiteral("会员登记表.grd")), &error)) << error.toStdString();
    GridSheet card;
    ASSERT_TRUE(loadGridTemplate(card, dir.file(QStringLiteral("会员登记表.grd"))));
    ASSERT_EQ(card.sheetRowCount(), 16);
    for (const CardCell& c : cardCells) {
        SCOPED_TRACE(member::fieldName(c.field).toStdString());
        // The cell is empty, writable and the top left of its merge, and the cell left of it is its label.
        EXPECT_TRUE(card.cellText(c.row, c.column).isEmpty());
        EXPECT_FALSE(card.cellFormat(c.row, c.column).readOnly);
        const GridRange span = card.cellSpan(c.row, c.column);
        EXPECT_EQ(span.row, c.row);
        EXPECT_EQ(span.column, c.column);
        EXPECT_EQ(card.cellText(c.row, c.column - 1), member::fieldName(c.field));
    }
    // The picture cell at row 3, column 7 spans four rows, rows 3 to 6.
    EXPECT_EQ(card.cellFormat(3, 7).type, grid::PictureDataCell);
    EXPECT_EQ(card.cellSpan(3, 7).rowCount, 4);
    // The memo rows are single rows, so deleting one leaves the card whole.
    EXPECT_EQ(card.cellSpan(15, 2).rowCount, 1);
    EXPECT_EQ(card.cellSpan(16, 2).rowCount, 1);
    // GridRange reads as row, column, row count, column count: the title in row 1 spans all 7
    // columns.
    EXPECT_EQ(card.cellSpan(1, 1), (GridRange { 1, 1, 1, 7 }));
}

TEST(GridMemberCardTemplate, FilledCardPrintsOnOneA4Page)
{
    ScopedDataDirectory dir;
    GridSheet card;
    buildMemberCardSheet(card);
    card.setCellText(1, 1, QStringLiteral("鸿雁会员登记表"));
    card.setCellText(3, 2, QStringLiteral("张三"));
    card.setCellText(15, 2, QStringLiteral("父母健在，有一姐姐。"));
    // Deleting row 16 drops the last field row and its label, so 择偶条件 must not appear; row 15 is
    // then made 1100 tenths high and the card must still take one page.
    card.deleteSheetRows(16, 1);
    card.setRowHeight(15, 1, 1100);
    const QString pdf = dir.file(QStringLiteral("card.pdf"));
    ASSERT_TRUE(GridPrinter::printToPdf(card, pdf));
    EXPECT_EQ(GridPrinter::paginate(card).size(), 1);
    const QString text = pdfText(pdf);
    for (const QString& expected : { QStringLiteral("鸿雁会员登记表"), QStringLiteral("张三"),
             QStringLiteral("父母健在"), QStringLiteral("邮政编码"), QStringLiteral("家庭成员") })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("择偶条件")));
}

// Shows the card for a look (MATCHDESK_SHOW_CARD=seconds keeps it on screen for a screenshot).
TEST(GridMemberCardTemplate, ShowsInTheGrid)
{
    GridWidget grid;
    buildMemberCardSheet(grid.sheet());
    grid.sheet().setCellText(3, 2, QStringLiteral("张三"));
    grid.resize(900, 800);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.fitGridColumns();
    // After fitGridColumns the right edge of column 7, the card's last, lies within the viewport.
    EXPECT_LE(grid.cellRect(1, 7).right(), grid.viewport()->width());
    // Unset or non-numeric gives 0, so the test ends at once.
    const int seconds = qEnvironmentVariableIntValue("MATCHDESK_SHOW_CARD");
    if (seconds > 0)
        QTest::qWait(seconds * 1000);
}

} // namespace
