/*
 * These tests drive AddressBookWindow through its named buttons, grid keys and clipboard, then
 * check the book table on disk and the messages captured by ui::testing. The fixture's makeBook
 * writes a book directly with RecordTable before the window opens. storedNames reads back the
 * first field of every record, independently of the window. A test must prime setNextMessageAnswer
 * before each action that asks a question, and it reads the questions back through messages().
 * open() always replaces the current window, so each call rereads the book. TearDown deletes the
 * window before the base class cleans up.
 */
#include "common/grid/GridDataSource.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridWidget.h"
#include "common/records/RecordTable.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/members/PrintedPdf.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolWindowTest.h"
#include "tools/logic/AddressBook.h"
#include "tools/windows/AddressBookWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using records::RecordTable;
using records::Value;

namespace {

class AddressBookTest : public ToolWindowTest
{
protected:
    // Clears the print target that a test may have set, so later prints do not go to this test's
    // file.
    void TearDown() override
    {
        delete window;
        GridPrinter::setTestOutput({});
        ToolWindowTest::TearDown();
    }

    // WA_DeleteOnClose is turned off so that closing through 按钮3 only hides the window. The
    // pointer then stays valid for the test and for the delete in TearDown and the next open().
    AddressBookWindow* open()
    {
        delete window;
        window = new AddressBookWindow;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }
    void click(const char* name)
    {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
    }
    // Types into the keyword box and presses 按钮1, the button the find tests use.
    void findBy(const QString& keyword)
    {
        window->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(keyword);
        click("按钮1");
    }
    GridSheet& sheet() const { return window->dataSource()->sheet(); }
    QString path() const { return *addressbook::bookPath(admin); }

    // A book of the given contacts (name and 手机二), written without the window.
    void makeBook(const QList<QPair<QString, QString>>& contacts)
    {
        // Each record has six values: the name first, the second mobile sixth, and the rest empty,
        // matching the six-field layout checked in the first test.
        ASSERT_TRUE(RecordTable::createTable(path(), addressbook::bookFields()));
        RecordTable book;
        ASSERT_TRUE(book.open(path()));
        for (const auto& [name, mobile] : contacts)
            ASSERT_TRUE(book.addRecord({ Value(name), Value(QString()), Value(QString()), Value(QString()),
                Value(QString()), Value(mobile) }));
    }
    // Field numbers start at 1, so field 1 is the name. An empty table makes firstRecord false and
    // gives an empty list. The table is opened on its own, so the result reflects only what
    // reached the file.
    QStringList storedNames(const QString& table)
    {
        QStringList names;
        RecordTable book;
        EXPECT_TRUE(book.open(table));
        for (bool more = book.firstRecord(); more; more = book.skipRecords(1))
            names << book.readField(1).text();
        return names;
    }
    QList<ui::testing::ShownMessage> messages() const { return ui::testing::shownMessages(); }

