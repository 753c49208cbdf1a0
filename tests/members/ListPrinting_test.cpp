/*
 * Tests member-list printing at three levels: `listprinting` building and laying out a
 * `GridSheet`, printing a result table straight to paper, and the main window's menu and toolbar
 * print commands. `SetUp` writes four members and a display-field table whose order fixes the
 * list's columns. It also points `GridPrinter` at a PDF file, so each test reads the printed pages
 * back as text lines and compares them with the expected title, field-name line and member rows.
 * Tests driving the window answer the print-field window through `expectDialog` and the progress
 * dialogs through `CancelProgress`. They then check the shared program state, the data tables left
 * behind and `GridPrinter`'s preview count.
 */
#include "tests/members/MemberFixture.h"
#include "tests/members/PrintedPdf.h"
#include "tests/support/CancelProgress.h"
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/grid/GridPainter.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/logic/ResultSet.h"
#include "members/windows/ExitProcedure.h"
#include "members/windows/ListPrinting.h"
#include "members/windows/MainWindow.h"
#include "members/windows/PrintFieldsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace testing_ui = ui::testing;

namespace {

const QString title = QStringLiteral("禾岫鸿雁会员登记表");
const QString card = QStringLiteral("卡号");
const QString name = QStringLiteral("姓名");
const QString sex = QStringLiteral("性别");
const QString nation = QStringLiteral("民族");

QString tablePath(const QString& table)
{
    return datastore::dataPath(table);
}

// Replaces every record of the display-field table with one record per name, in the given order. A
// failed ASSERT here returns only from this helper, but the failure still fails the test.
void writeDisplayFields(const QStringList& names)
{
    records::RecordTable table;
    ASSERT_TRUE(table.open(tablePath(datastore::displayFieldTable)));
    ASSERT_TRUE(table.removeAllRecords());
    for (const QString& n : names)
        ASSERT_TRUE(table.addRecord({ records::Value(n) }));
}

// Starts at the first top-level item and descends one level per step, matching column 0's text. An
// empty path gives that root item. A step with no match gives nullptr, and every later step stays
// nullptr because the inner loop checks `item`. If two children share a text, the last one wins.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (const QString& step : path) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0) == step)
                next = item->child(i);
        item = next;
    }
    return item;
}

// Four members; the list shows 卡号, 姓名 and 民族 after 登记时间.
class ListPrintingTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Sets the operator name in the program state shared by all windows, before any window
        // opens.
        programState().currentOperatorName = QStringLiteral("管理员");
        ASSERT_TRUE(datastore::writeCategoryList(nation, { QStringLiteral("汉族"), QStringLiteral("回族") }));
        writeMemberTable(tablePath(datastore::memberTable),
            {
                { { card, "A1" }, { name, "甲" }, { sex, "男" }, { nation, "汉族" }, { "登记时间", "2006-01-01" } },
                { { card, "A2" }, { name, "乙" }, { sex, "女" }, { nation, "汉族" }, { "登记时间", "2006-01-02" } },
                { { card, "A3" }, { name, "丙" }, { sex, "男" }, { nation, "回族" }, { "登记时间", "2006-01-03" } },
                { { card, "A4" }, { name, "丁" }, { sex, "女" }, { nation, "回族" }, { "登记时间", "2006-01-04" } },
            });
        // This order gives the printed field-name line "登记时间 卡号 姓名 民族" that the window tests
        // expect.
        writeDisplayFields({ QStringLiteral("登记时间"), card, name, nation });
        pdf = data.file(QStringLiteral("list.pdf"));
        // Prints from here on go to `pdf` instead of a printer. `TearDown` resets the output to an
        // empty string.
        GridPrinter::setTestOutput(pdf);
    }
    void TearDown() override
    {
        GridPrinter::setTestOutput(QString());
        // Deletes every parentless top-level window, then flushes the deferred deletes at once, so
        // no main window or dialog from this test survives into the next.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!window->parentWidget())
                window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowTest::TearDown();
    }

    MainWindow* openWindow()
    {
        // Loads the window, makes it active and waits for that, then runs pending events so the
        // window is settled before the test drives it. EXPECT is used rather than ASSERT, so the
        // window is returned even if it never became active.
        auto* window = newMainWindow();
        ui::loadIndependent(window);
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
        return window;
    }

    // The main window listing every member of `count` made anew: M1, M2, … named 会员, 汉族.
    MainWindow* openWindowListing(int count)
    {
        QList<MemberFields> many;
        for (int i = 1; i <= count; ++i)
            many.append({ { card, QStringLiteral("M%1").arg(i) }, { name, QStringLiteral("会员") }, { nation, "汉族" },
                { "登记时间", "2006-01-01" } });
        // Rewrites the member table, so the four fixture members are replaced by these.
        writeMemberTable(tablePath(datastore::memberTable), many);
        MainWindow* w = openWindow();
        // Selecting the root item and refreshing makes the list show every member.
        w->categoryTree()->setCurrentItem(treeItem(w->categoryTree(), {}));
        w->refreshMemberList();
        return w;
    }

    // The toolbar's 打印 with the print-field window answered by `answer`.
    void printFromToolbar(MainWindow* w, std::function<void(PrintFieldsWindow&)> answer)
    {
        // The handler must be registered before `printChosenFields` opens the dialog. The cast
        // relies on that dialog being a `PrintFieldsWindow`.
        testing_ui::expectDialog([answer](QWidget& dialog) { answer(static_cast<PrintFieldsWindow&>(dialog)); });
        printChosenFields(w);
    }
    static void confirm(PrintFieldsWindow& window) { window.confirmButton()->click(); }

    QString pdf;
};

