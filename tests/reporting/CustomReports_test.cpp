/*
 * Tests filling a report template with one member's fields through the binding table, printing it
 * from the report choice window and from the member card, and the window that adds and deletes
 * custom reports. The fixture stores two members, saves a six-row, four-column template as
 * 报表/月报.grd, registers it as report 月报 and writes bindings that are valid, name unknown fields,
 * fall outside the sheet, or belong to another template. Printing goes to a PDF set through
 * GridPrinter::setTestOutput, whose text and images the tests read back, and ListSelection stands
 * in for the main window to give the current card number.
 */
#include "tests/members/MemberFixtures.h"
#include "tests/members/PrintedPdf.h"
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/ReportBindingRecord.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/grid/GridWidget.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/MainWindow.h"
#include "reporting/logic/CustomReports.h"
#include "reporting/windows/CustomReportsWindow.h"
#include "reporting/windows/ReportChoiceWindow.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace memberfixtures;
namespace testing_ui = ui::testing;

namespace {

// The main list's current member, as the main window answers it.
class ListSelection : public MainWindowHost
{
public:
    // The card number the report choice window is given as the current member; empty means no
    // member is selected.
    QString cardNumber;
    // The other host calls return nothing or do nothing here.
    TreeSelection selectedTreeCategory() const override { return {}; }
    QString selectedCardNumber() const override { return cardNumber; }
    void refreshMemberList() override { }
    void rebuildCategoryTree() override { }
    void applyInterfaceStyle() override { }
    void editCategoryList(const QString&) override { }
};

// Unlike the report editor test's helper of the same name, this one appends to the table without
// clearing it first.
void writeBindings(const QList<ReportBindingRecord>& records)
{
    records::RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(reportbinding::table))) << table.errorString().toStdString();
    for (const ReportBindingRecord& r : records)
        ASSERT_TRUE(table.addRecord({ r.tableName, r.row, r.column, r.fieldName, r.id }));
}

QList<CustomReportRecord> storedReports()
{
    // A failed read gives an empty list, so tests compare counts without checking for failure.
    return customreports::readCustomReports().value_or(QList<CustomReportRecord>());
}

class CustomReportsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A01 has a photo of the bytes of "PNG"; B02 has none.
        addStoredMember(sampleMember(QStringLiteral("A01"), QStringLiteral("王芳"), pictureBytes("PNG")));
        addStoredMember(sampleMember(QStringLiteral("B02"), QStringLiteral("李明")));
        ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("报表")));
        templatePath = data.file(QStringLiteral("报表/月报.grd"));
        GridSheet sheet(6, 4);
        sheet.setCellText(1, 1, QStringLiteral("会员月报"));
        sheet.setCellText(2, 1, QStringLiteral("姓名"));
        sheet.setCellText(3, 1, QStringLiteral("卡号"));
        sheet.setCellText(4, 1, QStringLiteral("未绑定"));
        sheet.setCellText(5, 3, QStringLiteral("模板原文"));
        // Marks cells given by { 2, 4, 3, 1 } as picture cells; the tests expect row 2, column 4
        // to take the photo.
        sheet.setCellType({ 2, 4, 3, 1 }, grid::PictureDataCell);
        ASSERT_TRUE(saveGridTemplate(sheet, templatePath));
        ASSERT_EQ(customreports::addCustomReport(QStringLiteral("月报"), templatePath).outcome,
            customreports::AddOutcome::Added);
        // Bindings by purpose: 姓名, 卡号 and 照片 are valid; 身份证 has id 0 and 年薪 id 99, neither a
        // field; row 40 is outside the six-row sheet; and 其他.grd's binding at row 4, column 2 must
        // not apply to 月报.
        writeBindings({ { "月报.grd", "2", "2", "姓名", "3" }, { "月报.grd", "3", "2", "卡号", "2" },
            { "月报.grd", "2", "4", "照片", "32" }, { "月报.grd", "5", "3", "身份证", "0" },
            { "月报.grd", "6", "2", "年薪", "99" }, { "月报.grd", "40", "1", "姓名", "3" },
            { "其他.grd", "4", "2", "性别", "4" } });
        pdf = data.file(QStringLiteral("report.pdf"));
        // Printing writes to this PDF instead of a printer until TearDown resets it.
        GridPrinter::setTestOutput(pdf);
    }
    void TearDown() override
    {
        GridPrinter::setTestOutput(QString());
        WindowTest::TearDown();
    }

    QString templatePath;
    QString pdf;
    ListSelection host;
};