    AddressBookWindow* window = nullptr;
};

// Field positions are counted from 1, as fieldName(6) shows. After 按钮7 adds a row, F2 opens the
// cell editor, and Return alone must have written the name, because storedNames reads the file
// through a separate handle.
TEST_F(AddressBookTest, AFirstOpeningGivesAnEmptyBookOfSixFieldsAndTypedContactsAreWrittenAtOnce)
{
    open();
    RecordTable book;
    ASSERT_TRUE(book.open(path()));
    EXPECT_EQ(book.fieldCount(), 6);
    EXPECT_EQ(book.fieldName(6), QStringLiteral("手机二"));
    EXPECT_EQ(book.fieldSize(QStringLiteral("姓名")), 10);
    book.close();
    EXPECT_EQ(sheet().sheetRowCount(), 0);

    click("按钮7");
    ASSERT_EQ(sheet().sheetRowCount(), 1);
    EXPECT_EQ(window->grid()->gridCursorRow(), 1);
    QTest::keyClick(window->grid(), Qt::Key_F2);
    auto* editor = window->grid()->viewport()->findChild<QLineEdit*>(QStringLiteral("gridCellEditor"));
    ASSERT_NE(editor, nullptr);
    editor->insert(QStringLiteral("王五"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(storedNames(path()), QStringList({ "王五" }));
    EXPECT_TRUE(messages().isEmpty());
}

// The book's folder is created first because SizeLimitedFolder mounts a 1 MiB file system on it.
// The book is then made inside that mount, and fillUp takes the remaining space so the edit's
// write fails.
TEST_F(AddressBookTest, ANameTypedOnAFullDiskIsRefusedOnceAndTheCellShowsTheStoredName)
{
    const QString folder = QFileInfo(path()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    SizeLimitedFolder small(folder, 1024 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    makeBook({ { QStringLiteral("张三"), QString() } });
    open();
    ASSERT_EQ(sheet().cellText(1, 1), QStringLiteral("张三"));
    SizeLimitedFolder::fillUp(folder + QStringLiteral("/filler"));

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    window->grid()->setGridCursor(1, 1);
    QTest::keyClick(window->grid(), Qt::Key_F2);
    auto* editor = window->grid()->viewport()->findChild<QLineEdit*>(QStringLiteral("gridCellEditor"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QStringLiteral("李四"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The refusal is waited for instead of assumed to be immediate. After processEvents the count
    // must still be 1, showing that the refusal is not repeated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages().isEmpty(); }));
    const QString shown = messages()[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("数据未能保存："))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("磁盘已满"))) << shown.toStdString();
    EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("张三"));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages().size(), 1);
    // The window is gone before the file is read back, so the check sees the stored name and not
    // the grid.
    delete window;
    window = nullptr;
    EXPECT_EQ(storedNames(path()), QStringList({ "张三" }));
}

TEST_F(AddressBookTest, FindsTheFirstContactHoldingTheKeywordIgnoringBlanksAndLetterCase)
{
    makeBook({ { "李四", "" }, { "张三", "13800000000" }, { "王五", "abc" }, { "张三丰", "" } });
    open();
    struct Case
    {
        const char* keyword;
        int row;
    };
    // Worked cases: "张 三" loses its blank and stops at row 2 before 张三丰 in row 4. "ABC" finds row
    // 3 through the mobile "abc". "138" matches row 2's mobile. The final "张三", run with the
    // cursor on row 4, still gives row 2, so the search begins from the top.
    const QList<Case> cases = { { "张 三", 2 }, { "ABC", 3 }, { "138", 2 }, { "三丰", 4 }, { "张三", 2 } };
    for (const Case& c : cases) {
        findBy(QString::fromUtf8(c.keyword));
        EXPECT_EQ(window->dataSource()->dataSourceCurrentRow(), c.row) << c.keyword;
        EXPECT_EQ(window->grid()->gridCursorRow(), c.row) << c.keyword;
    }
    EXPECT_TRUE(messages().isEmpty());

    // Blanks only: nothing happens. Nothing found: the row stays and the window says so.
    findBy(QStringLiteral("   "));
    EXPECT_TRUE(messages().isEmpty());
    // The failed search leaves the current row where the previous successful search put it, row 2.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    findBy(QStringLiteral("赵六"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QStringLiteral("没有找到含有“赵六”的联系人。"));
    EXPECT_EQ(window->dataSource()->dataSourceCurrentRow(), 2);
}

// Cancel leaves both records. Each Ok removes the record under the cursor. On an empty book the
// button shows no question at all, so the message count stays unchanged.
TEST_F(AddressBookTest, DeleteAsksWithTheNameAndAnEmptyBookAsksNothing)
{
    makeBook({ { "李四", "" }, { "王五", "" } });
    open();
    window->grid()->setGridCursor(2, 1);
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    click("按钮2");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QStringLiteral("您确定要删除《王五》吗？"));
    EXPECT_EQ(messages()[0].flags, 33);
    EXPECT_EQ(storedNames(path()).size(), 2);

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    click("按钮2");
    EXPECT_EQ(storedNames(path()), QStringList({ "李四" }));
    window->grid()->setGridCursor(1, 1);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    click("按钮2");
    EXPECT_TRUE(storedNames(path()).isEmpty());
    EXPECT_EQ(sheet().sheetRowCount(), 0);
    const int asked = messages().size();
    click("按钮2");
    EXPECT_EQ(messages().size(), asked);
}

// The selection covers three rows and two columns, as the "3 条记录" in the question and the three
// emptied names show. The records remain with empty names, so clearing empties cells and does not
// remove rows.
TEST_F(AddressBookTest, DeleteOverABlockAsksOnceAndClearsItInOneGoOrNotAtAll)
{
    makeBook({ { "甲", "1" }, { "乙", "2" }, { "丙", "3" }, { "丁", "4" } });
    open();
    window->grid()->setGridSelection({ 1, 1, 3, 2 });
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    QTest::keyClick(window->grid(), Qt::Key_Delete);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].flags, 33);
    EXPECT_TRUE(messages()[0].text.startsWith(QStringLiteral("清空将直接改写数据表")))
        << messages()[0].text.toStdString();
    EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("中的 3 条记录"))) << messages()[0].text.toStdString();
    EXPECT_EQ(storedNames(path()), QStringList({ "甲", "乙", "丙", "丁" }));
    EXPECT_EQ(sheet().cellText(2, 1), QStringLiteral("乙"));

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::keyClick(window->grid(), Qt::Key_Delete);
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(storedNames(path()), QStringList({ "", "", "", "丁" }));
}

