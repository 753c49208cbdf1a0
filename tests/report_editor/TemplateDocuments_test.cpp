/*
 * Tests the report editor's template document handling by driving its commands: the save-changes
 * question that guards New, Open and Exit, Save and Save As, opening and adding template files,
 * the view reset after New and Open, and printing into PDF files with the remembered output file.
 * Each test starts the editor through the fixture's start(), edits with type or sheet(), and fires
 * commands with trigger. Dialogs are scripted ahead through ui::testing: queued message answers
 * and file names are taken in the order the dialogs appear, so they are set before the command
 * that shows them. Results are mostly checked by reloading the written file with loadGridTemplate
 * rather than by trusting the editor's in-memory state.
 */
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/grid/GridTypes.h"
#include "common/ui/PrintDialogs.h"
#include "tests/members/PrintedPdf.h"
#include "tests/report_editor/EditorFixture.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using C = EditorCommand;

// Fixture helpers that build template files on disk, read them back, and recognise the
// save-changes question among the messages shown so far.
class TemplateDocuments : public EditorTest
{
protected:
    // A template file of `rows` rows whose first column reads `prefix` and the row number.
    QString writeTemplate(const QString& name, int rows, const QString& prefix)
    {
        // Four columns wide, with only column 1 filled: rows 3 and prefix "另" give the cells 另1,
        // 另2 and 另3 in rows 1 to 3.
        GridSheet sheet(rows, 4);
        for (int r = 1; r <= rows; ++r)
            sheet.setCellText(r, 1, prefix + QString::number(r));
        const QString path = data.file(name);
        QString error;
        // EXPECT rather than ASSERT, because the helper returns a value; a failed save is reported
        // with its error text while the path is still returned.
        EXPECT_TRUE(saveGridTemplate(sheet, path, &error)) << error.toStdString();
        return path;
    }

    // Returns "(unreadable)" when loading fails, so a file that was never written or was deleted
    // compares as a distinct value instead of as an empty first cell.
    QString firstCellOf(const QString& path)
    {
        GridSheet sheet;
        return loadGridTemplate(sheet, path) ? sheet.cellText(1, 1) : QStringLiteral("(unreadable)");
    }

    // The file name is queued before the command because Save As takes it from the file dialog it
    // shows.
    void saveAs(const QString& path)
    {
        ui::testing::setNextFileName(path);
        trigger(C::SaveTemplateAs);
    }

    // Matches text, flags and title together, so an error message or a question with another title
    // does not count as the save-changes question; it scans every message since the last reset.
    bool asked() const
    {
        for (const auto& m : ui::testing::shownMessages())
            if (m.text == QStringLiteral("文件已经被修改，是否保存？") && m.flags == 35
                && m.title == QStringLiteral("询问"))
                return true;
        return false;
    }
};

