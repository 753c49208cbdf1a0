#include "members/windows/ListPrinting.h"

#include "common/ErrorText.h"
#include "common/MemberRecord.h"
#include "common/grid/GridPainter.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/ui/Application.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ProgressWindow.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/CategoryTree.h"
#include "members/windows/MainWindow.h"
#include "members/windows/PrintFieldsWindow.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace listprinting {

namespace {

constexpr int titleRows = 2; // the title and the field names
// Records read between two looks at the progress window, and the time of laying the pages out as a
// share of the reading (about a seventh).
constexpr int readBlockRows = 1024;
constexpr int layoutShare = 7;

// The width of a text as the sum of its characters' widths, each character measured once: close enough
// to pick a column's widest text among thousands without laying out every one of them.
class CharacterWidths
{
public:
    explicit CharacterWidths(const QFontMetricsF& metrics)
        : m_metrics(metrics)
    {
    }
    qreal width(const QString& text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            auto it = m_widths.constFind(c.unicode());
            if (it == m_widths.constEnd())
                it = m_widths.insert(c.unicode(), m_metrics.horizontalAdvance(c));
            sum += *it;
        }
        return sum;
    }

private:
    const QFontMetricsF& m_metrics;
    QHash<char16_t, qreal> m_widths;
};

// Widens the columns whose texts would not fit on one line (dates, telephone numbers, long names
// would wrap and be cut at the row's height): each column gets the width of its widest text, measured
// in the cells' font, and never less than the grid's default. The title row is left out; it spans
// every column. `keepGoing` is asked before each column; false stops there.
bool widenColumnsToTheirTexts(GridSheet& sheet, const std::function<bool()>& keepGoing)
{
    const QFontMetricsF metrics(GridPainter::cellFont(GridCellFormat(), QString()));
    CharacterWidths widths(metrics);
    for (int column = 1; column <= sheet.sheetColumnCount(); ++column) {
        if (!keepGoing())
            return false;
        QString widest;
        qreal widestWidth = -1;
        for (int row = titleRows; row <= sheet.sheetRowCount(); ++row) {
            const QString& text = sheet.cell(row, column).text;
            if (const qreal w = widths.width(text); w > widestWidth) {
                widest = text;
                widestWidth = w;
            }
        }
        const GridCellFormat& format = sheet.cellFormat(titleRows, column);
        const double needed = std::max(widestWidth, metrics.horizontalAdvance(widest)) * 1.05 + 2 * format.margin + 2;
        if (needed > sheet.columnWidth(column))
            sheet.setColumnWidth(column, 1, int(std::ceil(needed)));
    }
    return true;
}

// The columns from the first up to 卡号 and 姓名 when both lead the list (登记时间 may stand before them);
// none otherwise.
int identifyingColumnCount(const QStringList& fieldNames)
{
    const int card = int(fieldNames.indexOf(member::fieldName(member::cardNumberPosition)));
    const int name = int(fieldNames.indexOf(member::fieldName(member::namePosition)));
    const int last = std::max(card, name);
    return card >= 0 && name >= 0 && last <= 2 ? last + 1 : 0;
}

// A list whose columns go on over pages across begins each of them with the columns up to 卡号 and 姓名,
// so that every row there can be told to its member. The title is then merged over the other columns
// only, so that it heads each page once, over the columns that page goes on with.
void repeatIdentifyingColumns(GridSheet& sheet, const QStringList& fieldNames, const QString& title)
{
    const int columns = sheet.sheetColumnCount();
    const int identifying = identifyingColumnCount(fieldNames);
    if (identifying == 0 || identifying >= columns)
        return;
    sheet.setHeaderColumnCount(identifying);
    const QList<GridPrinter::Page> pages = GridPrinter::paginate(sheet);
    const auto across = std::count_if(pages.begin(), pages.end(),
        [&pages](const GridPrinter::Page& page) { return page.firstRow == pages.first().firstRow; });
    if (across <= 1) {
        sheet.setHeaderColumnCount(0);
        return;
    }
    sheet.splitCell(1, 1);
    sheet.setCellText(1, 1, QString());
    sheet.mergeCells({ 1, identifying + 1, 1, columns - identifying });
    sheet.setCellText(1, identifying + 1, title);
    sheet.setCellAlignment({ 1, identifying + 1, 1, 1 }, grid::TopCentre);
}

} // namespace