// With the cursor on row 60 of 60, four pasted lines overwrite one record and append three. The
// question gives both counts. Cancel leaves 60 records. Ok gives 63, and mid(59) starts at the
// 60th record.
TEST_F(AddressBookTest, APastePastTheLastContactAsksOnceAndShowsTheNewRows)
{
    QList<QPair<QString, QString>> contacts;
    for (int i = 1; i <= 60; ++i)
        contacts.append({ QStringLiteral("人%1").arg(i), QString() });
    makeBook(contacts);
    open();
    // A 300-pixel-high window cannot show all 63 rows, so the final in-view check means the grid
    // scrolled to the appended rows.
    window->resize(600, 300);
    QApplication::processEvents();
    window->grid()->setGridCursor(60, 1);
    QApplication::clipboard()->setText(QStringLiteral("甲\n乙\n丙\n丁"));
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    QTest::keyClick(window->grid(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("中的 1 条记录，并在表尾添加 3 条新记录")))
        << messages()[0].text.toStdString();
    EXPECT_EQ(storedNames(path()).size(), 60);
    EXPECT_EQ(sheet().sheetRowCount(), 60);

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::keyClick(window->grid(), Qt::Key_V, Qt::ControlModifier);
    const QStringList names = storedNames(path());
    ASSERT_EQ(names.size(), 63);
    EXPECT_EQ(names.mid(59), QStringList({ "甲", "乙", "丙", "丁" }));
    // The appended rows are in view.
    const QRect last = window->grid()->cellRect(63, 1);
    EXPECT_TRUE(window->grid()->viewport()->rect().contains(last.center()))
        << last.y() << " in " << window->grid()->viewport()->height();
}

// Six characters are refused by the 姓名 field whose size is 10 in the first test, so that size is
// not a count of characters. Both the file and the cell keep 李四.
TEST_F(AddressBookTest, ANameLongerThanItsFieldIsRefusedWithTheReasonAndNotCut)
{
    makeBook({ { "李四", "" } });
    open();
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    sheet().setCellText(1, 1, QStringLiteral("欧阳娜娜娜娜"));
    QApplication::processEvents();
    EXPECT_EQ(storedNames(path()), QStringList({ "李四" }));
    EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("李四"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("字段“姓名”的内容超过了它的长度")))
        << messages()[0].text.toStdString();
}

