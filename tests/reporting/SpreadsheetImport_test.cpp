/*
 * Tests the import of member rows from .xls workbooks at two levels: readWorksheetHeaders,
 * importMembers and importSummary are called directly on fixture workbooks, and
 * SpreadsheetImportWindow is driven through its widgets. The window tests follow one path: 按钮1
 * with a preset file name loads the headers, 按钮2 pairs a ticked header with a ticked member field,
 * and 按钮3 runs the import. The ui::testing hooks preset file names and message answers and record
 * the dialogs and messages shown. Results are read back through storedCardNumbers, storedField,
 * the import counts and host.refreshes.
 */
#include "tests/reporting/ImportFixtures.h"

#include "common/export/SpreadsheetWriter.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "reporting/logic/SpreadsheetImport.h"
#include "reporting/windows/SpreadsheetImportWindow.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/reporting/TinyWorkbook.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace importfixtures;
using spreadsheetimport::ColumnMapping;
using spreadsheetimport::ImportStatus;

namespace {

// members_libreoffice.xls, written by LibreOffice: the active sheet "名单" holds decoy rows; "Sheet1" holds
//   row 2: 1001 张三, numbers, dates    row 3: A-1002 " 李 四 ", texts    row 4: no card number
//   row 5: 1001 again                    row 6: empty                       row 7: 1003, a name of 28 bytes
//   row 8: 9999 (the tests store it first)
// Its columns: 卡号 姓名 性别 出生日期 身高 体重 电话 备注 登记时间 职业 (职业 empty in row 2, 教师 in row 3).
const QString membersWorkbook = QStringLiteral("members_libreoffice.xls");

// Gives the member field's position for a UTF-8 name; positions are 1-based, as the failed-row
// test indexes the definitions with position - 1.
int position(const char* field)
{
    return member::fieldPosition(QString::fromUtf8(field));
}

// Turns (column, field) pairs into ColumnMapping values with an empty first member. Columns are
// 1-based in header order, so 1 is the 卡号 column of the members workbook.
QList<ColumnMapping> mapping(const QList<std::pair<int, const char*>>& pairs)
{
    QList<ColumnMapping> list;
    for (const auto& [column, field] : pairs)
        list.append({ QString(), column, QString::fromUtf8(field) });
    return list;
}

// Maps eight of the ten columns; 性别 (3) and 职业 (10) stay out, so 性别 is stored empty. Some headers
// go to fields with other names: 出生日期 to 出生年月日, 电话 to 联系电话一 and 备注 to 有无其他病史.
const QList<ColumnMapping> someColumns = mapping({ { 1, "卡号" }, { 2, "姓名" }, { 4, "出生年月日" }, { 5, "身高" },
    { 6, "体重" }, { 7, "联系电话一" }, { 8, "有无其他病史" }, { 9, "登记时间" } });

// Base fixture for the logic tests. It also holds the host that the window in ImportWindow is
// given.
class SpreadsheetImport : public WindowTest
{
protected:
    // Declared in the base class, so it is constructed before ImportWindow's window member, which
    // takes its address; refreshes counts the list refreshes the window asks for.
    CountingHost host;
};

// Linear search for the first item whose text matches exactly. It returns nullptr when none does,
// which tick asserts against and fieldEnabled treats as not enabled.
QListWidgetItem* itemWithText(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}

// Looks its widgets up by object name on each call, so the helpers see the lists as they are after
// the window refills them.
class ImportWindow : public SpreadsheetImport
{
protected:
    // The list of the chosen workbook's header row; the members workbook fills it with ten items
    // starting at 卡号.
    QListWidget* headers() { return window.findChild<QListWidget*>(QStringLiteral("选择列表框1")); }
    // The member fields that can be paired; a paired field is disabled until its pairing is
    // removed.
    QListWidget* fields() { return window.findChild<QListWidget*>(QStringLiteral("选择列表框2")); }
    // The pairings, each shown as header==>>field.
    QListWidget* mappings() { return window.findChild<QListWidget*>(QStringLiteral("列表框1")); }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(QString::fromUtf8(name)); }

    // The file name has to be set before the click, because the click opens the file dialog that
    // takes it.
    void choose(const QString& path)
    {
        ui::testing::setNextFileName(path);
        QTest::mouseClick(button("按钮1"), Qt::LeftButton);
    }
    // Sets the check state directly, without a click. A failed ASSERT_NE returns only from this
    // helper, so the calling test goes on running.
    void tick(QListWidget* list, const char* text)
    {
        QListWidgetItem* item = itemWithText(list, QString::fromUtf8(text));
        ASSERT_NE(item, nullptr) << text;
        item->setCheckState(Qt::Checked);
    }
    // Clears every tick in both lists first. Pairing takes the last ticked header and field, and a
    // header stays ticked after pairing, so a tick left over would pair the wrong items.
    void pair(const char* header, const char* field)
    {
        for (QListWidget* list : { headers(), fields() })
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::Unchecked);
        tick(headers(), header);
        tick(fields(), field);
        QTest::mouseClick(button("按钮2"), Qt::LeftButton);
    }
    // False both for a field missing from the list and for one disabled by a pairing.
    bool fieldEnabled(const char* field)
    {
        QListWidgetItem* item = itemWithText(fields(), QString::fromUtf8(field));
        return item && (item->flags() & Qt::ItemIsEnabled);
    }
    QStringList mappingTexts()
    {
        QStringList texts;
        for (int i = 0; i < mappings()->count(); ++i)
            texts << mappings()->item(i)->text();
        return texts;
    }
    // An empty string when no message has been shown yet.
    QString lastMessage()
    {
        const auto shown = ui::testing::shownMessages();
        return shown.isEmpty() ? QString() : shown.last().text;
    }

    // The test's tear-down deletes the windows left open.
    SpreadsheetImportWindow& window = *new SpreadsheetImportWindow(&host);
};

} // namespace