TEST_F(CustomReportsTest, TheMembersFieldsGoIntoTheBoundCellsAndThePhotoIsAPicture)
{
    GridSheet sheet;
    // The sheet starts empty; the fill loads the template into it before writing the member's
    // values.
    const auto filled = customreports::fillCustomReport(sheet, QStringLiteral("月报"), QStringLiteral("A01"));
    ASSERT_EQ(filled.outcome, customreports::FillOutcome::Filled) << filled.message.toStdString();
    EXPECT_EQ(sheet.cellText(2, 2), QStringLiteral("王芳"));
    EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("A01"));
    // The photo goes into the picture cell as bytes and leaves its text empty.
    EXPECT_EQ(sheet.cellPicture(2, 4), pictureBytes("PNG"));
    EXPECT_TRUE(sheet.cellText(2, 4).isEmpty());
    // A binding with no valid field leaves the template's cell as it is; one outside the sheet is skipped.
    EXPECT_EQ(sheet.cellText(5, 3), QStringLiteral("模板原文"));
    // The id 99 binding writes nothing into row 6, column 2, and the row 40 binding does not grow
    // the sheet beyond six rows.
    EXPECT_TRUE(sheet.cellText(6, 2).isEmpty());
    EXPECT_EQ(sheet.sheetRowCount(), 6);
    // Bindings of another template do not count.
    EXPECT_TRUE(sheet.cellText(4, 2).isEmpty());
    EXPECT_EQ(sheet.cellText(4, 1), QStringLiteral("未绑定"));
}

TEST_F(CustomReportsTest, APhotoBoundToATextCellShowsAsAFittedPicture)
{
    // Appends a photo binding at row 1, column 3, a cell the template leaves as text.
    writeBindings({ { "月报.grd", "1", "3", "照片", "32" } });
    GridSheet sheet;
    ASSERT_EQ(customreports::fillCustomReport(sheet, QStringLiteral("月报"), QStringLiteral("A01")).outcome,
        customreports::FillOutcome::Filled);
    EXPECT_EQ(sheet.cellFormat(1, 3).type, grid::PictureDataCell);
    EXPECT_EQ(sheet.cellFormat(1, 3).alignment, grid::PictureFitCentred);
    EXPECT_EQ(sheet.cellPicture(1, 3), pictureBytes("PNG"));
}

TEST_F(CustomReportsTest, NoMemberAMemberNoLongerStoredOrAnUnreadableTemplateFillNothing)
{
    struct Case
    {
        const char* cardNumber;
        bool removeTemplate;
        customreports::FillOutcome outcome;
        const char* message;
    };
    // Cases run in order; only the third removes the template, so the first two fail on the member
    // before the template is read.
    const Case cases[] = {
        { "", false, customreports::FillOutcome::NoMember, "请先在会员列表中选中要打印报表的会员！" },
        { "Z99", false, customreports::FillOutcome::MemberNotFound, "没有找到卡号为<Z99>的会员！" },
        { "A01", true, customreports::FillOutcome::TemplateUnreadable, "报表文件不能打开" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cardNumber);
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::remove(templatePath));
        }
        // The sheet of an earlier run stays as it was.
        GridSheet sheet(2, 2);
        sheet.setCellText(1, 1, QStringLiteral("上一次"));
        const auto filled
            = customreports::fillCustomReport(sheet, QStringLiteral("月报"), QString::fromUtf8(c.cardNumber));
        EXPECT_EQ(filled.outcome, c.outcome);
        // startsWith, because a message may carry more detail after the tested text.
        EXPECT_TRUE(filled.message.startsWith(QString::fromUtf8(c.message))) << filled.message.toStdString();
        EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("上一次"));
        EXPECT_EQ(sheet.sheetRowCount(), 2);
    }
}

TEST_F(CustomReportsTest, ReportChoicePrintsTheListsCurrentMemberToThePreview)
{
    host.cardNumber = QStringLiteral("A01");
    // The window lists the one registered report with it already current.
    ReportChoiceWindow window(&host);
    ASSERT_EQ(window.reportList()->count(), 1);
    EXPECT_EQ(window.reportList()->currentItem()->text(), QStringLiteral("月报"));
    // Counts previews before the click, so the check below needs exactly one more.
    const int previews = GridPrinter::previewCount();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
    const QStringList lines = printedpdf::textLines(printedpdf::pdfText(pdf));
    EXPECT_TRUE(lines.contains(QStringLiteral("会员月报")));
    // The label cell and its bound value print next to each other, so the joined lines hold "姓名
    // 王芳".
    EXPECT_TRUE(lines.join(' ').contains(QStringLiteral("姓名 王芳"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.join(' ').contains(QStringLiteral("卡号 A01")));
    // The photo prints as the only image.
    EXPECT_EQ(printedpdf::imageCount(pdf), 1);

    // Another member: the run loads the template again, nothing of the first member is left.
    host.cardNumber = QStringLiteral("B02");
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    const QString text = printedpdf::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("李明")));
    EXPECT_FALSE(text.contains(QStringLiteral("王芳")));
    // B02 has no photo, so this print has no image.
    EXPECT_EQ(printedpdf::imageCount(pdf), 0);
}