// The stored order and the shown order must both be sorted. The scratch table 通讯录排序.edb must be
// gone. The edit afterwards proves the rebuilt grid still writes to the book.
TEST_F(AddressBookTest, SortingOrdersTheBookByNameAndLeavesNoScratchTable)
{
    makeBook({ { "赵六", "" }, { "王五", "" }, { "李四", "" }, { "张三", "" } });
    open();
    click("按钮6");
    const QStringList sorted { "李四", "王五", "张三", "赵六" }; // by the GBK order of the names
    EXPECT_EQ(storedNames(path()), sorted);
    QStringList shown;
    for (int row = 1; row <= sheet().sheetRowCount(); ++row)
        shown << sheet().cellText(row, 1);
    EXPECT_EQ(shown, sorted);
    EXPECT_FALSE(QFile::exists(datastore::dataPath(QStringLiteral("通讯录排序.edb"))));
    // The grid is bound again: an edit still reaches the book.
    sheet().setCellText(1, 2, QStringLiteral("010-1234"));
    RecordTable book;
    ASSERT_TRUE(book.open(path()));
    book.firstRecord();
    EXPECT_EQ(book.readField(2).text(), QStringLiteral("010-1234"));
}

// Two presses take the zoom from 100 to 110, so each F11 adds 5. The value is saved under the 通讯录
// key at once and read back by the next window.
TEST_F(AddressBookTest, F11TwiceGives110AndTheNextOpeningStartsThere)
{
    open();
    QTest::keyClick(window->grid(), Qt::Key_F11);
    QTest::keyClick(window->grid(), Qt::Key_F11);
    EXPECT_EQ(window->grid()->gridZoom(), 110);
    EXPECT_EQ(
        datastore::readSetting(QStringLiteral("表格缩放比"), QStringLiteral("通讯录"), {}), QStringLiteral("110"));
    open();
    EXPECT_EQ(window->grid()->gridZoom(), 110);
}

TEST_F(AddressBookTest, ExitCopiesTheBookAndADamagedBookIsKeptAsideThenRestoredFromTheCopy)
{
    makeBook({ { "李四", "" } });
    open();
    // Exit hides the window and leaves a copy at backupPath that holds the same records.
    click("按钮3");
    EXPECT_FALSE(window->isVisible());
    const QString copy = *addressbook::backupPath(admin);
    EXPECT_EQ(storedNames(copy), QStringList({ "李四" }));

    // Garbage written over the book's file: path() has no extension, so ".edb" names the file
    // itself.
    const QByteArray damaged("this is no table");
    writeBytes(path() + QStringLiteral(".edb"), damaged);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    // On opening, the damaged file is renamed with an .损坏 tag and the book is rebuilt from the
    // exit copy. The renamed file must keep the damaged bytes unchanged.
    open();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("已改名保存为"))) << messages()[0].text.toStdString();
    EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("李四"));
    EXPECT_EQ(storedNames(path()), QStringList({ "李四" }));
    // The damaged file lies beside the book, whole.
    const QStringList aside = QDir(datastore::dataPath(addressbook::folderName))
                                  .entryList({ admin + QStringLiteral(".损坏*.edb") }, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readBytes(datastore::dataPath(addressbook::folderName) + QLatin1Char('/') + aside[0]), damaged);
}

// The columns keep room for a name and a whole telephone number: on a first, empty book, after 查找 (which
// reads the book again) and after 排序整理 (which binds it anew).
TEST_F(AddressBookTest, TheColumnsKeepTheirWidthsAtFirstUseAfterAFindAndAfterASort)
{
    // Checks six columns: 250 for the name and 280 for each of the other five. SCOPED_TRACE marks
    // which moment failed.
    const auto widthsKept = [this](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(sheet().sheetColumnCount(), 6);
        EXPECT_EQ(sheet().columnWidth(1), 250);
        for (int column = 2; column <= 6; ++column)
            EXPECT_EQ(sheet().columnWidth(column), 280) << column;
    };
    open();
    widthsKept("first use");
    delete window;
    window = nullptr;
    // The book's files are removed so that makeBook builds a fresh book rather than writing over
    // the one the first window created.
    RecordTable::removeTableFiles(path());
    makeBook({ { "王五", "13900001111" }, { "李四", "13800000000" } });
    open();
    widthsKept("opened");
    findBy(QStringLiteral("李四"));
    EXPECT_EQ(window->grid()->gridCursorRow(), 2);
    widthsKept("after 查找");
    click("按钮6");
    EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("李四"));
    widthsKept("after 排序整理");
}