TEST(TemplateFileName, IsTheLastPartOfThePathByThisPlatformsRules)
{
    // Covers an absolute path, a file in the root, a bare name, a relative path with folders, a
    // backslash inside the name, and the empty path, which maps to an empty name.
    const QList<std::pair<QString, QString>> cases {
        { QStringLiteral("/home/报表/会员登记表.grd"), QStringLiteral("会员登记表.grd") },
        { QStringLiteral("/会员登记表.grd"), QStringLiteral("会员登记表.grd") },
        { QStringLiteral("会员登记表.grd"), QStringLiteral("会员登记表.grd") },
        { QStringLiteral("报表/子目录/月报.grd"), QStringLiteral("月报.grd") },
        // A backslash is a character of a file name here, not a separator.
        { QStringLiteral("/tmp/a\\b.grd"), QStringLiteral("a\\b.grd") },
        { QString(), QString() },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(TemplateDocument::fileNameOf(path), name) << path.toStdString();
}

TEST_F(TemplateDocuments, EachGuardedCommandFollowsTheAnswerToTheSaveChangesQuestion)
{
    enum class Answer { Yes, No, Cancel, FailedSave };
    struct Case
    {
        C command;
        Answer answer;
        // goesOn says whether the command goes ahead after the question; saved says whether the
        // file on disk must then hold the edited text.
        bool goesOn;
        bool saved;
    };
    const QList<Case> cases {
        { C::NewTemplate, Answer::Yes, true, true },
        { C::NewTemplate, Answer::No, true, false },
        { C::NewTemplate, Answer::Cancel, false, false },
        { C::NewTemplate, Answer::FailedSave, false, false },
        { C::OpenTemplate, Answer::Yes, true, true },
        { C::OpenTemplate, Answer::No, true, false },
        { C::OpenTemplate, Answer::Cancel, false, false },
        { C::OpenTemplate, Answer::FailedSave, false, false },
        { C::Exit, Answer::Yes, true, true },
        { C::Exit, Answer::No, true, false },
        { C::Exit, Answer::Cancel, false, false },
        { C::Exit, Answer::FailedSave, false, false },
    };
    // Written once, outside the loop; only the Open cases that go on load it, so their first cell
    // must read 另1.
    const QString other = writeTemplate(QStringLiteral("另一个.grd"), 3, QStringLiteral("另"));
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Clears the messages shown and the queued answers of the previous case, so asked() and
        // messageTexts() see only this case.
        ui::testing::reset();
        // Each case gets its own folder, so removing one for FailedSave leaves the files of the
        // other cases alone.
        const QString folder = data.file(QStringLiteral("模板%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/报表.grd");
        start();
        type(1, 1, QStringLiteral("原来"));
        // Saving first gives the document a path, so Yes to the question saves without a file
        // dialog; the second edit then marks it modified again.
        saveAs(path);
        ASSERT_FALSE(window->document()->templateModified());
        type(1, 1, QStringLiteral("改过"));
        ASSERT_TRUE(window->document()->templateModified());

        if (c.answer == Answer::FailedSave) {
            // With the folder gone, the save behind Yes fails, and the file itself no longer
            // exists, so firstCellOf reports "(unreadable)".
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        // FailedSave answers Yes to the question, like the Yes case; only the missing folder makes
        // it differ.
        ui::testing::setNextMessageAnswer(c.answer == Answer::No ? ui::answers::No
                : c.answer == Answer::Cancel                     ? ui::answers::Cancel
                                                                 : ui::answers::Yes);
        // The second queued answer acknowledges the save-failure message that follows the
        // question.
        if (c.answer == Answer::FailedSave)
            ui::testing::setNextMessageAnswer(ui::answers::Ok);
        // Only an Open that goes on reaches its file dialog; Cancel and FailedSave stop before it,
        // so no name is queued for them.
        if (c.command == C::OpenTemplate && c.goesOn)
            ui::testing::setNextFileName(other);
        trigger(c.command);
        // Runs the pending deferred deletions, so a window closed by Exit is actually destroyed
        // and window reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(asked());
        if (c.answer == Answer::FailedSave) {
            EXPECT_FALSE(messageTexts().filter(QStringLiteral("保存文件失败！\n")).isEmpty());
        }
        // Yes writes the edit, FailedSave leaves no file, and No or Cancel leave the first saved
        // text 原来.
        EXPECT_EQ(firstCellOf(path),
            c.saved                              ? QStringLiteral("改过")
                : c.answer == Answer::FailedSave ? QStringLiteral("(unreadable)")
                                                 : QStringLiteral("原来"));
        // A stopped command leaves everything as it was: the edit, the modified flag and the path.
        if (!c.goesOn) {
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("改过"));
            EXPECT_TRUE(window->document()->templateModified());
            EXPECT_EQ(window->document()->templatePath(), path);
        } else if (c.command == C::NewTemplate) {
            EXPECT_EQ(sheet().cellText(1, 1), QString());
            // New gives an empty sheet of 50 rows with no path or name.
            EXPECT_EQ(sheet().sheetRowCount(), 50);
            EXPECT_EQ(window->document()->templatePath(), QString());
            EXPECT_EQ(window->document()->templateFileName(), QString());
            EXPECT_FALSE(window->document()->templateModified());
        } else if (c.command == C::OpenTemplate) {
            EXPECT_EQ(sheet().cellText(1, 1), QStringLiteral("另1"));
            EXPECT_EQ(window->document()->templatePath(), other);
            EXPECT_EQ(window->document()->templateFileName(), QStringLiteral("另一个.grd"));
            EXPECT_FALSE(window->document()->templateModified());
        } else {
            EXPECT_TRUE(window.isNull());
        }
        // Ends this case's window before the next start(); for Exit it is already null and
        // deleting it does nothing.
        delete window.data();
    }
}

TEST_F(TemplateDocuments, ExitingANeverSavedTemplateAsksForANameAndACancelledDialogKeepsTheEditor)
{
    start();
    type(2, 2, QStringLiteral("新内容"));
    ui::testing::setNextMessageAnswer(ui::answers::Yes);
    // A null file name cancels the file dialog, which stops the exit.
    ui::testing::setNextFileName(std::nullopt);
    exitEditor();
    ASSERT_FALSE(window.isNull());
    // Yes on a template without a path must ask for a name through exactly one file dialog.
    ASSERT_EQ(ui::testing::shownFileDialogs().size(), 1);
    EXPECT_EQ(ui::testing::shownFileDialogs().first().title, QStringLiteral("请输入欲保存到的表格文件名："));
    EXPECT_EQ(ui::testing::shownFileDialogs().first().filter, QStringLiteral("表格文件(*.grd)|*.grd"));
    EXPECT_EQ(ui::testing::shownFileDialogs().first().defaultExtension, QStringLiteral("grd"));

    // Closing from the title bar asks the same; Yes with a name saves and ends.
    const QString path = data.file(QStringLiteral("新报表.grd"));
    ui::testing::setNextMessageAnswer(ui::answers::Yes);
    ui::testing::setNextFileName(path);
    window->close();
    // Closing destroys the window only once the deferred deletion runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    GridSheet saved;
    ASSERT_TRUE(loadGridTemplate(saved, path));
    EXPECT_EQ(saved.cellText(2, 2), QStringLiteral("新内容"));
}

TEST_F(TemplateDocuments, AFailedSaveLeavesTheTemplateModifiedSoTheExitAsksAgain)
{
    start();
    type(1, 1, QStringLiteral("内容"));
    // A path in a folder that does not exist makes the save fail.
    ui::testing::setNextFileName(data.file(QStringLiteral("没有的目录/报表.grd")));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    trigger(C::SaveTemplate);
    // Only the error is shown; a save on its own asks no question.
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    const QString shown = ui::testing::shownMessages().first().text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("保存文件失败！\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("：文件夹不存在"))) << shown.toStdString();
    EXPECT_EQ(ui::testing::shownMessages().first().flags, 16);
    EXPECT_EQ(ui::testing::shownMessages().first().title, QStringLiteral("错误"));
    EXPECT_TRUE(window->document()->templateModified());
    // The failed save gives the document no path.
    EXPECT_EQ(window->document()->templatePath(), QString());

    // No to the question ends the editor without saving.
    ui::testing::setNextMessageAnswer(ui::answers::No);
    exitEditor();
    EXPECT_TRUE(asked());
    EXPECT_TRUE(window.isNull());
}

TEST_F(TemplateDocuments, SaveAsRenamesWithoutAskingAndLeavesTheOldFileAsItWas)
{
    const QString first = data.file(QStringLiteral("甲.grd"));
    const QString second = data.file(QStringLiteral("乙.grd"));
    start();
    type(1, 1, QStringLiteral("一"));
    saveAs(first);
    type(1, 1, QStringLiteral("二"));
    saveAs(second);
    // Neither Save As asks the save-changes question.
    EXPECT_FALSE(asked());
    EXPECT_EQ(firstCellOf(first), QStringLiteral("一"));
    EXPECT_EQ(firstCellOf(second), QStringLiteral("二"));
    EXPECT_EQ(window->document()->templateFileName(), QStringLiteral("乙.grd"));
    EXPECT_FALSE(window->document()->templateModified());

    // A cancelled 另存为 changes nothing.
    type(1, 1, QStringLiteral("三"));
    // A cancelled dialog must keep the path and leave the document modified.
    ui::testing::setNextFileName(std::nullopt);
    trigger(C::SaveTemplateAs);
    EXPECT_EQ(window->document()->templatePath(), second);
    EXPECT_TRUE(window->document()->templateModified());
    // 保存 of a named template writes it without a dialog.
    trigger(C::SaveTemplate);
    EXPECT_EQ(firstCellOf(second), QStringLiteral("三"));
    // Three dialogs: the two saveAs calls and the cancelled one; the plain save shows none.
    EXPECT_EQ(ui::testing::shownFileDialogs().size(), 3);
}

TEST_F(TemplateDocuments, AFileThatIsNoTemplateSaysSoAndKeepsTheDocument)
{
    const QString good = writeTemplate(QStringLiteral("好.grd"), 5, QStringLiteral("好"));
    const QString bad = data.file(QStringLiteral("坏.grd"));
    // Bytes that do not load as a template.
    writeBytes(bad, QByteArrayLiteral("MDGRID\r\n garbage"));
    start();
    ui::testing::setNextFileName(good);
    trigger(C::OpenTemplate);
    type(1, 2, QStringLiteral("改"));

    // Answers are taken in order: No declines saving the edit, then the file dialog takes bad, and
    // Ok acknowledges the open error.
    ui::testing::setNextMessageAnswer(ui::answers::No);
    ui::testing::setNextFileName(bad);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    trigger(C::OpenTemplate);
    EXPECT_TRUE(messageTexts().contains(QStringLiteral("打开文件失败！")));
    EXPECT_EQ(window->document()->templatePath(), good);
    EXPECT_TRUE(window->document()->templateModified());
    EXPECT_EQ(sheet().cellText(1, 2), QStringLiteral("改"));
}

TEST_F(TemplateDocuments, AddingATemplateAppendsItsRowsAndKeepsTheName)
{
    const QString own = writeTemplate(QStringLiteral("主表.grd"), 50, QStringLiteral("主"));
    const QString added = writeTemplate(QStringLiteral("附表.grd"), 3, QStringLiteral("附"));
    start();
    ui::testing::setNextFileName(own);
    trigger(C::OpenTemplate);
    ui::testing::setNextFileName(added);
    trigger(C::AddTemplateData);
    // 50 rows of the opened template plus the 3 added ones make 53, with the added rows starting
    // at row 51.
    EXPECT_EQ(sheet().sheetRowCount(), 53);
    EXPECT_EQ(sheet().cellText(50, 1), QStringLiteral("主50"));
    EXPECT_EQ(sheet().cellText(51, 1), QStringLiteral("附1"));
    EXPECT_EQ(sheet().cellText(53, 1), QStringLiteral("附3"));
    EXPECT_TRUE(window->document()->templateModified());
    // Adding rows modifies the document but keeps the name of the template it came from.
    EXPECT_EQ(window->document()->templateFileName(), QStringLiteral("主表.grd"));
    EXPECT_EQ(ui::testing::shownFileDialogs().last().title, QStringLiteral("请输入欲添加进来的表格文件名："));

    const QString bad = data.file(QStringLiteral("坏.grd"));
    writeBytes(bad, QByteArrayLiteral("nothing"));
    ui::testing::setNextFileName(bad);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    trigger(C::AddTemplateData);
    EXPECT_EQ(messageTexts().last(), QStringLiteral("打开欲添加文件失败！"));
    // A failed add leaves the row count at 53.
    EXPECT_EQ(sheet().sheetRowCount(), 53);
}

TEST_F(TemplateDocuments, NewAndOpenShowTheTemplateFromItsTopLeftCell)
{
    const QString path = writeTemplate(QStringLiteral("长表.grd"), 300, QStringLiteral("行"));
    start();
    GridWidget* grid = window->grid();
    for (const C command : { C::NewTemplate, C::OpenTemplate }) {
        // Moving the cursor to row 45 scrolls the view; the ASSERT checks that precondition, so
        // resetting the scroll position is really tested.
        grid->setGridCursor(45, 9);
        ASSERT_GT(grid->verticalScrollBar()->value(), 0);
        if (command == C::OpenTemplate)
            ui::testing::setNextFileName(path);
        trigger(command);
        EXPECT_EQ(grid->gridCursorRow(), 1);
        EXPECT_EQ(grid->gridCursorColumn(), 1);
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    }
    // The last command was Open, so the sheet holds the 300 rows of the written template.
    EXPECT_EQ(sheet().sheetRowCount(), 300);
}

TEST_F(TemplateDocuments, PreviewAndACancelledSetupMarkNothingAndAPrintReadsBack)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    start();
    sheet().setCellText(2, 2, QStringLiteral("打印内容"));
    // Printing goes into this PDF file instead of to a printer.
    GridPrinter::setTestOutput(pdf);

    trigger(C::PrintPreview);
    EXPECT_EQ(GridPrinter::previewCount(), 1);
    // A false setup answer cancels the print, so the print count stays at 0.
    GridPrinter::setNextSetupAnswer(false);
    trigger(C::Print);
    EXPECT_EQ(GridPrinter::printCount(), 0);
    GridPrinter::setNextSetupAnswer(false);
    trigger(C::PrintSetup);
    // Preview, a cancelled print and a cancelled setup leave the document unmodified.
    EXPECT_FALSE(window->document()->templateModified());

    // Removed so the text read later can only come from the print that follows.
    QFile::remove(pdf);
    GridPrinter::setNextSetupAnswer(true);
    trigger(C::Print);
    // Resets the output before the checks, so a failing check does not carry the test output into
    // later tests.
    GridPrinter::setTestOutput(QString());
    EXPECT_EQ(GridPrinter::printCount(), 1);
    // A print that went through marks the document modified.
    EXPECT_TRUE(window->document()->templateModified());
    EXPECT_TRUE(printedpdf::pdfText(pdf).contains(QStringLiteral("打印内容")));
}

// 打印 on a machine without a printer: one print dialog, on printing into a PDF file; the file chosen there
// is the file written, and the next print dialog, here or in the card's printing, offers it again.
TEST_F(TemplateDocuments, PrintingWithoutAPrinterAsksOnceAndWritesTheFileChosenThere)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("模板.pdf"));
    GridPrinter::setTestOutput(QString());
    GridPrinter::forgetChosenTargets();
    // The test depends on a machine without a default printer, which makes printing show the print
    // dialog aimed at a PDF file.
    ASSERT_FALSE(ui::hasDefaultPrinter());
    start();
    sheet().setCellText(2, 2, QStringLiteral("打印内容"));

    ui::testing::setNextPrintOutput(pdf);
    trigger(C::Print);
    ASSERT_EQ(ui::testing::shownPrintDialogs().size(), 1);
    EXPECT_TRUE(ui::testing::shownPrintDialogs()[0].pdfOutput);
    // Nothing was chosen yet, so the dialog offers a file named 打印.pdf.
    EXPECT_TRUE(ui::testing::shownPrintDialogs()[0].outputFileName.endsWith(QStringLiteral("/打印.pdf")));
    EXPECT_TRUE(printedpdf::pdfText(pdf).contains(QStringLiteral("打印内容")));
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());

    ASSERT_TRUE(QFile::remove(pdf));
    // A null output cancels the print dialog, so no file is written.
    ui::testing::setNextPrintOutput(std::nullopt);
    trigger(C::Print);
    ASSERT_EQ(ui::testing::shownPrintDialogs().size(), 2);
    // The second dialog offers the file chosen in the first one.
    EXPECT_EQ(ui::testing::shownPrintDialogs()[1].outputFileName, pdf);
    EXPECT_FALSE(QFile::exists(pdf));

    // Printing without a setup (as the member card prints) offers the file chosen last, too, and so does a
    // program started afresh, which has chosen nothing yet.
    GridPrinter::forgetChosenTargets();
    ui::testing::setNextPrintOutput(pdf);
    EXPECT_TRUE(GridPrinter::printGrid(sheet(), window));
    EXPECT_TRUE(QFile::exists(pdf));
    ui::testing::setNextPrintOutput(std::nullopt);
    // A cancelled dialog makes printGrid return false.
    EXPECT_FALSE(GridPrinter::printGrid(sheet(), window));
    ASSERT_EQ(ui::testing::shownPrintDialogs().size(), 4);
    EXPECT_EQ(ui::testing::shownPrintDialogs()[2].outputFileName, pdf);
    EXPECT_EQ(ui::testing::shownPrintDialogs()[3].outputFileName, pdf);
    // No dialog appeared beyond the ones scripted.
    EXPECT_TRUE(ui::testing::unexpectedDialogs().isEmpty());
    GridPrinter::forgetChosenTargets();
}