// The active sheet 名单 holds decoy rows, so this passes only if the headers are taken from Sheet1
// by name.
TEST_F(SpreadsheetImport, HeadersComeFromSheet1EvenWhenAnotherSheetIsActive)
{
    QString error;
    const auto headers = spreadsheetimport::readWorksheetHeaders(workbook(membersWorkbook), &error);
    ASSERT_TRUE(headers.has_value()) << error.toStdString();
    EXPECT_EQ(headers->sheetName, QStringLiteral("Sheet1"));
    EXPECT_EQ(headers->headers,
        QString::fromUtf8("卡号 姓名 性别 出生日期 身高 体重 电话 备注 登记时间 职业").split(QLatin1Char(' ')));
    // rowCount counts the header row too: the header plus data rows 2 to 8 gives 8.
    EXPECT_EQ(headers->rowCount, 8);
}

// Nothing is stored before the import, so member 0 is workbook row 2 (1001) and member 1 is row 3
// (A-1002).
TEST_F(SpreadsheetImport, NumbersGetTheirShortestTextAndDatesTheStoredForm)
{
    const auto result = spreadsheetimport::importMembers(workbook(membersWorkbook), someColumns);
    ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();

    struct Case
    {
        // Index into the stored members in the order they were added.
        int row; // among the imported members
        const char* field;
        QString expected;
    } cases[] = {
        { 0, "卡号", QStringLiteral("1001") },
        { 0, "出生年月日", QStringLiteral("1980-05-03") },
        { 0, "身高", QStringLiteral("172") },
        { 0, "体重", QStringLiteral("65.5") },
        { 0, "联系电话一", QStringLiteral("13812345678") },
        { 0, "有无其他病史", QStringLiteral("0.1") },
        { 0, "登记时间", QStringLiteral("2006-05-03") },
        { 0, "性别", QString() }, // not mapped
        { 1, "卡号", QStringLiteral("A-1002") },
        { 1, "姓名", QStringLiteral(" 李 四 ") },
        { 1, "联系电话一", QStringLiteral("010-1234567") },
        { 1, "有无其他病史", QStringLiteral("备注文字") },
    };
    // storedField gives one field's values for the stored members, in storage order; ASSERT_GT
    // keeps the index inside that list.
    for (const Case& c : cases) {
        const QStringList stored = storedField(position(c.field));
        ASSERT_GT(stored.size(), c.row);
        EXPECT_EQ(stored[c.row], c.expected) << c.field << " of member " << c.row;
    }
}

TEST_F(SpreadsheetImport, RowsWithoutANewCardNumberAndEmptyRowsAreSkippedAndCounted)
{
    // With 9999 stored first, workbook row 8 becomes a duplicate.
    addMembers({ QStringLiteral("9999") });
    const auto result = spreadsheetimport::importMembers(workbook(membersWorkbook), someColumns);
    ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();

    // Rows 2, 3 and 7 go in after the 9999 already there. Row 4 lacks a card number, rows 5 and 8
    // repeat a stored one, and row 6 is empty. That makes 1 + 2 + 1 = 4 skipped, and 3 + 4 covers
    // the seven data rows.
    EXPECT_EQ(storedCardNumbers(), QStringList({ "9999", "1001", "A-1002", "1003" }));
    EXPECT_EQ(result.counts.imported, 3);
    EXPECT_EQ(result.counts.missingCardNumbers, 1);
    EXPECT_EQ(result.counts.duplicateCardNumbers, 2); // 1001 repeated, 9999 stored
    EXPECT_EQ(result.counts.emptyRows, 1);
    // 1003's name is cut at a character to the 24 bytes of 姓名.
    EXPECT_EQ(result.counts.cutValues, 1);
    // The twelve characters kept count two bytes each here, so 12 fill the 24 bytes; the 28-byte
    // name had two more.
    EXPECT_EQ(storedField(position("姓名")).last(), QStringLiteral("欧阳赵钱孙李周吴郑王冯陈"));
    EXPECT_EQ(spreadsheetimport::importSummary(result.counts),
        QStringLiteral(
            "数据导入成功！\n导入 3 条，跳过 4 条。\n跳过的行中：卡号为空 1 条，卡号已存在或重复 2 条，空行 1 条。"
            "\n有 1 项内容超过了字段的长度，超出的部分已截去。\n读取的工作表：Sheet1。"));
}