// On paper the field names head the columns and every cell has its lines.
TEST_F(AddressBookTest, ThePrintedBookHasTheFieldNamesAsAHeadingRowAndTheGridLines)
{
    makeBook({ { "李四", "13800000000" }, { "王五", "13900001111" } });
    open();
    const QString pdf = data.file(QStringLiteral("通讯录.pdf"));
    GridPrinter::setTestOutput(pdf);
    click("按钮4");
    // The first printed line is the heading row of field names. Empty fields print no text, so a
    // contact with only a mobile prints as just the name and the number.
    const QStringList lines = printedpdf::textLines(printedpdf::pdfText(pdf));
    ASSERT_GE(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("姓名 单位电话 住宅电话 小灵通 手机一 手机二"));
    EXPECT_EQ(lines[1], QStringLiteral("李四 13800000000"));

    const QString png = data.file(QStringLiteral("通讯录页"));
    // Renders the PDF at 50 dpi into a single image. pdftoppm adds ".png" to the given name
    // itself.
    printedpdf::runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            png });
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The horizontal lines: pixel rows dark over much of the page's width (no text makes those).
    int ruledRows = 0;
    // A pixel row counts as ruled when more than a third of its pixels are darker than gray 128.
    // On a page 400 pixels wide, that means more than 133 dark pixels.
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        ruledRows += dark > page.width() / 3 ? 1 : 0;
    }
    EXPECT_GE(ruledRows, 4); // above the heading, between the rows and below the last
}

TEST_F(AddressBookTest, PrintShowsThePreviewAndExportWritesAWorkbook)
{
    makeBook({ { "李四", "13800000000" } });
    open();
    // The preview count is compared relative to its value before the click, not as an absolute
    // number.
    const int previews = GridPrinter::previewCount();
    GridPrinter::setTestOutput(data.file(QStringLiteral("preview.pdf")));
    click("按钮4");
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
    EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("preview.pdf"))));

    // A dialog answered with no file name cancels the export silently.
    ui::testing::setNextFileName(std::nullopt);
    click("按钮5");
    EXPECT_TRUE(messages().isEmpty());

    const QString target = data.file(QStringLiteral("通讯录.xls"));
    ui::testing::setNextFileName(target);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    click("按钮5");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QStringLiteral("导出成功！"));
    EXPECT_EQ(messages()[0].flags, 0);
    // The progress bar is hidden again once the export ends.
    EXPECT_TRUE(window->findChild<QProgressBar*>(QStringLiteral("进度条1"))->isHidden());
    const auto dialogs = ui::testing::shownFileDialogs();
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last().filter, QStringLiteral("Excel文件(*.xls)|*.xls"));
    EXPECT_EQ(dialogs.last().defaultExtension, QStringLiteral("xls"));
    // An OLE2 compound file holding the contact's texts.
    const QByteArray workbook = readBytes(target);
    EXPECT_TRUE(workbook.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
    EXPECT_TRUE(workbook.contains(QByteArray("13800000000")));
}

// An operator name containing "../" is refused with an error message before any book file is made,
// and the grid stays empty.
TEST_F(AddressBookTest, AnOperatorNameThatWouldLeaveTheFolderGetsNoBook)
{
    programState().currentOperatorName = QStringLiteral("../../x");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    open();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].flags, 16);
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("x.edb"))));
    EXPECT_EQ(sheet().sheetRowCount(), 0);
}

} // namespace