TEST_F(ListPrintingTest, LayoutHasTheMergedTitleTheFieldNamesAndEveryLine)
{
    // With no filter every fixture member is copied, as the row count below shows.
    ASSERT_TRUE(resultset::copyMembersToResult({}, { card, name, nation }));
    GridSheet sheet;
    QString error;
    ASSERT_TRUE(listprinting::buildListSheet(datastore::queryResultTable, title, sheet, &error)) << error.toStdString();
    // 6 rows: the title, the field names and the four members. 3 columns: one per copied field.
    ASSERT_EQ(sheet.sheetRowCount(), 6);
    ASSERT_EQ(sheet.sheetColumnCount(), 3);
    // Row 1, columns 1 to 3: the title spans the whole width.
    EXPECT_EQ(sheet.mergedRanges(), QList<GridRange>({ { 1, 1, 1, 3 } }));
    EXPECT_EQ(sheet.cellText(1, 1), title);
    EXPECT_EQ(sheet.cellFormat(1, 1).alignment, grid::TopCentre);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(sheet.cellText(2, c), (QStringList { card, name, nation }[c - 1]));
        EXPECT_EQ(sheet.cellFormat(2, c).alignment, grid::TopCentre);
    }
    EXPECT_EQ(sheet.cellText(3, 1), QStringLiteral("A1"));
    // Row 6 is the fourth member A4, and column 3 is its 民族.
    EXPECT_EQ(sheet.cellText(6, 3), QStringLiteral("回族"));
    // Every edge from the top of row 2 to the bottom of the last row, none above.
    for (int r = 2; r <= 7; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_TRUE(sheet.hasHorizontalLine(r, c)) << r << "," << c;
    // Three columns have four vertical edges, so c = 4 is the right edge of column 3.
    for (int r = 2; r <= 6; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_TRUE(sheet.hasVerticalLine(r, c)) << r << "," << c;
    // The title row stays unruled, with neither a top line nor a left edge.
    EXPECT_FALSE(sheet.hasHorizontalLine(1, 1));
    EXPECT_FALSE(sheet.hasVerticalLine(1, 1));
}

// Every text fits its column on one line, also where a field name and a value count alike in characters
// but the value's digits run wider than the name's Chinese characters.
TEST_F(ListPrintingTest, ColumnsAreWideEnoughForTheirWidestText)
{
    const QStringList names = { QStringLiteral("出生年月日"), QStringLiteral("联系电话一"), card };
    const QList<QStringList> rows = {
        { QStringLiteral("1978-05-12"), QStringLiteral("010-62345678"), QStringLiteral("A1") },
        { QStringLiteral("生日"), QStringLiteral("无"), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW") },
    };
    // Only the data rows are filled before lay-out.
    GridSheet sheet(int(rows.size()), int(names.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < names.size(); ++c)
            sheet.setCellText(r + 1, c + 1, rows[r][c]);
    listprinting::layOutListSheet(sheet, names, title);
    // Widths are measured with the font a default-formatted cell prints in, which is the font the
    // list's cells use.
    const QFontMetricsF metrics(GridPainter::cellFont(GridCellFormat(), QString()));
    for (int c = 1; c <= names.size(); ++c) {
        for (int r = 2; r <= sheet.sheetRowCount(); ++r) {
            const QString text = sheet.cellText(r, c);
            // Each text needs its advance plus a margin on both sides. A column fails if even one
            // text, such as the 24 W's, is wider.
            EXPECT_GE(sheet.columnWidth(c), metrics.horizontalAdvance(text) + 2 * sheet.cellFormat(r, c).margin)
                << text.toStdString();
        }
    }
}

TEST_F(ListPrintingTest, MenuPrintShowsEveryRecordOfTheResultTableWithTheListsColumns)
{
    MainWindow* w = openWindow();
    w->categoryTree()->setCurrentItem(treeItem(w->categoryTree(), {}));
    w->refreshMemberList();
    // `previewCount` rises by one for each print preview shown, so comparing it before and after
    // counts this print's previews.
    const int previews = GridPrinter::previewCount();
    printMemberList(w);
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
    const QStringList lines = printedpdf::textLines(printedpdf::pdfText(pdf));
    ASSERT_GE(lines.size(), 6) << printedpdf::pdfText(pdf).toStdString();
    EXPECT_EQ(lines[0], title);
    EXPECT_EQ(lines[1], QStringLiteral("登记时间 卡号 姓名 民族"));
    EXPECT_EQ(lines[2], QStringLiteral("2006-01-01 A1 甲 汉族"));
    EXPECT_EQ(lines[5], QStringLiteral("2006-01-04 A4 丁 回族"));
}

TEST_F(ListPrintingTest, TheListShowsHowFarItsPagesAreAndCancelledLeavesNoPages)
{
    // A list of several pages.
    MainWindow* w = openWindowListing(200);
    {
        // The scope ends `cancel` before the checks run. It presses 取消 on the dialog with this
        // label, and exactly once.
        CancelProgress cancel(QStringLiteral("正在准备打印的页"));
        printMemberList(w);
        EXPECT_EQ(cancel.presses(), 1);
    }
    // A cancelled print writes no file and leaves no busy cursor set.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Not cancelled, the same list prints whole.
    printMemberList(w);
    const QStringList lines = printedpdf::textLines(printedpdf::pdfText(pdf));
    // The last member appearing shows the uncancelled print reached the end of the list.
    EXPECT_TRUE(lines.contains(QStringLiteral("2006-01-01 M200 会员 汉族")))
        << lines.join(u'|').right(300).toStdString();
}

// 打印列表 of a long list shows how far reading its members and laying out its pages are; 取消 in either
// shows nothing and leaves the main window's list as it was.
TEST_F(ListPrintingTest, CancelledWhileTheListIsBuiltNothingIsShown)
{
    // 3000 members make both reading and lay-out slow enough to show their progress.
    MainWindow* w = openWindowListing(3000);
    // A row other than the first is selected, so a list that was refreshed or reset would show in
    // the checks below.
    w->memberList()->setCurrentItem(w->memberList()->topLevelItem(7));
    const int rows = w->memberListRowCount();
    const int current = w->currentRow();
    const QString currentCard = w->cardNumberAt(current);
    ASSERT_GT(rows, 7);
    // While reading, once some of the members have been read; while laying out, at its first step.
    const struct
    {
        QString stage;
        int fromThousandths;
    } cases[] = { { QStringLiteral("正在读取要打印的会员资料"), 1 }, { QStringLiteral("正在排列打印的页"), 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage.toStdString());
        const int previews = GridPrinter::previewCount();
        {
            CancelProgress cancel(c.stage, c.fromThousandths);
            // Triggers the menu entry itself, so the menu wiring is covered too.
            w->menuAction(QStringLiteral("打印列表"))->trigger();
            EXPECT_EQ(cancel.presses(), 1);
        }
        EXPECT_EQ(GridPrinter::previewCount(), previews);
        EXPECT_FALSE(QFileInfo::exists(pdf));
        // A cancel is not an error, so no message box may appear.
        EXPECT_TRUE(testing_ui::shownMessages().empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // No progress dialog may remain visible after the cancel.
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog*>(window) && window->isVisible());
        EXPECT_TRUE(w->isEnabled());
        // The main window's list keeps its row count, current row and that row's card, so
        // cancelling reloaded nothing.
        EXPECT_EQ(w->memberListRowCount(), rows);
        EXPECT_EQ(w->currentRow(), current);
        EXPECT_EQ(w->cardNumberAt(current), currentCard);
    }
}

TEST_F(ListPrintingTest, EmptyListPrintsTheTitleAndTheFieldNamesOnly)
{
    // A filter that rejects every record leaves the result table empty, but its fields are still
    // set.
    ASSERT_TRUE(resultset::copyMembersToResult(
        [](const records::RecordTable&) { return false; }, { QStringLiteral("登记时间"), card, name, nation }));
    // Called without a window, this prints the result table directly.
    printMemberList();
    EXPECT_EQ(printedpdf::textLines(printedpdf::pdfText(pdf)),
        QStringList({ title, QStringLiteral("登记时间 卡号 姓名 民族") }));
}

TEST_F(ListPrintingTest, ToolbarPrintTakesTheMembersTheListShows)
{
    MainWindow* w = openWindow();
    QTreeWidget* tree = w->categoryTree();
    const auto allMembers = [](const records::RecordTable&) { return true; };
    const auto cardA3orA4
        = [](const records::RecordTable& t) { return t.readField(card).text() >= QStringLiteral("A3"); };
    struct Case
    {
        const char* description;
        std::function<void()> select;
        QStringList cards;
    };
    // The cases run in order on one window, so each starts from the state the previous one left;
    // the last case relies on a query being shown before it.
    const QList<Case> cases = {
        { "value 男",
            [&] {
                tree->setCurrentItem(treeItem(tree, { sex, QStringLiteral("男") }));
            },
            { "A1", "A3" } },
        { "value 汉族",
            [&] {
                tree->setCurrentItem(treeItem(tree, { nation, QStringLiteral("汉族") }));
            },
            { "A1", "A2" } },
        { "root", [&] { tree->setCurrentItem(treeItem(tree, {})); }, { "A1", "A2", "A3", "A4" } },
        { "category node", [&] { tree->setCurrentItem(treeItem(tree, { nation })); }, {} },
        // A query wins over the item the tree still shows.
        { "query", [&] { ASSERT_TRUE(w->showQueryResult(cardA3orA4, QStringLiteral("组合查询"))); }, { "A3", "A4" } },
        { "query after a refused exit",
            [&] {
                ASSERT_TRUE(w->showQueryResult(cardA3orA4, QStringLiteral("组合查询")));
                // Removes the files listed by `exitTemporaryFiles`, as an exit that was then
                // refused would. The next line checks that the print-preparation table was among
                // them; the print must still find the query's members.
                for (const QString& file : exitTemporaryFiles())
                    QFile::remove(datastore::dataPath(file));
                ASSERT_FALSE(records::RecordTable::tableExists(tablePath(resultset::printPreparationTable)));
            },
            { "A3", "A4" } },
        { "value after a query",
            [&] {
                tree->setCurrentItem(treeItem(tree, { sex, QStringLiteral("女") }));
            },
            { "A2", "A4" } },
    };
    Q_UNUSED(allMembers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        c.select();
        // Removing the old PDF makes each case's lines come from its own print only.
        QFile::remove(pdf);
        const int previews = GridPrinter::previewCount();
        printFromToolbar(w, confirm);
        EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
        // Even after a confirmed window, the flag is back at 0 once printing ends. The field names
        // stay the list's columns because nothing was ticked or cleared.
        EXPECT_EQ(programState().printFieldsChosen, 0);
        EXPECT_EQ(
            programState().chosenPrintFieldNames, QStringList({ QStringLiteral("登记时间"), card, name, nation }));
        // The table that was printed holds exactly the shown members, in list order.
        EXPECT_EQ(columnOf(tablePath(listprinting::printTable), card), c.cards);
        const QStringList lines = printedpdf::textLines(printedpdf::pdfText(pdf));
        // Two heading lines, then one line per member, so an empty selection prints two lines.
        ASSERT_EQ(lines.size(), 2 + c.cards.size()) << printedpdf::pdfText(pdf).toStdString();
        EXPECT_EQ(lines[0], title);
        EXPECT_EQ(lines[1], QStringLiteral("登记时间 卡号 姓名 民族"));
        for (int i = 0; i < c.cards.size(); ++i)
            EXPECT_TRUE(lines[2 + i].contains(c.cards[i]));
    }
}

TEST_F(ListPrintingTest, FieldWindowStartsFromTheListsColumnsAndPrintsTheTickedFields)
{
    MainWindow* w = openWindow();
    w->categoryTree()->setCurrentItem(treeItem(w->categoryTree(), {}));
    QStringList ticked, afterClear;
    printFromToolbar(w, [&](PrintFieldsWindow& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("选择打印字段"));
        FieldCheckBoxGroup* boxes = window.fieldBoxes();
        // Ticked at the start are the list's own columns.
        ticked = boxes->tickedFieldNames();
        // The first click ticks every box and the second clears them. 卡号 and 姓名 stay ticked after
        // the clear, as `afterClear` shows.
        boxes->selectAllBox()->click();
        boxes->selectAllBox()->click();
        afterClear = boxes->tickedFieldNames();
        // Ticking 性别 adds it after 卡号 and 姓名, and these three become the printed columns.
        boxes->box(member::sexPosition)->click();
        confirm(window);
    });
    EXPECT_EQ(ticked, QStringList({ QStringLiteral("登记时间"), card, name, nation }));
    EXPECT_EQ(afterClear, QStringList({ card, name }));
    EXPECT_EQ(programState().chosenPrintFieldNames, QStringList({ card, name, sex }));
    const QStringList lines = printedpdf::textLines(printedpdf::pdfText(pdf));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], QStringLiteral("卡号 姓名 性别"));
    EXPECT_EQ(lines[3], QStringLiteral("A2 乙 女"));
}

