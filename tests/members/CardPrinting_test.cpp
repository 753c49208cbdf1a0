/*
 * Tests for printing a member's card from the card template: which cells the stored member fills,
 * how long values shrink to fit, which memo rows stay, and how the output reaches a preview, a
 * printer or a PDF file. Each test runs against a fixture that stores two members, C1 with a photo
 * and C2 without one, and sends GridPrinter's output to card.pdf. The tests then read that file
 * back, or paint the filled sheet, to check the result. The stored print choices (ask each time,
 * family members, partner wishes) and the options window decide what is output. The print-dialog
 * tests clear the redirect so the path through the print dialog runs.
 */
#include "app/CommandWiring.h"
#include "tests/common/PaintedSheet.h"
#include "tests/members/MemberFixtures.h"
#include "tests/members/PrintedPdf.h"
#include "tests/support/TestSupport.h"

#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/ui/PrintDialogs.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/CardPrintOptionsWindow.h"
#include "members/windows/CardPrinting.h"
#include "members/windows/MainWindow.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>

using namespace memberfixtures;
namespace testing_ui = ui::testing;

namespace {

// The card's title cell is expected to hold exactly this text; the PDF checks below look for it
// too.
const QString title = QStringLiteral("禾岫鸿雁会员登记表");

// Builds a small solid PNG. The same image always gives the same bytes, so the picture the card
// puts in its photo cell can be compared byte for byte with a fresh call.
QByteArray photoBytes()
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Stores one print choice under the card-printing section. ASSERT_TRUE in a void helper only ends
// this helper, not the calling test.
void setChoice(const QString& key, const QString& value)
{
    ASSERT_TRUE(datastore::writeSetting(cardprinting::printChoiceSection, key, value));
}

QString choice(const QString& key)
{
    return datastore::readSetting(cardprinting::printChoiceSection, key, QStringLiteral("<none>"));
}

class CardPrintingTest : public WindowTest
{
protected:
    // C2's partner-wishes text is set so the memo tests can tell that memo apart. Field positions
    // count from 1, hence the - 1 into texts.
    void SetUp() override
    {
        WindowTest::SetUp();
        addStoredMember(sampleMember(QStringLiteral("C1"), QStringLiteral("张三"), photoBytes()));
        memberrecords::MemberValues second = sampleMember(QStringLiteral("C2"), QStringLiteral("李四"));
        second.texts[member::partnerWishesPosition - 1] = QStringLiteral("C2-31 择偶");
        addStoredMember(second);
        pdf = data.file(QStringLiteral("card.pdf"));
        // From here on every preview or print the fixture triggers writes into card.pdf instead of
        // reaching a device.
        GridPrinter::setTestOutput(pdf);
    }
    void TearDown() override
    {
        // Clears the redirect so that later tests start from the unredirected output.
        GridPrinter::setTestOutput(QString());
        WindowTest::TearDown();
    }
    QString pdf;
};

TEST_F(CardPrintingTest, FillWritesTheStoredMemberIntoTheCellsOfTheCard)
{
    GridSheet sheet;
    ASSERT_EQ(cardprinting::fillCardSheet(sheet, QStringLiteral("C1")).outcome, cardprinting::CardFillOutcome::Filled);
    // The agency name without its last 16 bytes.
    EXPECT_EQ(sheet.cellText(1, 1), title);
    struct Cell
    {
        int row, column, field;
    };
    // Each entry is {row, column, field position}. The order is not sequential: field 6 sits at
    // (3,6) but field 5 at (4,2), and fields 21 and 22 go in column 6 beside 23 to 26.
    const Cell cells[] = { { 2, 2, 1 }, { 2, 6, 2 }, { 3, 2, 3 }, { 3, 4, 4 }, { 3, 6, 6 }, { 4, 2, 5 }, { 4, 4, 7 },
        { 4, 6, 8 }, { 5, 2, 9 }, { 5, 4, 10 }, { 5, 6, 11 }, { 6, 2, 12 }, { 6, 4, 13 }, { 7, 2, 14 }, { 8, 2, 15 },
        { 8, 6, 16 }, { 9, 2, 17 }, { 9, 5, 18 }, { 10, 2, 19 }, { 10, 7, 20 }, { 11, 2, 23 }, { 11, 4, 24 },
        { 11, 6, 21 }, { 12, 2, 25 }, { 12, 4, 26 }, { 12, 6, 22 }, { 13, 2, 27 }, { 14, 2, 28 }, { 14, 6, 29 },
        { 15, 2, 30 }, { 16, 2, 31 } };
    // The first stored member is C1, the one filled above.
    const memberrecords::MemberValues stored = storedMembers().at(0);
    for (const Cell& c : cells)
        EXPECT_EQ(sheet.cellText(c.row, c.column), stored.text(c.field)) << "field " << c.field;
    // The photo cell (3,7) must hold exactly the stored PNG bytes.
    EXPECT_EQ(sheet.cellPicture(3, 7), photoBytes());
    // The labels of the template stay.
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("登记时间"));
    EXPECT_EQ(sheet.cellText(16, 1), QStringLiteral("择偶条件"));
}

