#include "common/grid/GridCell.h"
#include "common/grid/GridPainter.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/CancelProgress.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGlyphRun>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTimer>

namespace {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, as pdftotext reads it.
QStringList pdfPages(const QString& path)
{
    QStringList pages = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") })
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QSizeF pdfPageSizeInPoints(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), { path });
    const auto match = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

TEST(GridPrinter, LongSheetContinuesWithTheHeaderRowOnEveryPage)
{
    ScopedDataDirectory dir;
    GridSheet sheet(121, 3);
    sheet.setHeaderRowCount(1);
    sheet.setCellText(1, 1, QStringLiteral("字段名"));
    for (int r = 2; r <= 121; ++r)
        sheet.setCellText(r, 1, QStringLiteral("第%1号").arg(r - 1));
    sheet.addCellLines({ 1, 1, 121, 3 }, grid::LineAll);
    const QString pdf = dir.file(QStringLiteral("list.pdf"));
    QString error;
    ASSERT_TRUE(GridPrinter::printToPdf(sheet, pdf, &error)) << error.toStdString();

    // A4 portrait with 15 mm margins leaves 267 mm: 44 rows of 6 mm, one of them the header.
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(GridPrinter::paginate(sheet).size(), 3);
    int printed = 0;
    for (const QString& page : pages) {
        EXPECT_EQ(page.count(QStringLiteral("字段名")), 1);
        printed += page.count(QRegularExpression(QStringLiteral("第\\d+号")));
    }
    EXPECT_EQ(printed, 120);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("第43号")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("第44号")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("第44号")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("第120号")));
    const QSizeF size = pdfPageSizeInPoints(pdf);
    EXPECT_NEAR(size.width(), 595, 2);
    EXPECT_NEAR(size.height(), 842, 2);
}