TEST_F(ListPrintingTest, LeavingTheFieldWindowPrintsNothing)
{
    MainWindow* w = openWindow();
    const int previews = GridPrinter::previewCount();
    const QList<std::function<void(PrintFieldsWindow&)>> ways = {
        [](PrintFieldsWindow& window) { window.exitButton()->click(); },
        [](PrintFieldsWindow& window) { window.close(); },
    };
    for (const auto& leave : ways) {
        // Starting from 1 shows that leaving, as well as confirming, resets the flag to 0.
        programState().printFieldsChosen = 1; // as a confirmed window left it
        printFromToolbar(w, leave);
        EXPECT_EQ(programState().printFieldsChosen, 0);
    }
    EXPECT_EQ(GridPrinter::previewCount(), previews);
    EXPECT_FALSE(QFile::exists(pdf));
    // Leaving the window also prepares no print table.
    EXPECT_FALSE(records::RecordTable::tableExists(tablePath(listprinting::printTable)));
}

TEST_F(ListPrintingTest, QueryWhoseTablesAreGoneSaysWhyNothingPrints)
{
    MainWindow* w = openWindow();
    ASSERT_TRUE(w->showQueryResult([](const records::RecordTable&) { return true; }, QStringLiteral("组合查询")));
    // With both the preparation table and the query result table gone, printing cannot find its
    // members.
    ASSERT_TRUE(records::RecordTable::removeTableFiles(tablePath(resultset::printPreparationTable)));
    ASSERT_TRUE(records::RecordTable::removeTableFiles(tablePath(datastore::queryResultTable)));
    // The answer must be queued before the message box appears, so that the box closes without a
    // user.
    testing_ui::setNextMessageAnswer(0);
    printFromToolbar(w, confirm);
    const auto messages = testing_ui::shownMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("不能准备要打印的会员：")))
        << messages[0].text.toStdString();
    // The message names the missing table after its fixed prefix.
    EXPECT_TRUE(messages[0].text.contains(datastore::queryResultTable));
    EXPECT_EQ(programState().printFieldsChosen, 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

QList<int> allPrintableFields()
{
    QList<int> positions;
    for (int position = 1; position <= 29; ++position)
        positions << position;
    return positions;
}

// A member with a value in each of the 29 printable fields, as operators fill them in.
MemberFields fullMember(int i)
{
    // Each entry fills the field at its position + 1.
    const char* values[] = { "2006-05-03", nullptr, nullptr, "男", "1978-05-12", "汉族", "中国", "北京市海淀区中关村",
        "175", "70公斤", "山东济南", "良好", "无", "北京华信科技有限公司", "计算机", "工程师", "本科", "中级",
        "北京市朝阳区建国路88号", "100022", "010-62345678", "13912345678", "未婚", "有房有贷款", "无",
        "有（大众帕萨特）", "旅游、摄影", "8000", "100000" };
    MemberFields member;
    for (int position = 1; position <= 29; ++position)
        member[member::fieldName(position)] = QString::fromUtf8(values[position - 1]);
    // Pads to four digits, so i = 7 gives "HY0007". Each member gets a unique card and name.
    member[card] = QStringLiteral("HY%1").arg(i, 4, 10, QLatin1Char('0'));
    member[name] = QStringLiteral("会员%1").arg(i);
    return member;
}

// `fields` holds the positions to print, in column order; `landscape` is the expected page
// orientation; the last two values bound the number of pages.
struct WideListCase
{
    const char* name;
    QList<int> fields; // positions of the printed fields
    bool landscape;
    int minimumPages;
    int maximumPages;
};

class WideListPrintingTest : public ListPrintingTest, public ::testing::WithParamInterface<WideListCase>
{
};

// A list that fits a portrait page prints as it is. A list wider than a portrait page prints landscape and fitted to
// the page's width while its text stays at 6 pt or more; wider still, its columns go on over further pages, each headed
// by the title and the field names of its columns.
TEST_P(WideListPrintingTest, WideListPrintsLandscapeFittedAndTitledOnEveryPage)
{
    const WideListCase& c = GetParam();
    QList<MemberFields> members;
    for (int i = 1; i <= 20; ++i)
        members << fullMember(i);
    writeMemberTable(tablePath(datastore::memberTable), members);
    QStringList fields;
    for (const int position : c.fields)
        fields << member::fieldName(position);
    ASSERT_TRUE(resultset::copyMembersToResult({}, fields));

    GridSheet sheet;
    // The same sheet is built here so that its pagination can be compared with the pages actually
    // printed.
    ASSERT_TRUE(listprinting::buildListSheet(datastore::queryResultTable, title, sheet));
    printMemberList();
    const QStringList pages = printedpdf::pageTexts(pdf);
    EXPECT_EQ(pages.size(), GridPrinter::paginate(sheet).size());
    EXPECT_GE(pages.size(), c.minimumPages);
    EXPECT_LE(pages.size(), c.maximumPages);
    const QSizeF page = printedpdf::pageSizeInPoints(pdf);
    // A page wider than it is high is landscape.
    EXPECT_EQ(page.width() > page.height(), c.landscape);

    // Every page across begins with the columns up to 卡号 and 姓名 (登记时间 stands before them), so that
    // each row on it names its member; every other column prints on one page.
    const int leading = int(std::max(fields.indexOf(card), fields.indexOf(name))) + 1;
    QStringList cards;
    for (const MemberFields& m : members)
        cards << m.value(card);
    QMap<QString, int> fieldNamesPrinted;
    for (const QString& text : pages) {
        const QStringList lines = printedpdf::textLines(text);
        ASSERT_GE(lines.size(), 2 + members.size());
        EXPECT_EQ(lines[0], title);
        // The field names after the leading columns are counted across all pages; each must turn
        // up exactly once.
        const QStringList names = lines[1].split(QLatin1Char(' '));
        EXPECT_EQ(names.mid(0, leading), fields.mid(0, leading)) << lines[1].toStdString();
        for (const QString& fieldName : names.mid(leading))
            ++fieldNamesPrinted[fieldName];
        QStringList cardsPrinted;
        QStringList namesPrinted;
        for (int i = 2; i < lines.size(); ++i) {
            // Card and name are the second and third words of a row. This relies on the first
            // column's value and the card being single words.
            cardsPrinted << lines[i].section(QLatin1Char(' '), 1, 1);
            namesPrinted << lines[i].section(QLatin1Char(' '), 2, 2);
        }
        // Each page across prints all 20 members, in order.
        EXPECT_EQ(cardsPrinted, cards);
        EXPECT_EQ(namesPrinted.value(0), QStringLiteral("会员1"));
        EXPECT_EQ(namesPrinted.value(members.size() - 1), QStringLiteral("会员20"));
    }
    EXPECT_EQ(fieldNamesPrinted.size(), fields.size() - leading);
    for (const QString& fieldName : fields.mid(leading))
        EXPECT_EQ(fieldNamesPrinted.value(fieldName), 1) << fieldName.toStdString();
    // Gives one smallest word height per page, so a shrunk page shows up even if other pages are
    // fine.
    const QList<double> heights = printedpdf::smallestWordHeights(pdf);
    EXPECT_EQ(heights.size(), pages.size());
    // A word of a 6 pt font boxes some 7 pt high.
    for (const double height : heights)
        EXPECT_GE(height, 6.6) << "points";
}

// Each case's name becomes its test name, so a failure shows which width it was.
INSTANTIATE_TEST_SUITE_P(Cases, WideListPrintingTest,
    ::testing::Values(WideListCase { "EightNarrowColumnsStayPortrait", { 1, 2, 3, 4, 5, 6, 7, 9 }, false, 1, 1 },
        WideListCase { "EightWideColumns", { 1, 2, 3, 5, 8, 14, 19, 21 }, true, 1, 1 },
        // At the smallest readable scale 29 columns need two or three landscape pages across.
        WideListCase { "AllColumns", allPrintableFields(), true, 2, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListPrintingTest, LongListRepeatsTheTitleAndFieldNamesOnEveryPage)
{
    QList<MemberFields> members;
    // Card and name only, so the list is narrow and all of its page breaks fall between rows.
    for (int i = 1; i <= 300; ++i)
        members << MemberFields { { card, QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')) },
            { name, QStringLiteral("会员%1").arg(i) } };
    writeMemberTable(tablePath(datastore::memberTable), members);
    ASSERT_TRUE(resultset::copyMembersToResult({}, { card, name }));
    printMemberList();
    const QStringList pages = printedpdf::pageTexts(pdf);
    ASSERT_GT(pages.size(), 2);
    QStringList printedCards;
    for (const QString& page : pages) {
        const QStringList lines = printedpdf::textLines(page);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], title);
        EXPECT_EQ(lines[1], QStringLiteral("卡号 姓名"));
        for (int i = 2; i < lines.size(); ++i)
            printedCards << lines[i].section(QLatin1Char(' '), 0, 0);
    }
    // The count and the first and last cards show the rows run unbroken from K0001 to K0300 across
    // the page breaks.
    ASSERT_EQ(printedCards.size(), 300);
    EXPECT_EQ(printedCards.first(), QStringLiteral("K0001"));
    EXPECT_EQ(printedCards.last(), QStringLiteral("K0300"));
}

} // namespace