// Values longer than their narrow cells of the card print whole, in a smaller font, instead of two lines
// cut at the cell's border; the values that fit keep the cell's font.
TEST_F(CardPrintingTest, LongValuesInNarrowCellsPrintWholeInsideTheirCells)
{
    memberrecords::MemberValues member = sampleMember(QStringLiteral("C3"), QStringLiteral("王五"));
    struct Value
    {
        const char* field;
        const char* text;
        int row, column;
    };
    // Three values long enough to need the narrower font, plus the name, which fits and checks
    // that a short value keeps the cell's font.
    const Value values[] = { { "户口所在地", "北京市海淀区中关村", 4, 6 }, { "住房情况", "有房有贷款", 11, 4 },
        { "私家车", "有（大众帕萨特）", 12, 4 }, { "姓名", "王五", 3, 2 } };
    for (const Value& v : values)
        member.texts[member::fieldPosition(QString::fromUtf8(v.field)) - 1] = QString::fromUtf8(v.text);
    addStoredMember(member);
    setChoice(cardprinting::askEachTimeKey, QStringLiteral("否"));
    // The card is printed (false) with no options window, because askEachTime is 否. The PDF then
    // has to contain each whole value as text.
    printMemberCard(QStringLiteral("C3"), false);
    const QString text = printedpdf::pdfText(pdf);
    for (const Value& v : values)
        EXPECT_TRUE(text.contains(QString::fromUtf8(v.text))) << v.text << "\n" << text.toStdString();

    GridSheet sheet;
    ASSERT_EQ(cardprinting::fillCardSheet(sheet, QStringLiteral("C3")).outcome, cardprinting::CardFillOutcome::Filled);
    // The card is painted to an image so the ink of each value can be measured against its cell.
    const paintedsheet::Painted painted = paintedsheet::paint(sheet, 3);
    for (const Value& v : values) {
        SCOPED_TRACE(v.field);
        ASSERT_EQ(sheet.cellText(v.row, v.column), QString::fromUtf8(v.text));
        const QRect inner = painted.innerRect(sheet, v.row, v.column);
        // Inside the cell's ruled edges.
        const QRect cell = painted.cellRect(sheet, v.row, v.column).adjusted(2, 2, -2, -2);
        // The ink found between the cell's ruled edges must exist and lie inside the inner rect
        // shrunk by one pixel on every side. A value wrapped onto a second line or cut at the
        // border would fail this.
        const paintedsheet::Ink ink = paintedsheet::inkIn(painted.image, cell);
        ASSERT_GT(ink.pixels, 0);
        EXPECT_TRUE(inner.adjusted(1, 1, -1, -1).contains(ink.bounds))
            << "ink " << ink.bounds.top() << ".." << ink.bounds.bottom() << " in " << inner.top() << ".."
            << inner.bottom();
    }
}