// Checks that the import is all or nothing: one failing row discards the rows already written in
// the same run.
TEST_F(SpreadsheetImport, AFailedRowLeavesTheMemberTableAsItWasAndIsNamed)
{
    // A member table whose 职务 takes whole numbers only: the text of row 3 cannot go in, after row 2 went in.
    records::FieldDefinitions fields = member::fieldDefinitions();
    // Redefines only the 职务 entry. createTable then builds the member table from these definitions
    // before 9999 is added.
    fields[position("职务") - 1] = { QStringLiteral("职务"), records::FieldType::Integer, 0 };
    ASSERT_TRUE(records::RecordTable::createTable(datastore::dataPath(datastore::memberTable), fields));
    addMembers({ QStringLiteral("9999") });

    QList<ColumnMapping> columns = someColumns;
    // Column 10 is 职业: empty in row 2, so that row goes in, and 教师 in row 3, which an integer
    // field refuses.
    columns.append({ QString(), 10, QStringLiteral("职务") });
    const auto result = spreadsheetimport::importMembers(workbook(membersWorkbook), columns);
    EXPECT_EQ(result.status, ImportStatus::Failed);
    // failedRow counts workbook rows from the header at 1, so the second data row is 3.
    EXPECT_EQ(result.failedRow, 3);
    EXPECT_TRUE(result.error.contains(QStringLiteral("职务"))) << result.error.toStdString();
    EXPECT_EQ(storedCardNumbers(), QStringList({ "9999" }));
}

// no_sheet1.xls has no sheet named Sheet1, and its two data rows come from its first sheet.
TEST_F(SpreadsheetImport, AWorkbookWithoutSheet1IsReadFromItsFirstSheet)
{
    const auto result = spreadsheetimport::importMembers(
        workbook(QStringLiteral("no_sheet1.xls")), mapping({ { 1, "卡号" }, { 2, "姓名" } }));
    ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();
    EXPECT_EQ(storedCardNumbers(), QStringList({ "501", "502" }));
}

// Each bad file has to fail both calls. readWorksheetHeaders has to give a message that begins
// with the file name and the reason, and importMembers has to return CannotOpen, leaving the table
// empty.
TEST_F(SpreadsheetImport, FilesThatAreNoXlsWorkbookAreRefusedWithAClearMessage)
{
    writeBytes(data.file("text.xls"), "卡号,姓名\n1,张三\n");
    writeBytes(data.file("empty.xls"), QByteArray());
    // A workbook of the newer format saved under an .xls name; its message names the .xlsx format
    // instead of calling it no workbook.
    QFile::copy(workbook(QStringLiteral("no_sheet1.xlsx")), data.file("renamed.xls"));
    QFile::copy(workbook(QStringLiteral("zip_not_workbook.xls")), data.file("archive.xls"));
    QFile::copy(workbook(QStringLiteral("biff2.xls")), data.file("excel2.xls"));
    QFile::copy(workbook(QStringLiteral("string_bytes_left.xls")), data.file("leftover.xls"));
    // A compound file without a workbook stream.
    QByteArray ole = readBytes(workbook(membersWorkbook));
    // Changes one letter of the stream name, stored as 16 bytes of UTF-16, so the compound file
    // stays readable but lacks the stream the reader looks for.
    ole.replace(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16), QByteArray("X\0o\0r\0k\0b\0o\0o\0k\0", 16));
    writeBytes(data.file("nobook.xls"), ole);

    struct Case
    {
        QString file;
        QString messageStart;
    } cases[] = {
        { data.file("text.xls"), QStringLiteral("“text.xls”不是Excel工作簿（.xls）") },
        { data.file("empty.xls"), QStringLiteral("“empty.xls”不是Excel工作簿（.xls）") },
        { data.file("nobook.xls"), QStringLiteral("“nobook.xls”不是Excel工作簿（.xls）") },
        { data.file("renamed.xls"), QStringLiteral("“renamed.xls”是Excel 2007以后的工作簿格式（.xlsx）") },
        { data.file("archive.xls"),
            QStringLiteral("“archive.xls”不是Excel工作簿（.xls），或文件已损坏，无法读取！\n这是一个ZIP压缩文件") },
        { data.file("excel2.xls"), QStringLiteral("“excel2.xls”是Excel 4.0或更早版本的工作簿，格式太旧") },
        // A formula's text with bytes after it in its record was not read as written.
        { data.file("leftover.xls"),
            QStringLiteral("“leftover.xls”不是Excel工作簿（.xls），或文件已损坏，无法读取！\n工作表“Sheet1”中第 ") },
        { data.file("missing.xls"), QStringLiteral("找不到Excel文件") },
    };
    // missing.xls is never written, so its case covers a path that does not exist.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(spreadsheetimport::readWorksheetHeaders(c.file, &error).has_value()) << c.file.toStdString();
        EXPECT_TRUE(error.startsWith(c.messageStart)) << error.toStdString();
        const auto result = spreadsheetimport::importMembers(c.file, someColumns);
        EXPECT_EQ(result.status, ImportStatus::CannotOpen) << c.file.toStdString();
    }
    EXPECT_TRUE(storedCardNumbers().isEmpty());
}