TEST(GridPrinter, WideSheetContinuesOnTheNextPagesDownThenAcross)
{
    ScopedDataDirectory dir;
    GridSheet sheet(2, 14); // 14 columns of 18 mm: 10 fit in 180 mm
    for (int c = 1; c <= 14; ++c)
        sheet.setCellText(1, c, QStringLiteral("列%1").arg(c));
    const QString pdf = dir.file(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(GridPrinter::printToPdf(sheet, pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("列10")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("列11")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("列11")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("列14")));
}

// Fitted to the page's width, a sheet of 60 columns of 18 mm would print its text at 2 pt: it prints at
// the smallest readable scale instead, its columns going on over four pages across (1080 mm at 0.57 on
// 180 mm), each headed by its header row with the title merged over all the columns.
TEST(GridPrinter, VeryWideSheetFittedToTheWidthStaysReadableWithTheTitleOnEveryPage)
{
    ScopedDataDirectory dir;
    GridSheet sheet(3, 60);
    sheet.setCellText(1, 1, QStringLiteral("总标题"));
    sheet.mergeCells({ 1, 1, 1, 60 });
    sheet.setHeaderRowCount(1);
    for (int c = 1; c <= 60; ++c)
        sheet.setCellText(2, c, QStringLiteral("列%1").arg(c));
    GridPrintSettings settings;
    settings.scale = GridPrintSettings::FitWidth;
    sheet.setPrintSettings(settings);
    EXPECT_NEAR(GridPrinter::scaleFactor(sheet), GridPrinter::smallestReadableScale(), 1e-9);
    EXPECT_NEAR(GridPrinter::smallestReadableScale() * grid::defaultFontSize, 6 * 254.0 / 72, 1e-9);

    const QString pdf = dir.file(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(GridPrinter::printToPdf(sheet, pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 4);
    int columnsPrinted = 0;
    for (const QString& page : pages) {
        EXPECT_EQ(page.count(QStringLiteral("总标题")), 1) << page.toStdString();
        columnsPrinted += page.count(QRegularExpression(QStringLiteral("列\\d+")));
    }
    EXPECT_EQ(columnsPrinted, 60);
    EXPECT_TRUE(pages[3].contains(QStringLiteral("列60")));
}

// A sheet wider than a portrait page turns landscape and fitted to the width; one that fits stays as it is.
TEST(GridPrinter, FitToPaperWidthTurnsOnlyWideSheetsLandscape)
{
    GridSheet narrow(2, 10); // 180 mm: the portrait page's width
    GridPrinter::fitToPaperWidth(narrow);
    EXPECT_EQ(narrow.printSettings(), GridPrintSettings());
    GridSheet wide(2, 11);
    GridPrinter::fitToPaperWidth(wide);
    EXPECT_EQ(wide.printSettings().orientation, 2);
    EXPECT_EQ(wide.printSettings().scale, GridPrintSettings::FitWidth);
    EXPECT_EQ(GridPrinter::paginate(wide).size(), 1);
}

struct SettingsCase
{
    const char* name;
    QVariantList record;
    int expectedPages;
    bool landscape;
    const char* textOnFirstPage;
};

class GridPrinterSettingsTest : public ::testing::TestWithParam<SettingsCase>
{
};

// A sheet of 60 rows of 6 mm and 14 columns of 18 mm under different print-settings records.
TEST_P(GridPrinterSettingsTest, RecordDecidesThePages)
{
    ScopedDataDirectory dir;
    const SettingsCase& c = GetParam();
    GridSheet sheet(60, 14);
    sheet.setCellText(1, 1, QStringLiteral("左上"));
    sheet.setCellText(60, 14, QStringLiteral("右下"));
    ASSERT_TRUE(sheet.setPrintSettings(c.record));
    const QString pdf = dir.file(QStringLiteral("out.pdf"));
    ASSERT_TRUE(GridPrinter::printToPdf(sheet, pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), c.expectedPages);
    QString firstPage = pages[0];
    firstPage.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(firstPage.contains(QString::fromUtf8(c.textOnFirstPage))) << pages[0].toStdString();
    const QSizeF size = pdfPageSizeInPoints(pdf);
    EXPECT_EQ(size.width() > size.height(), c.landscape);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridPrinterSettingsTest,
    ::testing::Values(
        // The chart print's record: landscape A4 with 23 mm margins: 244 mm across (13 columns), 164 mm down (27 rows).
        SettingsCase { "ChartRecord", { 2, 1, 230, 230, 230, 230, 0, 1, 1, 0, QString(), 0, 0, 0, 0, 1, 0, 0, -1 }, 6,
            true, "左上" },
        SettingsCase { "FitWholePage", { 1, 1, 150, 150, 150, 150, 2, 0, 0, 0, QString(), 0, 0, 0, 0, 1, 0, 0, -1 }, 1,
            false, "右下" },
        SettingsCase { "FitWidth", { 1, 1, 150, 150, 150, 150, 1, 0, 0, 0, QString(), 0, 0, 0, 0, 1, 0, 0, -1 }, 1,
            false, "右下" },
        SettingsCase { "TitleAndPageNumbers",
            { 1, 1, 150, 150, 150, 150, 0, 0, 0, 0, QStringLiteral("名单"), 1, 0, 5, 0, 1, 0, 0, -1 }, 4, false,
            "5/8" },
        SettingsCase { "PageRange", { 1, 1, 150, 150, 150, 150, 0, 0, 0, 0, QString(), 0, 0, 0, 0, 1, 0, 4, 4 }, 1,
            false, "右下" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridPrinter, MergedCellPrintsItsTextOnceAndEmptySheetGivesNoPage)
{
    ScopedDataDirectory dir;
    GridSheet sheet(3, 4);
    sheet.setCellText(1, 1, QStringLiteral("合并标题"));
    sheet.setCellText(1, 2, QStringLiteral("被遮住"));
    sheet.mergeCells({ 1, 1, 1, 4 });
    const QString pdf = dir.file(QStringLiteral("merged.pdf"));
    ASSERT_TRUE(GridPrinter::printToPdf(sheet, pdf));
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].count(QStringLiteral("合并标题")), 1);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("被遮住")));

    GridSheet empty;
    EXPECT_TRUE(GridPrinter::paginate(empty).isEmpty());
}

TEST(GridPrinter, TestHooksAnswerTheSetupAndRedirectPrintAndPreview)
{
    ScopedDataDirectory dir;
    GridSheet sheet(2, 2);
    sheet.setCellText(1, 1, QStringLiteral("预览内容"));
    GridPrinter::setNextSetupAnswer(false);
    EXPECT_FALSE(GridPrinter::printSetupDialog(sheet));
    GridPrinter::setNextSetupAnswer(true);
    EXPECT_TRUE(GridPrinter::printSetupDialog(sheet));

    const QString pdf = dir.file(QStringLiteral("preview.pdf"));
    GridPrinter::setTestOutput(pdf);
    const int previews = GridPrinter::previewCount();
    const int prints = GridPrinter::printCount();
    GridPrinter::previewGrid(sheet);
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
    EXPECT_EQ(GridPrinter::printCount(), prints);
    EXPECT_TRUE(pdfPages(pdf).value(0).contains(QStringLiteral("预览内容")));
    sheet.setCellText(1, 1, QStringLiteral("打印内容"));
    EXPECT_TRUE(GridPrinter::printGrid(sheet));
    EXPECT_EQ(GridPrinter::printCount(), prints + 1);
    EXPECT_TRUE(pdfPages(pdf).value(0).contains(QStringLiteral("打印内容")));
    GridPrinter::setTestOutput(QString());
}

// 取消 while the print preview makes its pages closes the preview, and the program goes on.
TEST(GridPrinter, APreviewCancelledWhileItsPagesAreMadeCloses)
{
    ScopedDataDirectory dir;
    GridSheet sheet(400, 2);
    for (int r = 1; r <= sheet.sheetRowCount(); ++r)
        sheet.setCellText(r, 1, QString::number(r));
    ASSERT_GT(GridPrinter::paginate(sheet).size(), 2);
    GridPrinter::setTestOutput(QString());
    // The progress window shows at once.
    ui::testing::setTestMode(true);
    // A preview that stays is closed by the test, which then fails.
    bool stayed = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&stayed] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(window); preview && preview->isVisible()) {
                stayed = true;
                preview->reject();
            }
    });
    guard.start(30000);
    CancelProgress cancel(QStringLiteral("正在准备打印的页"));
    GridPrinter::previewGrid(sheet);
    ui::testing::reset();
    EXPECT_EQ(cancel.presses(), 1);
    EXPECT_FALSE(stayed);
}