TEST_F(CardPrintingTest, MemoRowsAreKeptOrDeletedWithTheirShareOfTheHeight)
{
    struct Case
    {
        const char* family;
        const char* partner;
        int rows;
        QStringList memoLabels; // column 1 from row 15 on
        QList<int> memoHeights;
    };
    // Each case gives the family/partner choices, the expected row count and the expected memo
    // rows. A stored partner choice of "" is not 否, so that row stays. Kept memo rows split 1100
    // between them (550 + 550); a single kept row takes all 1100. Each dropped memo row lowers the
    // count by one, from 16 down to 14.
    const Case cases[] = {
        { "是", "是", 16, { "家庭成员", "择偶条件" }, { 550, 550 } },
        { "否", "是", 15, { "择偶条件" }, { 1100 } },
        { "是", "", 15, { "家庭成员" }, { 1100 } },
        { "否", "否", 14, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + "/" + c.partner);
        setChoice(cardprinting::familyMembersKey, QString::fromUtf8(c.family));
        setChoice(cardprinting::partnerWishesKey, QString::fromUtf8(c.partner));
        GridSheet sheet;
        ASSERT_EQ(
            cardprinting::fillCardSheet(sheet, QStringLiteral("C2")).outcome, cardprinting::CardFillOutcome::Filled);
        ASSERT_EQ(sheet.sheetRowCount(), c.rows);
        // Row 14 is the last row that is never removed, whatever the choices.
        EXPECT_EQ(sheet.cellText(14, 1), QStringLiteral("月收入"));
        for (int i = 0; i < c.memoLabels.size(); ++i) {
            // Kept memo rows always start at row 15, in the order family members then partner
            // wishes.
            const int row = 15 + i;
            EXPECT_EQ(sheet.cellText(row, 1), c.memoLabels[i]);
            EXPECT_EQ(sheet.rowHeight(row), c.memoHeights[i]);
            // The memo text stays beside its own label.
            EXPECT_EQ(sheet.cellText(row, 2),
                c.memoLabels[i] == QStringLiteral("家庭成员") ? QStringLiteral("C2-30\n第二行")
                                                              : QStringLiteral("C2-31 择偶"));
        }
    }
}

TEST_F(CardPrintingTest, WithoutTheQuestionTheCardIsPreviewedOrPrintedWithTheStoredChoice)
{
    setChoice(cardprinting::askEachTimeKey, QStringLiteral("否"));
    setChoice(cardprinting::familyMembersKey, QStringLiteral("否"));
    const int previews = GridPrinter::previewCount();
    const int prints = GridPrinter::printCount();

    // The true argument previews: the preview count rises by one and the print count stays.
    printMemberCard(QStringLiteral("C2"), true);
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
    EXPECT_EQ(GridPrinter::printCount(), prints);
    QString text = printedpdf::pdfText(pdf);
    EXPECT_TRUE(text.contains(title)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("李四")));
    EXPECT_TRUE(text.contains(QStringLiteral("C2-19"))); // 家庭地址
    EXPECT_TRUE(text.contains(QStringLiteral("C2-31 择偶")));
    // With family 否, neither the family label nor C2's family memo text may reach the PDF, while
    // the partner memo still does.
    EXPECT_FALSE(text.contains(QStringLiteral("家庭成员")));
    EXPECT_FALSE(text.contains(QStringLiteral("C2-30")));
    // A member without a photo prints without a picture.
    EXPECT_EQ(printedpdf::imageCount(pdf), 0);

    // Removing the file makes the next read show only the second output.
    ASSERT_TRUE(QFile::remove(pdf));
    printMemberCard(QStringLiteral("C1"), false);
    EXPECT_EQ(GridPrinter::printCount(), prints + 1);
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
    text = printedpdf::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("张三")));
    EXPECT_EQ(printedpdf::imageCount(pdf), 1);
    // No options window was loaded at any point, because the question is switched off.
    EXPECT_TRUE(testing_ui::loadedWindows().isEmpty());
}