// GB18030's four-byte characters (CJK Extension B) in a cell print into the PDF file as text.
TEST_F(TemplateDocuments, FourByteCharactersPrintIntoThePdfFileAsText)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("模板.pdf"));
    GridPrinter::setTestOutput(QString());
    GridPrinter::forgetChosenTargets();
    start();
    // The last two characters lie outside the Basic Multilingual Plane, so each is held as a
    // surrogate pair in QString.
    const QString text = QStringLiteral("张三𠮷𪚥");
    sheet().setCellText(2, 2, text);
    ui::testing::setNextPrintOutput(pdf);
    trigger(C::Print);
    ASSERT_EQ(ui::testing::shownPrintDialogs().size(), 1);
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
    const QString printed = printedpdf::pdfText(pdf);
    // The extracted text is printed on failure so the failing characters can be seen.
    EXPECT_TRUE(printed.contains(text)) << printed.toStdString();
    GridPrinter::forgetChosenTargets();
}

// The PDF file chosen in one run of the editor is the one the first print dialog of its next run offers;
// it is kept in the editor's settings.
TEST_F(TemplateDocuments, ThePrintFileChosenLastIsOfferedAgainAfterARestart)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("上次的报表.pdf"));
    GridPrinter::setTestOutput(QString());
    GridPrinter::forgetChosenTargets();
    start();
    sheet().setCellText(1, 1, QStringLiteral("打印内容"));
    ui::testing::setNextPrintOutput(pdf);
    trigger(C::Print);
    ASSERT_TRUE(QFile::exists(pdf));
    // No answers the save-changes question that the edit raises, so the exit goes ahead.
    ui::testing::setNextMessageAnswer(ui::answers::No);
    exitEditor();
    ASSERT_TRUE(window.isNull());
    // The chosen PDF path is stored in the editor's settings under the 打印文件 key.
    EXPECT_EQ(
        QSettings(QStringLiteral("墨格轩"), QStringLiteral("用户习惯")).value(QStringLiteral("打印文件")).toString(),
        pdf);

    // The next run has chosen nothing yet.
    GridPrinter::forgetChosenTargets();
    start();
    ui::testing::setNextPrintOutput(std::nullopt);
    trigger(C::Print);
    ASSERT_EQ(ui::testing::shownPrintDialogs().size(), 2);
    // The first dialog of this test still offered the default name; the one after the restart
    // offers the stored file.
    EXPECT_TRUE(ui::testing::shownPrintDialogs()[0].outputFileName.endsWith(QStringLiteral("/打印.pdf")));
    EXPECT_EQ(ui::testing::shownPrintDialogs()[1].outputFileName, pdf);
    EXPECT_TRUE(ui::testing::unexpectedDialogs().isEmpty());
    GridPrinter::forgetChosenTargets();
}

