/*
 * Lays out the installed member registration card as a 7-column, 16-row grid and can save it as a
 * template file. buildMemberCardSheet shapes a GridSheet it is handed: sizes, merged value cells,
 * a bold centred title, shaded read-only labels, a photo cell and lines. buildMemberCardTemplate
 * builds such a sheet on its own and writes it to the given path.
 */
#include "foundation/logic/MemberCardTemplate.h"

#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"

namespace {

constexpr int columns = 7;
constexpr int rows = 16;
// 180 mm across: fits A4 portrait inside the default 15 mm margins.
constexpr int columnWidths[columns] = { 220, 330, 280, 200, 220, 300, 250 };
constexpr int titleHeight = 150;
constexpr int rowHeight = 80;
constexpr int memoHeight = 550;
constexpr int labelBackground = 0xF0F0F0;

struct Label
{
    int row;
    int column;
    const char* text;
};

// Each label sits left of the cell the fill writes.
constexpr Label labels[] = { { 2, 1, "登记时间" }, { 2, 5, "卡号" }, { 3, 1, "姓名" }, { 3, 3, "性别" },
    { 3, 5, "民族" }, { 4, 1, "出生年月日" }, { 4, 3, "国籍" }, { 4, 5, "户口所在地" }, { 5, 1, "身高" },
    { 5, 3, "体重" }, { 5, 5, "籍贯" }, { 6, 1, "健康状况" }, { 6, 3, "有无其他病史" }, { 7, 1, "工作单位" },
    { 8, 1, "所学专业" }, { 8, 5, "职务" }, { 9, 1, "学历" }, { 9, 4, "职称" }, { 10, 1, "家庭地址" },
    { 10, 6, "邮政编码" }, { 11, 1, "婚姻情况" }, { 11, 3, "住房情况" }, { 11, 5, "联系电话一" }, { 12, 1, "子女情况" },
    { 12, 3, "私家车" }, { 12, 5, "联系电话二" }, { 13, 1, "爱好与特长" }, { 14, 1, "月收入" }, { 14, 5, "年薪" },
    { 15, 1, "家庭成员" }, { 16, 1, "择偶条件" } };

// Value cells that span more than one column (or the photo's rows).
constexpr GridRange merges[] = { { 1, 1, 1, 7 }, { 2, 2, 1, 3 }, { 2, 6, 1, 2 }, { 3, 7, 4, 1 }, { 6, 4, 1, 3 },
    { 7, 2, 1, 6 }, { 8, 2, 1, 3 }, { 8, 6, 1, 2 }, { 9, 2, 1, 2 }, { 9, 5, 1, 3 }, { 10, 2, 1, 4 }, { 11, 6, 1, 2 },
    { 12, 6, 1, 2 }, { 13, 2, 1, 6 }, { 14, 2, 1, 3 }, { 14, 6, 1, 2 }, { 15, 2, 1, 6 }, { 16, 2, 1, 6 } };

} // namespace

void buildMemberCardSheet(GridSheet& sheet)
{
    sheet.resetSheet(rows, columns);
    for (int c = 1; c <= columns; ++c)
        sheet.setColumnWidth(c, 1, columnWidths[c - 1]);
    sheet.setRowHeight(1, 1, titleHeight);
    // The second argument counts rows: rows 2 to 14 take rowHeight and the memo rows 15 and 16
    // take memoHeight, so rows 1 to 16 are all sized (150 + 13 × 80 + 2 × 550 = 2290 in all).
    sheet.setRowHeight(2, 13, rowHeight);
    sheet.setRowHeight(15, 2, memoHeight);
    // Each range reads row, column, row count, column count: {1,1,1,7} makes the title one cell
    // across all seven columns, and {3,7,4,1} gives the photo rows 3 to 6 of the last column.
    for (const GridRange& m : merges)
        sheet.mergeCells(m);

    sheet.setCellText(1, 1, QStringLiteral("会员登记表"));
    sheet.setCellAlignment({ 1, 1, 1, 1 }, grid::MiddleCentre);
    sheet.setCellFontSize({ 1, 1, 1, 1 }, 70);
    sheet.setCellFontStyle({ 1, 1, 1, 1 }, grid::FontBold);

    for (const Label& label : labels) {
        // Each label is a single cell, never merged, so the range is 1 by 1.
        const GridRange cell { label.row, label.column, 1, 1 };
        sheet.setCellText(label.row, label.column, QString::fromUtf8(label.text));
        sheet.setCellAlignment(cell, grid::MiddleCentre);
        sheet.setCellBackgroundColour(cell, labelBackground);
        // Labels are made read-only; only the value cells beside them stay writable.
        sheet.setCellReadOnly(cell, true);
    }
    // The long memo texts start at the top left and wrap.
    sheet.setCellAlignment({ 15, 2, 2, 1 }, grid::TopLeft);

    // (3,7) is the top left of the photo's four-row merge, so the picture type, fit and margin go
    // on that cell.
    sheet.setCellType({ 3, 7, 1, 1 }, grid::PictureDataCell);
    sheet.setCellAlignment({ 3, 7, 1, 1 }, grid::PictureFitCentred);
    sheet.setCellMargin({ 3, 7, 1, 1 }, 5);

    // Starts at row 2 and spans rows - 1 = 15 rows, so rows 2 to 16 are ruled and the title row
    // has no lines.
    sheet.addCellLines({ 2, 1, rows - 1, columns }, grid::LineAll);
}

// The result and any error text are those of saveGridTemplate.
bool buildMemberCardTemplate(const QString& grdPath, QString* error)
{
    GridSheet sheet;
    buildMemberCardSheet(sheet);
    return saveGridTemplate(sheet, grdPath, error);
}