TEST_F(CardPrintingTest, TheOptionsWindowStoresTheChoiceThenOutputsAsTheModeSays)
{
    // Stores partner 否 so the window is expected to open with box 2 unchecked. No family key is
    // stored, so box 1 should come up at its default, checked.
    setChoice(cardprinting::partnerWishesKey, QStringLiteral("否"));
    const int prints = GridPrinter::printCount();
    bool presetFamily = false, presetPartner = true;
    // The handler runs while the options window is shown. It records the preset boxes, flips both
    // and clicks 按钮1, which is expected to save the boxes and output.
    testing_ui::expectDialog([&](QWidget& dialog) {
        auto& window = static_cast<CardPrintOptionsWindow&>(dialog);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("选择要打印的卡片内容"));
        presetFamily = window.findChild<QCheckBox*>(QStringLiteral("选择框1"))->isChecked();
        presetPartner = window.findChild<QCheckBox*>(QStringLiteral("选择框2"))->isChecked();
        window.findChild<QCheckBox*>(QStringLiteral("选择框1"))->setChecked(false);
        window.findChild<QCheckBox*>(QStringLiteral("选择框2"))->setChecked(true);
        window.findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    });
    printMemberCard(QStringLiteral("C2"), false);

    EXPECT_TRUE(presetFamily); // the default
    EXPECT_FALSE(presetPartner);
    // The mode follows the false argument to printMemberCard, and both choices are written from
    // the boxes as clicked.
    EXPECT_EQ(programState().cardOutputMode, QStringLiteral("打印"));
    EXPECT_EQ(choice(cardprinting::familyMembersKey), QStringLiteral("否"));
    EXPECT_EQ(choice(cardprinting::partnerWishesKey), QStringLiteral("是"));
    EXPECT_EQ(GridPrinter::printCount(), prints + 1);
    const QString text = printedpdf::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("C2-31 择偶"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("C2-30")));
}

TEST_F(CardPrintingTest, ClosingTheOptionsWindowWritesAndPrintsNothing)
{
    const int previews = GridPrinter::previewCount();
    // Unchecks a box and then closes the window without confirming, so the change must not be
    // stored.
    testing_ui::expectDialog([](QWidget& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("选择框1"))->setChecked(false);
        dialog.close();
    });
    printMemberCard(QStringLiteral("C1"), true);
    // The mode reads 预览 from the true argument, yet the family key stays unwritten, nothing is
    // previewed and no PDF file appears.
    EXPECT_EQ(programState().cardOutputMode, QStringLiteral("预览"));
    EXPECT_EQ(choice(cardprinting::familyMembersKey), QStringLiteral("<none>"));
    EXPECT_EQ(GridPrinter::previewCount(), previews);
    EXPECT_FALSE(QFile::exists(pdf));
}

// 打印卡片 on a machine without a printer: the print dialog opens on printing into a PDF file, which then
// holds the card; cancelled, it prints nothing and says nothing.
TEST_F(CardPrintingTest, WithoutAPrinterPrintingOffersThePrintDialogForAPdfFile)
{
    // Clears the fixture's redirect so printing goes through the print dialog. The test assumes
    // the machine it runs on has no default printer.
    GridPrinter::setTestOutput(QString());
    setChoice(cardprinting::askEachTimeKey, QStringLiteral("否"));
    ASSERT_FALSE(ui::hasDefaultPrinter());

    // The next print dialog is answered as if the operator chose PDF output into card.pdf.
    testing_ui::setNextPrintOutput(pdf);
    printMemberCard(QStringLiteral("C1"), false);
    ASSERT_EQ(testing_ui::shownPrintDialogs().size(), 1);
    EXPECT_TRUE(testing_ui::shownPrintDialogs()[0].pdfOutput);
    EXPECT_TRUE(testing_ui::shownPrintDialogs()[0].outputFileName.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
    const QString text = printedpdf::pdfText(pdf);
    EXPECT_TRUE(text.contains(title)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("张三")));

    ASSERT_TRUE(QFile::remove(pdf));
    // A nullopt answer is a cancelled dialog: a second dialog is shown, but no file and no message
    // follow.
    testing_ui::setNextPrintOutput(std::nullopt);
    printMemberCard(QStringLiteral("C1"), false);
    EXPECT_EQ(testing_ui::shownPrintDialogs().size(), 2);
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(testing_ui::unexpectedDialogs().isEmpty());
}