// Fills a sheet of 2 000 rows to some forty pages: their PDF file needs far more than a 64 KB disk holds.
void fillManyPages(GridSheet& sheet)
{
    for (int r = 1; r <= sheet.sheetRowCount(); ++r)
        sheet.setCellText(r, 1, QStringLiteral("第%1号").arg(r));
}

// A PDF file the disk has no room for is not reported as printed: Qt's writer says nothing of its failed
// writes and leaves the file cut short, which is removed.
TEST(GridPrinter, APdfFileCutShortByAFullDiskIsReportedAndRemoved)
{
    ScopedDataDirectory dir;
    const QString folder = dir.file(QStringLiteral("盘"));
    ASSERT_TRUE(QDir().mkdir(folder));
    SizeLimitedFolder disk(folder, 64 * 1024);
    if (!disk.active())
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    GridSheet sheet(2000, 3);
    fillManyPages(sheet);
    const QString pdf = folder + QStringLiteral("/打印.pdf");
    QString error;
    EXPECT_FALSE(GridPrinter::printToPdf(sheet, pdf, &error));
    EXPECT_EQ(error, QStringLiteral("PDF 文件没有写完：磁盘已满"));
    EXPECT_FALSE(QFile::exists(pdf));

    // A sheet that fits prints whole.
    GridSheet small(2, 2);
    small.setCellText(1, 1, QStringLiteral("打印内容"));
    EXPECT_TRUE(GridPrinter::printToPdf(small, pdf, &error)) << error.toStdString();
    EXPECT_TRUE(pdfPages(pdf).value(0).contains(QStringLiteral("打印内容")));
}