// The import button stays disabled until a workbook has been read.
TEST_F(ImportWindow, ChoosingAWorkbookListsItsHeadersAndTheMemberFields)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("导入Excel数据"));
    EXPECT_FALSE(button("按钮3")->isEnabled());
    choose(workbook(membersWorkbook));
    // The filter is checked on the last dialog recorded, which is the one choose opened.
    EXPECT_EQ(ui::testing::shownFileDialogs().last().filter, QStringLiteral("Excel文件(*.xls)|*.xls"));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text(), workbook(membersWorkbook));
    ASSERT_EQ(headers()->count(), 10);
    EXPECT_EQ(headers()->item(0)->text(), QStringLiteral("卡号"));
    ASSERT_EQ(fields()->count(), 31);
    EXPECT_EQ(fields()->item(0)->text(), QStringLiteral("登记时间"));
    EXPECT_EQ(fields()->item(30)->text(), QStringLiteral("择偶条件"));
    // Reading the headers is what enables the import button.
    EXPECT_TRUE(button("按钮3")->isEnabled());
}

// Two headers and two fields are ticked before one click on 按钮2; only 姓名 with 姓名 is paired.
TEST_F(ImportWindow, PairingTakesTheLastTickedHeaderAndFieldAndADoubleClickUndoesIt)
{
    choose(workbook(membersWorkbook));
    tick(headers(), "卡号");
    tick(headers(), "姓名");
    tick(fields(), "卡号");
    tick(fields(), "姓名");
    QTest::mouseClick(button("按钮2"), Qt::LeftButton);
    EXPECT_EQ(mappingTexts(), QStringList({ "姓名==>>姓名" }));
    // Only the paired field is taken; the other ticked one is free again, and the header stays ticked.
    EXPECT_FALSE(fieldEnabled("姓名"));
    EXPECT_TRUE(fieldEnabled("卡号"));
    EXPECT_EQ(itemWithText(fields(), QStringLiteral("卡号"))->checkState(), Qt::Unchecked);
    EXPECT_EQ(itemWithText(headers(), QStringLiteral("姓名"))->checkState(), Qt::Checked);

    // The 姓名 header is still ticked from the first pairing, so ticking one field is enough for a
    // second pairing.
    tick(fields(), "家庭地址");
    QTest::mouseClick(button("按钮2"), Qt::LeftButton);
    EXPECT_EQ(mappingTexts(), QStringList({ "姓名==>>姓名", "姓名==>>家庭地址" }));

    const QRect first = mappings()->visualItemRect(mappings()->item(0));
    // A double click follows a press on the same item.
    QTest::mouseClick(mappings()->viewport(), Qt::LeftButton, {}, first.center());
    // Double-clicking the first pairing removes it, enables its field 姓名 again and leaves the 家庭地址
    // pairing alone.
    QTest::mouseDClick(mappings()->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(mappingTexts(), QStringList({ "姓名==>>家庭地址" }));
    EXPECT_TRUE(fieldEnabled("姓名"));
    EXPECT_FALSE(fieldEnabled("家庭地址"));
    // None of these steps shows a message.
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

// Each click below shows a message, so an answer is preset before it; the message box would
// otherwise have none to take.
TEST_F(ImportWindow, PairingWithoutAHeaderOrAFieldSaysWhatIsMissingAndDisablesNothing)
{
    choose(workbook(membersWorkbook));
    tick(fields(), "卡号");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮2"), Qt::LeftButton);
    // A field without a header is refused, and the ticked field stays enabled.
    EXPECT_EQ(lastMessage(), QStringLiteral("Excel中的字段还没有选择！"));
    EXPECT_TRUE(fieldEnabled("卡号"));

    // The field ticks are cleared so that the second click has a header and no field.
    for (int i = 0; i < fields()->count(); ++i)
        fields()->item(i)->setCheckState(Qt::Unchecked);
    tick(headers(), "卡号");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮2"), Qt::LeftButton);
    EXPECT_EQ(lastMessage(), QStringLiteral("本系统数据库中的字段还没有选择！"));
    EXPECT_TRUE(mappingTexts().isEmpty());
}

// Only three columns are paired, so the other member fields of the new rows stay empty.
TEST_F(ImportWindow, ImportingAppendsTheMappedColumnsReportsTheCountsAndRefreshesTheList)
{
    addMembers({ QStringLiteral("9999") });
    choose(workbook(membersWorkbook));
    pair("卡号", "卡号");
    pair("姓名", "姓名");
    pair("出生日期", "出生年月日");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);

    // The expected text comes from importSummary itself, so the message must match that function's
    // output for these counts and Sheet1.
    EXPECT_EQ(lastMessage(), spreadsheetimport::importSummary({ 3, 1, 1, 2, 1, 0, { QStringLiteral("Sheet1") } }));
    // Flags of 0 mark a plain message, unlike the Error flags of the disk-full case.
    EXPECT_EQ(ui::testing::shownMessages().last().flags, 0);
    EXPECT_EQ(storedCardNumbers(), QStringList({ "9999", "1001", "A-1002", "1003" }));
    // The three imported rows take only the mapped birth date: 1003 has none in the workbook and
    // is stored empty.
    EXPECT_EQ(storedField(position("出生年月日")), QStringList({ "9999-5", "1980-05-03", "1985-12-31", "" }));
    // One refresh after a successful import.
    EXPECT_EQ(host.refreshes, 1);
    const QProgressBar* bar = window.findChild<QProgressBar*>(QStringLiteral("进度条1"));
    EXPECT_FALSE(bar->isVisible());
    // Seven data rows: the bar counted them one by one.
    EXPECT_EQ(bar->maximum(), 7);
    EXPECT_EQ(bar->value(), 7);
    // The window stays, with its pairings, ready for another import.
    EXPECT_EQ(mappings()->count(), 3);
}

// Choosing another workbook replaces the headers, drops the pairings and enables the paired fields
// again.
TEST_F(ImportWindow, AnotherWorkbookDropsThePairingsAndABadOneDisablesTheImport)
{
    choose(workbook(membersWorkbook));
    pair("卡号", "卡号");
    choose(workbook(QStringLiteral("no_sheet1.xls")));
    EXPECT_TRUE(mappingTexts().isEmpty());
    EXPECT_TRUE(fieldEnabled("卡号"));
    // no_sheet1.xls starts its header row with 编号, which shows the header list was refilled from
    // the new file.
    EXPECT_EQ(headers()->item(0)->text(), QStringLiteral("编号"));

    writeBytes(data.file("text.xls"), "not a workbook");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    choose(data.file("text.xls"));
    // A file that cannot be read shows the same message readWorksheetHeaders gives, empties the
    // header list and disables the import.
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("“text.xls”不是Excel工作簿（.xls）")));
    EXPECT_FALSE(button("按钮3")->isEnabled());
    EXPECT_EQ(headers()->count(), 0);
}