// A name with GB18030's four-byte characters (CJK Extension B) prints into the PDF file as text a reader
// finds and copies, drawn as before.
TEST_F(CardPrintingTest, FourByteCharactersOfANamePrintIntoThePdfFileAsText)
{
    // The last two characters lie outside the Basic Multilingual Plane, so each is a surrogate
    // pair in QString.
    const QString name = QStringLiteral("张三𠮷𪚥");
    addStoredMember(sampleMember(QStringLiteral("C3"), name));
    GridPrinter::setTestOutput(QString());
    setChoice(cardprinting::askEachTimeKey, QStringLiteral("否"));
    testing_ui::setNextPrintOutput(pdf);
    printMemberCard(QStringLiteral("C3"), false);
    ASSERT_EQ(testing_ui::shownPrintDialogs().size(), 1);
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
    const QString text = printedpdf::pdfText(pdf);
    EXPECT_TRUE(text.contains(title)) << text.toStdString();
    EXPECT_TRUE(text.contains(name)) << text.toStdString();
}

// The PDF file printed into last is kept in kqzt.ini: the first print dialog after a restart of the
// program offers it again instead of 打印.pdf.
TEST_F(CardPrintingTest, ThePrintFileChosenLastIsOfferedAgainAfterARestart)
{
    GridPrinter::setTestOutput(QString());
    // Clears any print target chosen earlier in this process, so the dialog falls back to the
    // stored setting or the default.
    GridPrinter::forgetChosenTargets();
    setChoice(cardprinting::askEachTimeKey, QStringLiteral("否"));
    programState().currentOperatorName = QStringLiteral("管理员");
    // The program's main window, as the login opens it.
    MainWindow* main = newMainWindow();
    testing_ui::setNextPrintOutput(pdf);
    printMemberCard(QStringLiteral("C1"), false);
    ASSERT_EQ(testing_ui::shownPrintDialogs().size(), 1);
    // Nothing has been chosen yet, so the offered file is the default 打印.pdf. Choosing card.pdf
    // stores it under 打印文件.
    EXPECT_TRUE(testing_ui::shownPrintDialogs()[0].outputFileName.endsWith(QStringLiteral("/打印.pdf")));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(datastore::readSetting(cardprinting::printChoiceSection, QStringLiteral("打印文件"), QString()), pdf);
    delete main;

    // The next run has chosen nothing yet.
    GridPrinter::forgetChosenTargets();
    main = newMainWindow();
    testing_ui::setNextPrintOutput(std::nullopt);
    printMemberCard(QStringLiteral("C1"), false);
    ASSERT_EQ(testing_ui::shownPrintDialogs().size(), 2);
    EXPECT_EQ(testing_ui::shownPrintDialogs()[1].outputFileName, pdf);
    EXPECT_TRUE(testing_ui::unexpectedDialogs().isEmpty());
    delete main;
    GridPrinter::forgetChosenTargets();
}

TEST_F(CardPrintingTest, MissingTemplateIsReportedAndNothingIsOutput)
{
    setChoice(cardprinting::askEachTimeKey, QStringLiteral("否"));
    // Deletes the card template from the data folder so that filling the card fails.
    ASSERT_TRUE(QFile::remove(datastore::dataPath(cardprinting::templateFileName)));
    const int previews = GridPrinter::previewCount();
    // Answers the error box the code is expected to show; exactly one message with this text,
    // title and flags must follow, and nothing may be previewed or written.
    testing_ui::setNextMessageAnswer(0);
    printMemberCard(QStringLiteral("C1"), true);
    const auto messages = testing_ui::shownMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("没有找到会员档案卡模板！"));
    EXPECT_EQ(messages[0].flags, 0);
    EXPECT_EQ(messages[0].title, QStringLiteral("错误"));
    EXPECT_EQ(GridPrinter::previewCount(), previews);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