// Printed from the preview window into a PDF file on a full disk, the failure is told once, with its reason.
TEST(GridPrinter, APrintFromThePreviewOntoAFullDiskSaysWhy)
{
    ScopedDataDirectory dir;
    const QString folder = dir.file(QStringLiteral("盘"));
    ASSERT_TRUE(QDir().mkdir(folder));
    SizeLimitedFolder disk(folder, 64 * 1024);
    if (!disk.active())
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    GridSheet sheet(2000, 3);
    fillManyPages(sheet);
    const QString pdf = folder + QStringLiteral("/打印.pdf");
    GridPrinter::setTestOutput(QString());
    ui::testing::setDefaultPrinterPresent(false);
    // The preview's print button asks in Qt's print dialog, which offers the PDF file; then the preview closes.
    GridPrinter::forgetChosenTargets();
    GridPrinter::setPdfFileMemory([&] { return pdf; }, [](const QString&) {});
    ui::testing::setTestMode(true);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    bool printed = false, asked = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (qobject_cast<QPrintDialog*>(modal) || qobject_cast<QFileDialog*>(modal))) {
            asked = true;
            if (auto* files = qobject_cast<QFileDialog*>(modal))
                files->selectFile(pdf);
            QTimer::singleShot(0, modal, [modal] { QMetaObject::invokeMethod(modal, "accept"); });
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
            if (!preview || !preview->isVisible() || (modal && modal != preview))
                continue;
            if (printed) {
                preview->reject();
                return;
            }
            for (QAction* action : preview->findChildren<QAction*>()) {
                if (action->text().contains(QStringLiteral("Print"))
                    || action->text().contains(QStringLiteral("打印"))) {
                    printed = true;
                    QTimer::singleShot(0, action, &QAction::trigger);
                    return;
                }
            }
        }
    });
    driver.start(50);
    GridPrinter::previewGrid(sheet);
    driver.stop();
    ASSERT_TRUE(printed);
    EXPECT_TRUE(asked);
    GridPrinter::setPdfFileMemory({}, {});
    EXPECT_TRUE(ui::testing::unexpectedDialogs().isEmpty())
        << ui::testing::unexpectedDialogs().join(u'\n').toStdString();
    QStringList texts;
    for (const ui::testing::ShownMessage& m : ui::testing::shownMessages())
        texts << m.text;
    EXPECT_EQ(texts, QStringList { QStringLiteral("PDF 文件没有写完：磁盘已满") });
    EXPECT_FALSE(QFile::exists(pdf));
    ui::testing::reset();
    ui::testing::setTestMode(false);
}

// The characters GB18030 keeps in four bytes (CJK Extension B, such as 𠮷 and 𪚥) are drawn with a real
// glyph, in the program's font as in a cell's.
TEST(GridPrinter, ExtensionBCharactersAreDrawnWithAGlyph)
{
    const QString text = QStringLiteral("张三𠮷𪚥");
    GridCellFormat format;
    format.fontName = QStringLiteral("宋体");
    format.fontSize = 14;
    for (const QFont& font : { QApplication::font(), GridPainter::cellFont(format, QString()) }) {
        SCOPED_TRACE(font.family().toStdString());
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            // Glyph 0 is a font's "missing character" box.
            for (const quint32 glyph : run.glyphIndexes()) {
                EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
                ++glyphs;
            }
        }
        EXPECT_EQ(glyphs, 4);
    }
}

} // namespace