bool layOutListSheet(
    GridSheet& sheet, const QStringList& fieldNames, const QString& title, const std::function<bool()>& keepGoing)
{
    const auto goOn = [&keepGoing] { return !keepGoing || keepGoing(); };
    sheet.insertSheetRows(1, titleRows);
    const int columns = sheet.sheetColumnCount();
    sheet.mergeCells({ 1, 1, 1, columns });
    sheet.setCellText(1, 1, title);
    sheet.setCellAlignment({ 1, 1, 1, 1 }, grid::TopCentre);
    for (int column = 1; column <= std::min(columns, int(fieldNames.size())); ++column) {
        sheet.setCellText(2, column, fieldNames[column - 1]);
        sheet.setCellAlignment({ 2, column, 1, 1 }, grid::TopCentre);
    }
    sheet.addCellLines({ 2, 1, sheet.sheetRowCount() - 1, columns }, grid::LineAll);
    if (!widenColumnsToTheirTexts(sheet, goOn))
        return false;
    // A list longer than a page goes on with its title and field names on top of each page; a list wider
    // than a portrait page prints landscape, fitted to the page's width as far as it stays readable.
    sheet.setHeaderRowCount(titleRows);
    GridPrinter::fitToPaperWidth(sheet);
    repeatIdentifyingColumns(sheet, fieldNames, title);
    return true;
}

std::optional<QString> listTitle(QString* error)
{
    const std::optional<QString> unitName = basicsettings::readUnitName(error);
    if (!unitName)
        return std::nullopt;
    return basicsettings::unitTitle(*unitName) + QStringLiteral("会员登记表");
}

bool buildListSheet(
    const QString& tableName, const QString& title, GridSheet& sheet, QString* error, const BuildProgress& progress)
{
    GridTableProvider provider;
    if (!provider.setProviderTable(datastore::dataPath(tableName)))
        return errortext::fail(error, QStringLiteral("无法打开表 %1：%2").arg(tableName, provider.errorString()));
    const GridSheet& table = provider.sheet();
    const int rows = table.sheetRowCount();
    const int columns = table.sheetColumnCount();
    // The records are read a block at a time, so that a long list shows how far it is and stops between
    // blocks; laying the pages out counts as a share of the reading.
    const qint64 total = qint64(rows) + rows / layoutShare + 1;
    const QString reading = QStringLiteral("正在读取要打印的会员资料……");
    const QString layingOut = QStringLiteral("正在排列打印的页……");
    const auto stop = [&] {
        sheet.resetSheet(0, 0);
        if (error)
            error->clear();
        return false;
    };
    sheet.resetSheet(0, columns);
    for (int column = 1; column <= columns; ++column)
        sheet.setColumnWidth(column, 1, table.columnWidth(column));
    sheet.setPrintSettings(table.printSettings());
    GridSheet block;
    for (int first = 1; first <= rows; first += readBlockRows) {
        if (progress && !progress(first - 1, total, reading))
            return stop();
        table.copyRangeTo({ first, 1, std::min(readBlockRows, rows - first + 1), columns }, block);
        sheet.appendSheetFrom(block);
    }
    const QStringList fieldNames = provider.fieldNames();
    provider.setProviderTable(QString());
    // Laying out is asked once per column (measuring its texts, most of its work).
    int column = 0;
    const bool laidOut = layOutListSheet(sheet, fieldNames, title, [&] {
        return !progress || progress(rows + column++ * (total - rows) / std::max(1, columns), total, layingOut);
    });
    if (!laidOut || (progress && !progress(total, total, layingOut)))
        return stop();
    return true;
}

PrintSource currentPrintSource(const QTreeWidget* tree)
{
    if (programState().listShowsQueryResult == 1)
        return { PrintSource::QueryResult, {}, {} };
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return { PrintSource::NoMembers, {}, {} };
    if (treeItemIndex(const_cast<QTreeWidget*>(tree), item) == 0)
        return { PrintSource::AllMembers, {}, {} };
    if (item->childCount() == 0 && item->parent())
        return { PrintSource::CategoryValue, item->parent()->text(0), item->text(0) };
    return { PrintSource::NoMembers, {}, {} };
}

} // namespace listprinting

namespace {

// Builds the printed list of `tableName` and shows it in the print preview.
void previewTable(const QString& tableName, QWidget* parent)
{
    GridSheet sheet;
    QString error;
    const std::optional<QString> title = listprinting::listTitle(&error);
    if (!title) {
        ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(error), ui::messageflags::Error,
            QStringLiteral("错误"));
        ui::endProgram(1);
        return;
    }
    bool built = false;
    bool cancelled = false;
    {
        ui::ProgressWindow window(QStringLiteral("正在读取要打印的会员资料……"), parent);
        built = listprinting::buildListSheet(
            tableName, *title, sheet, &error, [&window](qint64 done, qint64 total, const QString& stage) {
                return window.setProgress(done, total, stage);
            });
        cancelled = window.wasCancelled();
    }
    // Stopped by its operator, nothing is shown: the main window stays as it was.
    if (cancelled)
        return;
    if (!built) {
        ui::messageBox(QStringLiteral("不能打印列表：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    GridPrinter::previewGrid(sheet, parent);
}

} // namespace

void printMemberList(QWidget* parent)
{
    previewTable(datastore::queryResultTable, parent);
}

void printChosenFields(MainWindow* mainWindow)
{
    ProgramState& state = programState();
    {
        PrintFieldsWindow window(mainWindow);
        ui::loadDialog(window);
    }
    if (state.printFieldsChosen != 1)
        return;
    previewTable(listprinting::printTable, mainWindow);
    state.printFieldsChosen = 0;
}