TEST_F(CustomReportsTest, ReportChoiceWithoutAMemberOrTemplateSaysSoAndPreviewsNothing)
{
    // The host's card number is still empty, so the first click finds no member.
    ReportChoiceWindow window(&host);
    const int previews = GridPrinter::previewCount();
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    host.cardNumber = QStringLiteral("A01");
    // With a member given, removing the template makes the second click fail on the file instead.
    ASSERT_TRUE(QFile::remove(templatePath));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    // Neither failed run previewed anything.
    EXPECT_EQ(GridPrinter::previewCount(), previews);
    const auto messages = testing_ui::shownMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].text, QStringLiteral("请先在会员列表中选中要打印报表的会员！"));
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("报表文件不能打开")));
    EXPECT_EQ(messages[1].flags, ui::messageflags::Error);
}

// The card's 打印报表, as the main window's 档案卡 opens the card: the report is filled with the card's member,
// also after the card moved on to the next one.
TEST_F(CustomReportsTest, TheCardsReportChoicePrintsTheCardsMember)
{
    programState().currentOperatorName = QStringLiteral("管理员");
    std::unique_ptr<MainWindow> main(newMainWindow());
    main->refreshMemberList();
    ASSERT_EQ(main->memberListRowCount(), 2);
    main->setSelectedMemberRow(0);
    // Finds an action of the card's toolbar 工具条1 by caption, or null when none matches.
    const auto cardEntry = [](QWidget& card, const QString& caption) -> QAction* {
        for (QAction* a : card.findChild<QToolBar*>(QStringLiteral("工具条1"))->actions()) {
            if (a->text() == caption)
                return a;
        }
        return nullptr;
    };
    QStringList printed;
    // Handles each report choice dialog: prints, records the PDF text and closes the dialog.
    const auto printFromChoice = [&printed, this](QWidget& choice) {
        EXPECT_EQ(choice.objectName(), QStringLiteral("ReportChoiceWindow"));
        QTest::mouseClick(choice.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
        printed << printedpdf::pdfText(pdf);
        choice.close();
    };
    bool cardShown = false;
    // The handler runs when the card dialog shows; a choice handler is queued before each trigger
    // of 打印报表 so that dialog is handled in turn.
    testing_ui::expectDialog([&](QWidget& card) {
        cardShown = true;
        QAction* report = cardEntry(card, QStringLiteral("打印报表"));
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->isEnabled());
        testing_ui::expectDialog(printFromChoice);
        report->trigger();
        // 下一记录 moves the card from the first member to the second, so the second print must show
        // 李明 and not 王芳.
        cardEntry(card, QStringLiteral("下一记录"))->trigger();
        testing_ui::expectDialog(printFromChoice);
        report->trigger();
        card.close();
    });
    main->menuAction(QStringLiteral("档案卡"))->trigger();
    ASSERT_TRUE(cardShown);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("王芳")));
    EXPECT_FALSE(printed[0].contains(QStringLiteral("李明")));
    EXPECT_TRUE(printed[1].contains(QStringLiteral("李明")));
    EXPECT_FALSE(printed[1].contains(QStringLiteral("王芳")));
    // Neither print showed a message.
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
}