// The member card template's title is bold: on screen as in the cell editor and in print, although the
// Chinese font has no bold face of its own.
TEST_F(TemplateDocuments, TheShippedTemplatesBoldTitleIsDrawnBoldOnScreen)
{
    start();
    ASSERT_TRUE(window->loadTemplate(data.file(QStringLiteral("会员登记表.grd"))));
    // Precondition: the title cell really is bold in the file, so the comparison below measures
    // the drawing.
    ASSERT_TRUE(sheet().cellFormat(1, 1).fontStyle & grid::FontBold);
    GridWidget* grid = window->grid();
    // The dark pixels inside the title's merged cell, clear of its edges and of the cursor's frame.
    const auto titleInk = [&] {
        grid->viewport()->repaint();
        const QImage shot = grid->viewport()->grab().toImage();
        const GridRange span = sheet().cellSpan(1, 1);
        // The union of the first and last cell rectangles of the span covers the whole merged
        // cell; shrinking it by 4 pixels on each side leaves out the grid lines and the cursor
        // frame.
        const QRect cell = grid->cellRect(span.row, span.column)
                               .united(grid->cellRect(span.lastRow(), span.lastColumn()))
                               .adjusted(4, 4, -4, -4)
                               .intersected(shot.rect());
        int ink = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                ink += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        return ink;
    };
    const int bold = titleInk();
    // Clears the font style of the one-cell range, so the same title is measured again without
    // bold.
    sheet().setCellFontStyle({ 1, 1, 1, 1 }, 0);
    const int regular = titleInk();
    EXPECT_GT(regular, 100);
    // Bold must add more than a quarter of ink: with regular 400, bold must exceed 500, using
    // integer arithmetic.
    EXPECT_GT(bold, regular * 5 / 4) << bold << " " << regular;
}

TEST_F(TemplateDocuments, TheMemberCardTemplateOpensAndSavesBackUnchanged)
{
    const QString card = data.file(QStringLiteral("会员登记表.grd"));
    GridSheet original;
    ASSERT_TRUE(loadGridTemplate(original, card));
    start();
    ui::testing::setNextFileName(card);
    trigger(C::OpenTemplate);
    // The opened sheet must equal a direct load of the same file.
    EXPECT_TRUE(sheet().sameContentAs(original));
    EXPECT_EQ(window->document()->templateFileName(), QStringLiteral("会员登记表.grd"));

    const QString copy = data.file(QStringLiteral("副本/会员登记表.grd"));
    // The folder is created first, since a save into a missing folder fails.
    QDir().mkpath(data.file(QStringLiteral("副本")));
    saveAs(copy);
    GridSheet saved;
    ASSERT_TRUE(loadGridTemplate(saved, copy));
    EXPECT_TRUE(saved.sameContentAs(original));
    // The same file name in another folder is the same key for its write positions.
    EXPECT_EQ(window->document()->templateFileName(), QStringLiteral("会员登记表.grd"));
}

} // namespace