// Both refusals come before any reading or writing, so nothing is stored and, unlike the no-data
// and connection cases, no refresh is asked for.
TEST_F(ImportWindow, ImportWithoutPairingsOrWithoutTheCardNumberIsRefused)
{
    choose(workbook(membersWorkbook));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);
    EXPECT_EQ(lastMessage(), QStringLiteral("请设置对应的转换字段！"));
    pair("姓名", "姓名");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);
    // The card number pairing is required because rows without a card number are skipped, as the
    // counts test shows.
    EXPECT_EQ(lastMessage(), QStringLiteral("请设置“卡号”的对应字段！卡号为空的行不能导入。"));
    EXPECT_TRUE(storedCardNumbers().isEmpty());
    EXPECT_EQ(host.refreshes, 0);
}

// headers_only.xls has a header row and no data rows, so the import reports no data.
TEST_F(ImportWindow, AWorksheetWithoutDataRowsGetsTheNoDataMessageAndTheListIsRefreshed)
{
    choose(workbook(QStringLiteral("headers_only.xls")));
    pair("卡号", "卡号");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);
    EXPECT_EQ(lastMessage(),
        QStringLiteral(
            "出现以下问题导致数据没有导入：1、没有数据可以导入；2、要导入的表名称不是Excel默认的默认名称<sheet1>！"));
    // The list is refreshed even though nothing was imported.
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_TRUE(storedCardNumbers().isEmpty());
}

// The workbook is read again when the import runs. Removing the copy after choose makes that read
// fail with the connection message.
TEST_F(ImportWindow, AWorkbookGoneBeforeTheImportGetsTheConnectionMessage)
{
    QFile::copy(workbook(membersWorkbook), data.file("copy.xls"));
    choose(data.file("copy.xls"));
    pair("卡号", "卡号");
    QFile::remove(data.file("copy.xls"));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("导入数据时连接Excel文件失败！可能是文件格式有问题。")))
        << lastMessage().toStdString();
    // The refresh happens on this failure too.
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ImportWindow, Above32767DataRowsTheProgressBarCountsTensOfRows)
{
    QList<QStringList> rows { { QStringLiteral("卡号") } };
    // Card numbers 1 to 40000, all different, so no row is skipped.
    for (int i = 1; i <= 40000; ++i)
        rows << QStringList { QString::number(i) };
    ASSERT_TRUE(tinyworkbook::write(data.file("big.xls"), rows));
    choose(data.file("big.xls"));
    pair("卡号", "卡号");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);

    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("数据导入成功！\n导入 40000 条，跳过 0 条。")))
        << lastMessage().toStdString();
    const QProgressBar* bar = window.findChild<QProgressBar*>(QStringLiteral("进度条1"));
    // 40001 / 10 = 4000 with integer division.
    EXPECT_EQ(bar->maximum(), 4000); // the 40001 used rows over ten
    EXPECT_EQ(bar->value(), 4000);
    EXPECT_EQ(storedCardNumbers().size(), 40000);
}