class CustomReportsWindowTest : public CustomReportsTest
{
protected:
    void SetUp() override
    {
        CustomReportsTest::SetUp();
        window = new CustomReportsWindow;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Finds a line edit by object name, such as 编辑框1 for the name and 编辑框2 for the file.
    QLineEdit* box(const char* name) { return window->findChild<QLineEdit*>(QString::fromUtf8(name)); }
    void click(const char* name)
    {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
    }
    void add(const QString& name, const QString& path)
    {
        // Fills both boxes, then clicks the add button 超级按钮1.
        box("编辑框1")->setText(name);
        box("编辑框2")->setText(path);
        click("超级按钮1");
    }
    QString lastMessage() const
    {
        // value() on index size - 1 gives an empty message instead of failing when none has been
        // shown.
        return testing_ui::shownMessages().value(testing_ui::shownMessages().size() - 1).text;
    }
    // Deleted by the base's tear-down with every window left open.
    CustomReportsWindow* window = nullptr;
};

TEST_F(CustomReportsWindowTest, AddingChecksNameFileAndTheTemplatesFileName)
{
    ASSERT_EQ(window->reportList()->topLevelItemCount(), 1);
    // Column 1 of the list holds the template path.
    EXPECT_EQ(window->reportList()->topLevelItem(0)->text(1), templatePath);
    struct Case
    {
        QString name;
        QString path;
        QString message;
    };
    const QString elsewhere = data.file(QStringLiteral("月报.grd"));
    // A blank name, a blank file and a name already used are refused in turn.
    const Case refused[] = {
        { QStringLiteral("   "), templatePath, QStringLiteral("请填写报表名称！") },
        { QStringLiteral("周报"), QStringLiteral("  "), QStringLiteral("请选填报表文件！") },
        { QStringLiteral("月报"), templatePath, QStringLiteral("当前报表名称已经被使用！") },
    };
    for (const Case& c : refused) {
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        add(c.name, c.path);
        EXPECT_EQ(lastMessage(), c.message);
    }
    // Another folder's template of the same file name would share the bindings of 月报.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    add(QStringLiteral("周报"), elsewhere);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("共用同一套数据写入位置"))) << lastMessage().toStdString();
    EXPECT_EQ(storedReports().size(), 1);
    // A refused add leaves the typed name in its box.
    EXPECT_EQ(box("编辑框1")->text(), QStringLiteral("周报"));

    // The same template under a second name is its own report.
    add(QStringLiteral(" 周报 "), templatePath);
    EXPECT_EQ(storedReports().size(), 2);
    // The name is stored as typed, blanks included; 周报 was never stored, so it is not a duplicate.
    EXPECT_EQ(storedReports().last(), (CustomReportRecord { QStringLiteral(" 周报 "), templatePath }));
    EXPECT_EQ(window->reportList()->topLevelItemCount(), 2);
    // A successful add clears the name box and shows no message: four in all, the three refusals
    // and the shared-bindings one.
    EXPECT_TRUE(box("编辑框1")->text().isEmpty());
    EXPECT_EQ(testing_ui::shownMessages().size(), 4);
}

TEST_F(CustomReportsWindowTest, DeletingAsksAndKeepsTheTemplateAndItsBindings)
{
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    // With nothing selected, delete only says to choose a report.
    window->reportList()->clearSelection();
    click("超级按钮2");
    EXPECT_EQ(lastMessage(), QStringLiteral("请选择要删除的报表！"));
    window->reportList()->setCurrentItem(window->reportList()->topLevelItem(0));
    testing_ui::setNextMessageAnswer(ui::answers::No);
    click("超级按钮2");
    EXPECT_EQ(lastMessage(), QStringLiteral("确实要删除<月报>吗？"));
    EXPECT_EQ(storedReports().size(), 1);
    testing_ui::setNextMessageAnswer(ui::answers::Yes);
    click("超级按钮2");
    EXPECT_TRUE(storedReports().isEmpty());
    EXPECT_EQ(window->reportList()->topLevelItemCount(), 0);
    // Deleting the report keeps the template file and its six 月报.grd bindings written in SetUp.
    EXPECT_TRUE(QFile::exists(templatePath));
    EXPECT_EQ(
        reportbinding::readBindings(datastore::dataPath(reportbinding::table), QStringLiteral("月报.grd"))->size(), 6);
}

TEST_F(CustomReportsWindowTest, TheFileButtonFillsTheFileBoxAndTheEditorButtonStartsTheEditorHere)
{
    // The next file dialog answers with the template path.
    testing_ui::setNextFileName(templatePath);
    click("按钮1");
    EXPECT_EQ(box("编辑框2")->text(), templatePath);
    EXPECT_EQ(testing_ui::shownFileDialogs().last().filter, QStringLiteral("报表文件(*.grd)|*.grd"));
    // 超级按钮3 starts a program ending in /版式台 with no arguments; paths are compared canonically so
    // links or a different spelling of the data folder still match.
    click("超级按钮3");
    ASSERT_EQ(testing_ui::desktopActions().size(), 1);
    const auto started = testing_ui::desktopActions().first();
    EXPECT_TRUE(started.program);
    EXPECT_TRUE(started.target.endsWith(QStringLiteral("/版式台")));
    EXPECT_TRUE(started.arguments.isEmpty());
    EXPECT_EQ(QDir(started.workingDirectory).canonicalPath(), QDir(data.path()).canonicalPath());
}

} // namespace