// Needs a file system limited to 1 MiB; SizeLimitedFolder reports through active() whether it
// could be set up, and the test is skipped if not.
TEST_F(ImportWindow, ADiskFillingUpInTheMiddleOfTheImportLeavesTheMemberTableAsItWasAndSaysWhyOnce)
{
    const QString disk = data.file(QStringLiteral("小盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    SizeLimitedFolder small(disk, 1024 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    addMembers({ QStringLiteral("9999") });
    // Rows of long addresses, far more than SQLite's page cache holds: they go to the table's file while the
    // import runs, onto a file system with room for a part of them only.
    QList<QStringList> rows { { QStringLiteral("卡号"), QStringLiteral("家庭地址") } };
    for (int i = 1; i <= 20000; ++i)
        rows << QStringList { QString::number(i), QStringLiteral("北京市朝阳区建国路%1号院").arg(i).repeated(6) };
    ASSERT_TRUE(tinyworkbook::write(data.file("big.xls"), rows));
    // The member table's two files are copied into the small folder.
    for (const char* ext : { ".edb", ".edt" })
        ASSERT_TRUE(QFile::copy(datastore::dataPath(datastore::memberTable) + QLatin1String(ext),
            disk + QLatin1Char('/') + datastore::memberTable + QLatin1String(ext)));
    // Making the small folder current is what puts the import's writes onto it, together with the
    // copied table files; the last line switches back to the data folder.
    QDir::setCurrent(disk);
    choose(data.file("big.xls"));
    pair("卡号", "卡号");
    pair("家庭地址", "家庭地址");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(button("按钮3"), Qt::LeftButton);

    // Exactly one message is shown, so the failure is reported once and not again for later rows.
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    const QString message = lastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("工作表“Sheet1”第 "))) << message.toStdString();
    // The row named is not the first data row, so some rows had already gone in before the disk
    // filled.
    EXPECT_FALSE(message.startsWith(QStringLiteral("工作表“Sheet1”第 2 行"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("磁盘已满"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\n会员数据库没有改变。"))) << message.toStdString();
    EXPECT_EQ(ui::testing::shownMessages().last().flags, ui::messageflags::Error);
    // Only 9999 is left, so the rows written before the failure were discarded.
    EXPECT_EQ(storedCardNumbers(), QStringList({ "9999" }));
    EXPECT_EQ(host.refreshes, 1);
    QDir::setCurrent(data.path());
}

namespace {

// Every fixture column but the first (the card number) goes into a text field long enough for it.
const QStringList valueFields { QStringLiteral("有无其他病史"), QStringLiteral("家庭地址"),
    QStringLiteral("爱好与特长"), QStringLiteral("家庭成员") };

// Column 1 goes to the card number field. Value column c + 2 goes to valueFields[c], or to 家庭成员
// for every column when longTexts is set. The long-text cases have one value column each, and the
// widest fixture has four, matching the four entries of valueFields.
QList<ColumnMapping> cardAndValues(int valueColumns, bool longTexts = false)
{
    QList<ColumnMapping> list { { QString(), 1, member::fieldName(member::cardNumberPosition) } };
    for (int c = 0; c < valueColumns; ++c)
        list.append({ QString(), c + 2, longTexts ? QStringLiteral("家庭成员") : valueFields[c] });
    return list;
}

} // namespace

// The member table is created anew for each fixture, so the stored rows are that fixture's alone
// and compare with its rows in order.
TEST_F(SpreadsheetImport, EveryFixtureImportsCellForCell)
{
    // 105 characters: 40 + 30 + 20 + 10 + 5, mixing one-byte and two-byte text across record
    // boundaries.
    const QString longText = QStringLiteral("A").repeated(40) + QStringLiteral("中").repeated(30)
        + QStringLiteral("b").repeated(20) + QStringLiteral("文").repeated(10) + QStringLiteral("ccccc");
    struct Case
    {
        const char* file;
        bool longTexts; // the one value column goes into a memo field
        QList<QStringList> rows; // card number, then the values
    } cases[] = {
        { "empty_texts.xls", false, { { "E-1", "", "" }, { "E-2", "末行", "" } } },
        { "continue_records.xls", false,
            { { "C-1", longText }, { "C-2", "rich 富文本" }, { "C-3", "发音" }, { "C-4", "xxxü" }, { "尾", "" } } },
        { "dates_1900.xls", false,
            { { "D-1", "1900-02-28", "1900-02-28 18:00:00", "03:00:00", "59" },
                { "D-2", "1900-03-01", "1900-03-01 18:00:00", "06:00:00", "61" },
                { "D-3", "2100-02-28", "2100-02-28 18:00:00", "09:00:00", "73109" },
                { "D-4", "2100-03-01", "2100-03-01 18:00:00", "12:00:00", "73110" },
                { "D-5", "9999-12-31", "9999-12-31 18:00:00", "15:00:00", "2958465" },
                { "D-6", "1900-02-29", "1900-02-29 12:00:00", "", "" } } },
        { "dates_1904.xls", false,
            { { "D-1", "1904-02-29", "1904-02-29 18:00:00", "03:00:00", "59" },
                { "D-2", "1904-03-01", "1904-03-01 18:00:00", "06:00:00", "60" },
                { "D-3", "2100-02-28", "2100-02-28 18:00:00", "09:00:00", "71647" },
                { "D-4", "2100-03-01", "2100-03-01 18:00:00", "12:00:00", "71648" },
                { "D-5", "9999-12-31", "9999-12-31 18:00:00", "15:00:00", "2957003" },
                { "D-6", "1904-01-01", "1904-01-01 12:00:00", "", "" } } },
        { "dates_1904_libreoffice.xls", false,
            { { "D-1", "1904-02-29" }, { "D-2", "2100-03-01" }, { "D-3", "9999-12-31" } } },
        { "formulas.xls", true,
            { { "F-1", "42.5" }, { "F-2", "文字结果" }, { "F-3", "1" }, { "F-4", "0" }, { "F-5", "" }, { "F-6", "" },
                { "F-7", QStringLiteral("公式").repeated(10) }, { "F-8", "" } } },
        { "formulas_libreoffice.xls", true,
            { { "F-1", "3" }, { "F-2", "文字结果" }, { "F-3", "1" }, { "F-4", "0" }, { "F-5", "" }, { "F-6", "" },
                { "F-7", "" }, { "F-8", QStringLiteral("长").repeated(9000) } } },
        { "long_texts_libreoffice.xls", true,
            { { "L-1", QStringLiteral("中").repeated(8300) }, { "L-2", QStringLiteral("x").repeated(8300) },
                { "L-3", "" }, { "L-4", "末" } } },
        { "biff5_gbk.xls", false, { { "G-1", "张三丰", "172" }, { "G-2", "欧阳", "160.5" } } },
        // Text results over CONTINUE records without the flags byte, a character cut at each record's end.
        { "text_result_without_flags.xls", true, { { "N-1", QStringLiteral("中").repeated(4300) }, { "N-2", "短" } } },
        { "long_text_result_without_flags.xls", true, { { "N-3", QStringLiteral("长").repeated(9000) } } },
        // BIFF7 texts longer than one record.
        { "biff5_long_texts.xls", true,
            { { "L-1", QStringLiteral("a") + QStringLiteral("中文").repeated(750) },
                { "L-2", QStringLiteral("x").repeated(5000) }, { "L-3", "短" } } },
        // Elapsed times keep their days; a date is the day it falls in.
        { "times_and_days.xls", false,
            { { "T-1", "36:00:00", "54:00:00", "36:00:00", "2020-01-01" },
                { "T-2", "06:00:00", "2412:00:00", "00:18:00", "2020-01-02" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(
            records::RecordTable::createTable(datastore::dataPath(datastore::memberTable), member::fieldDefinitions()));
        // Every row of a case has the same width, so the first row gives the number of value
        // columns.
        const int values = int(c.rows.first().size()) - 1;
        const auto result
            = spreadsheetimport::importMembers(workbook(QString::fromUtf8(c.file)), cardAndValues(values, c.longTexts));
        ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();
        EXPECT_EQ(result.counts.imported, c.rows.size());
        // Rebuilds rows from the stored columns: the card number first, then each value field in
        // column order.
        QList<QStringList> stored;
        const QStringList cards = storedCardNumbers();
        for (int r = 0; r < cards.size(); ++r)
            stored << QStringList { cards[r] };
        for (int v = 0; v < values; ++v) {
            const QStringList column
                = storedField(position(c.longTexts ? "家庭成员" : valueFields[v].toUtf8().constData()));
            // Bounded by both sizes, so a short column shows up as a mismatch in the comparison
            // instead of an index out of range.
            for (int r = 0; r < stored.size() && r < column.size(); ++r)
                stored[r] << column[r];
        }
        EXPECT_EQ(stored, c.rows);
    }
}

// Error cells are stored empty but counted, and the summary gets a sentence for them.
TEST_F(SpreadsheetImport, FormulaErrorsImportEmptyAndAreCountedInTheSummary)
{
    const auto result = spreadsheetimport::importMembers(workbook(QStringLiteral("formulas.xls")), cardAndValues(1));
    ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();
    // #DIV/0! from a formula and #N/A typed in.
    EXPECT_EQ(result.counts.errorCells, 2);
    EXPECT_TRUE(spreadsheetimport::importSummary(result.counts)
                    .contains(QStringLiteral("有 2 个单元格是公式的错误值（如 #N/A、#DIV/0!），已作为空白导入。")));
}

TEST_F(SpreadsheetImport, Sheet2AndOnGoOnUnderTheSameHeaderRowAndTheSummaryNamesThem)
{
    const QString path = workbook(QStringLiteral("continued_sheets.xls"));
    QString error;
    const auto headers = spreadsheetimport::readWorksheetHeaders(path, &error);
    ASSERT_TRUE(headers.has_value()) << error.toStdString();
    // 其他 between them is no part of it; Sheet4's header differs, so Sheet5 is not reached either.
    EXPECT_EQ(headers->sheetNames, QStringList({ "Sheet1", "Sheet2", "Sheet3" }));
    // One header row plus the six data rows of Sheet1 to Sheet3 gives 7.
    EXPECT_EQ(headers->rowCount, 7);

    const auto result = spreadsheetimport::importMembers(path, mapping({ { 1, "卡号" }, { 2, "姓名" } }));
    ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();
    EXPECT_EQ(storedCardNumbers(), QStringList({ "S-1", "S-2", "S-3", "S-4", "S-5", "S-6" }));
    EXPECT_EQ(storedField(position("姓名")).last(), QStringLiteral("会员6"));
    // The summary lists every sheet read, in order.
    EXPECT_EQ(spreadsheetimport::importSummary(result.counts),
        QStringLiteral("数据导入成功！\n导入 6 条，跳过 0 条。\n读取的工作表：Sheet1、Sheet2、Sheet3。"));
}

// importMembers given the headers result reads the sheets it recorded by name.
TEST_F(SpreadsheetImport, TheImportReadsTheSheetsTheChoiceFoundWithoutLookingForThemAgain)
{
    const QString path = data.file(QStringLiteral("名单.xls"));
    ASSERT_TRUE(QFile::copy(workbook(QStringLiteral("continued_sheets.xls")), path));
    QString error;
    const auto headers = spreadsheetimport::readWorksheetHeaders(path, &error);
    ASSERT_TRUE(headers.has_value()) << error.toStdString();
    const auto pairs = mapping({ { 1, "卡号" }, { 2, "姓名" } });

    // The file replaced by a workbook without those sheets: its own first sheet is not taken instead.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(workbook(QStringLiteral("no_sheet1.xls")), path));
    // Sheets named Sheet1 to Sheet3 are absent from the replacement file, and its first sheet is
    // not used in their place, so the result is NoData with nothing stored.
    EXPECT_EQ(spreadsheetimport::importMembers(*headers, pairs).status, ImportStatus::NoData);
    EXPECT_TRUE(storedCardNumbers().isEmpty());

    // Back as it was: the sheets found once are read, in their order.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(workbook(QStringLiteral("continued_sheets.xls")), path));
    // The same headers result works again once the file holds those sheets.
    const auto result = spreadsheetimport::importMembers(*headers, pairs);
    ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();
    EXPECT_EQ(result.counts.sheets, QStringList({ "Sheet1", "Sheet2", "Sheet3" }));
    EXPECT_EQ(storedCardNumbers(), QStringList({ "S-1", "S-2", "S-3", "S-4", "S-5", "S-6" }));
}

TEST_F(SpreadsheetImport, OurOwnExportOfMoreRowsThanASheetHoldsImportsBackWhole)
{
    // 250 members over three sheets of 100; the first one's memo takes several records, and the second
    // one's is longer than a cell takes (cut before its last character, which has two UTF-16 units).
    const QString source = data.file(QStringLiteral("导出源"));
    ASSERT_TRUE(records::RecordTable::createTable(source, member::fieldDefinitions()));
    QStringList cards;
    // R000 to R249: the number is padded with zeros to three digits, so 7 gives R007.
    for (int i = 0; i < 250; ++i)
        cards << QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
    addMembers(cards, source);
    const int memo = position("家庭成员");
    {
        records::RecordTable table;
        ASSERT_TRUE(table.open(source));
        ASSERT_TRUE(table.firstRecord());
        ASSERT_TRUE(table.writeField(memo, records::Value::memo(QStringLiteral("中").repeated(32766))));
        // Moves to the second record, whose memo is 32766 characters followed by one emoji.
        ASSERT_TRUE(table.skipRecords(1));
        ASSERT_TRUE(
            table.writeField(memo, records::Value::memo(QStringLiteral("a").repeated(32766) + QString::fromUtf8("😀"))));
    }
    const QString target = data.file(QStringLiteral("会员档案.xls"));
    // The last argument caps a sheet at 100 rows, so 250 members need three sheets.
    const spreadsheet::ExportResult exported = spreadsheet::exportTableToSpreadsheet(source, target, {}, 100);
    ASSERT_TRUE(exported.ok()) << exported.error.toStdString();
    EXPECT_EQ(exported.sheetCount, 3);
    EXPECT_EQ(exported.cutCells, 1);

    QList<ColumnMapping> all;
    // Column p is paired with field p for every position from 1 up to fieldCount - 1.
    for (int p = 1; p < member::fieldCount; ++p)
        all.append({ QString(), p, member::fieldName(p) });
    const auto result = spreadsheetimport::importMembers(target, all);
    ASSERT_EQ(result.status, ImportStatus::Imported) << result.error.toStdString();
    EXPECT_EQ(result.counts.imported, 250);
    EXPECT_EQ(result.counts.sheets, QStringList({ "Sheet1", "Sheet2", "Sheet3" }));
    for (int p = 1; p < member::fieldCount; ++p) {
        QStringList expected = storedField(p, source);
        if (p == memo)
            expected[1] = QStringLiteral("a").repeated(32766);
        EXPECT_EQ(storedField(p), expected) << member::fieldName(p).toStdString();
    }
}

TEST_F(SpreadsheetImport, ADamagedWorkbookIsRefusedWithTheReasonAndChangesNothing)
{
    addMembers({ QStringLiteral("9999") });
    const QByteArray good = readBytes(workbook(QStringLiteral("continue_records.xls")));
    // Cut inside the workbook stream, and the stream's shared strings overwritten.
    writeBytes(data.file("cut.xls"), good.left(good.size() - 700));
    QByteArray garbled = good;
    // The byte pair has to be found past offset 0; the 40 bytes after it are then overwritten.
    const qsizetype sst = garbled.indexOf(QByteArray("\xFC\x00", 2));
    ASSERT_GT(sst, 0);
    for (int i = 0; i < 40; ++i)
        garbled[sst + 12 + i] = char(0xFF);
    writeBytes(data.file("garbled.xls"), garbled);
    // Both damaged files are refused with a message naming the file, and the stored 9999 is left
    // alone.
    for (const char* name : { "cut.xls", "garbled.xls" }) {
        const auto result = spreadsheetimport::importMembers(data.file(name), someColumns);
        EXPECT_EQ(result.status, ImportStatus::CannotOpen) << name;
        EXPECT_TRUE(result.error.startsWith(
            QStringLiteral("“%1”不是Excel工作簿（.xls），或文件已损坏，无法读取！\n").arg(QString::fromUtf8(name))))
            << result.error.toStdString();
    }
    EXPECT_EQ(storedCardNumbers(), QStringList({ "9999" }));
}
