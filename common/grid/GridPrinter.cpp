#include "common/grid/GridPrinter.h"

#include "common/grid/GridLayout.h"
#include "common/grid/GridPainter.h"
#include "common/grid/GridSheet.h"
#include "common/pdf/PdfMissingText.h"
#include "common/ui/MessageBox.h"
#include "common/ui/PrintDialogs.h"
#include "common/ui/ProgressWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

std::optional<bool> nextSetupAnswer;
QString testOutput;
// What the last print setup chose: a printer, or printing into a PDF file.
QString chosenPrinterName;
QString chosenPdfFile;
// The PDF file chosen last in any print dialog, offered again by the next; kept by the program between
// its runs where it gave a memory for it.
QString lastPdfFile;
std::function<QString()> readKeptPdfFile;
std::function<void(const QString&)> keepPdfFile;
int printRuns = 0;
int previewRuns = 0;

constexpr double titleHeight = 100; // 10 mm above the sheet when a title is set
constexpr double pageNumberHeight = 60;

QPageSize::PageSizeId pageSizeId(int paper)
{
    switch (paper) {
    case 2:
        return QPageSize::A3;
    case 3:
        return QPageSize::A5;
    case 4:
        return QPageSize::B5;
    case 5:
        return QPageSize::Letter;
    case 6:
        return QPageSize::Legal;
    default:
        return QPageSize::A4;
    }
}

int paperCode(QPageSize::PageSizeId id)
{
    switch (id) {
    case QPageSize::A3:
        return 2;
    case QPageSize::A5:
        return 3;
    case QPageSize::B5:
        return 4;
    case QPageSize::Letter:
        return 5;
    case QPageSize::Legal:
        return 6;
    default:
        return 1;
    }
}

// The paper in tenths of a millimetre, turned for landscape.
QSizeF paperSize(const GridPrintSettings& s)
{
    QSizeF size = QPageSize(pageSizeId(s.paper)).size(QPageSize::Millimeter) * 10.0;
    if (s.orientation == 2)
        size.transpose();
    return size;
}

// Splits `first..last` into bands that fit `room` after the repeated `header` extent; every band holds at
// least one item, so a row taller than a page gets a page of its own.
template <typename Extent> QList<QPair<int, int>> bands(int first, int last, double room, Extent extent)
{
    QList<QPair<int, int>> result;
    int start = first;
    while (start <= last) {
        double used = extent(start);
        int end = start;
        while (end < last && used + extent(end + 1) <= room + 1e-6)
            used += extent(++end);
        result.append({ start, end });
        start = end + 1;
    }
    return result;
}

// The printable size of a page in tenths of a millimetre for the settings, before scaling.
QSizeF printableRoom(const GridPrintSettings& s)
{
    const QSizeF paper = paperSize(s);
    double height = paper.height() - s.topMargin - s.bottomMargin;
    if (!s.title.isEmpty())
        height -= titleHeight;
    if (s.pageNumbers)
        height -= pageNumberHeight;
    return QSizeF(std::max(10.0, paper.width() - s.leftMargin - s.rightMargin), std::max(10.0, height));
}

// The printer of the last print setup; on a machine without a printer, printing into a PDF file: the one
// the setup chose, else the one chosen last, else 打印.pdf in the documents folder.
void prepareTarget(QPrinter& printer)
{
    if (!chosenPrinterName.isEmpty()) {
        printer.setPrinterName(chosenPrinterName);
        return;
    }
    if (!chosenPdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosenPdfFile);
        return;
    }
    if (ui::hasDefaultPrinter())
        return;
    QString file = lastPdfFile;
    if (file.isEmpty() && readKeptPdfFile)
        file = readKeptPdfFile();
    if (file.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        file = QDir(folder).filePath(QStringLiteral("打印.pdf"));
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

void rememberPdfFile(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    lastPdfFile = printer.outputFileName();
    if (keepPdfFile)
        keepPdfFile(lastPdfFile);
}

} // namespace

QSizeF GridPrinter::printableSize(const GridSheet& sheet)
{
    return printableRoom(sheet.printSettings());
}

double GridPrinter::smallestReadableScale()
{
    constexpr double sixPoints = 6 * 254.0 / 72; // in tenths of a millimetre
    return sixPoints / grid::defaultFontSize;
}

double GridPrinter::scaleFactor(const GridSheet& sheet)
{
    const GridPrintSettings& s = sheet.printSettings();
    if (s.scale == GridPrintSettings::NaturalSize)
        return 1.0;
    const GridLayout layout(sheet);
    const QSizeF room = printableSize(sheet);
    double factor = 1.0;
    if (layout.totalWidth() > 0)
        factor = std::min(factor, room.width() / double(layout.totalWidth()));
    if (s.scale == GridPrintSettings::FitPage) {
        if (layout.totalHeight() > 0)
            factor = std::min(factor, room.height() / double(layout.totalHeight()));
        return factor;
    }
    return std::max(factor, std::min(1.0, smallestReadableScale()));
}

void GridPrinter::fitToPaperWidth(GridSheet& sheet)
{
    GridPrintSettings s = sheet.printSettings();
    s.orientation = 1;
    const GridLayout layout(sheet);
    if (double(layout.totalWidth()) <= printableRoom(s).width())
        return;
    s.orientation = 2;
    s.scale = GridPrintSettings::FitWidth;
    sheet.setPrintSettings(s);
}

QList<GridPrinter::Page> GridPrinter::paginate(const GridSheet& sheet)
{
    QList<Page> pages;
    const int rows = sheet.sheetRowCount();
    const int columns = sheet.sheetColumnCount();
    if (rows == 0 || columns == 0)
        return pages;
    const double factor = scaleFactor(sheet);
    const QSizeF room = printableSize(sheet) / factor;

    int headerRows = std::min(sheet.headerRowCount(), rows);
    double headerHeight = 0;
    for (int r = 1; r <= headerRows; ++r)
        headerHeight += sheet.rowHeight(r);
    // Headers that leave no room for the body are printed once like any other rows.
    if (headerRows == rows || headerHeight >= room.height())
        headerRows = 0, headerHeight = 0;
    int headerColumns = std::min(sheet.headerColumnCount(), columns);
    double headerWidth = 0;
    for (int c = 1; c <= headerColumns; ++c)
        headerWidth += sheet.columnWidth(c);
    if (headerColumns == columns || headerWidth >= room.width())
        headerColumns = 0, headerWidth = 0;

    const auto rowBands = bands(
        headerRows + 1, rows, room.height() - headerHeight, [&sheet](int r) { return double(sheet.rowHeight(r)); });
    const auto columnBands = bands(headerColumns + 1, columns, room.width() - headerWidth,
        [&sheet](int c) { return double(sheet.columnWidth(c)); });
    auto page = [](const QPair<int, int>& rb, const QPair<int, int>& cb) {
        return Page { rb.first, rb.second, cb.first, cb.second };
    };
    if (sheet.printSettings().pageOrder == 1) {
        for (const auto& rb : rowBands)
            for (const auto& cb : columnBands)
                pages.append(page(rb, cb));
    } else {
        for (const auto& cb : columnBands)
            for (const auto& rb : rowBands)
                pages.append(page(rb, cb));
    }
    return pages;
}

void GridPrinter::configurePrinter(const GridSheet& sheet, QPrinter& printer)
{
    const GridPrintSettings& s = sheet.printSettings();
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(pageSizeId(s.paper)),
        s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    printer.setColorMode(s.greyScale ? QPrinter::GrayScale : QPrinter::Color);
    printer.setCopyCount(s.copies);
    printer.setCollateCopies(s.collate);
}

bool GridPrinter::render(const GridSheet& sheet, QPrinter& printer, QString* error, const PageProgress& progress)
{
    const GridPrintSettings& s = sheet.printSettings();
    const QList<Page> pages = paginate(sheet);
    const GridLayout layout(sheet);
    const double factor = scaleFactor(sheet);
    const QSizeF room = printableSize(sheet);
    const int firstNumber = s.firstPageNumber > 0 ? s.firstPageNumber : 1;
    const int from = std::max(1, s.fromPage);
    const int to = s.toPage <= 0 ? int(pages.size()) : std::min(int(pages.size()), s.toPage);

    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = QStringLiteral("无法开始打印");
        return false;
    }
    // Painter units: tenths of a millimetre from the paper's top left corner.
    const double devicePerTenth = printer.resolution() / 254.0;
    // With the full page the painter's origin is the paper's corner.
    p.scale(devicePerTenth, devicePerTenth);
    const QTransform base = p.transform();

    // Painting into a PDF file, not the preview's pages or a printer's.
    const bool intoPdfFile = p.paintEngine()->type() == QPaintEngine::Pdf
        && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    pdf::PrintedCharacters printed;

    GridPainter::Options options;
    options.printedCharacters = &printed;
    options.emptyGridLines = s.printEmptyGridLines;
    options.lineWidth = 2; // 0.2 mm
    // A title merged over all the columns heads each page of a sheet whose columns go on over several pages.
    GridPainter::Options headerOptions = options;
    headerOptions.mergesWithinBlock = true;
    const int headerRows = pages.isEmpty() ? 0 : pages.first().firstRow - 1;
    const int headerColumns = pages.isEmpty() ? 0 : pages.first().firstColumn - 1;

    bool firstPrinted = true;
    for (int index = from; index <= to; ++index) {
        if (progress && !progress(index - from + 1, to - from + 1)) {
            // Aborted before the painter ends: ending it would hand the pages so far to the printer. The
            // preview's pages are pictures in memory, dropped with the preview: its printer, aborted, would
            // take its real engine down with it and crash when destroyed.
            if (printer.paintEngine()->type() != QPaintEngine::Picture)
                printer.abort();
            p.end();
            if (error)
                error->clear();
            return false;
        }
        const Page& page = pages[index - 1];
        if (!firstPrinted && !printer.newPage()) {
            if (error)
                *error = QStringLiteral("无法换页");
            return false;
        }
        firstPrinted = false;
        p.setTransform(base);
        double top = s.topMargin;
        if (!s.title.isEmpty()) {
            QFont font = GridPainter::cellFont(GridCellFormat(), QString());
            font.setPixelSize(50);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRectF(s.leftMargin, top, room.width(), titleHeight), Qt::AlignCenter, s.title);
            printed.add(font, s.title);
            top += titleHeight;
        }
        if (s.pageNumbers) {
            QFont font = GridPainter::cellFont(GridCellFormat(), QString());
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRectF(s.leftMargin, top + room.height(), room.width(), pageNumberHeight), Qt::AlignCenter,
                QStringLiteral("%1 / %2").arg(firstNumber + index - 1).arg(firstNumber + pages.size() - 1));
        }

        auto extent = [](qint64 a, qint64 b) { return double(b - a); };
        const double headerHeight = extent(layout.rowTop(1), layout.rowTop(headerRows + 1));
        const double headerWidth = extent(layout.columnLeft(1), layout.columnLeft(headerColumns + 1));
        const double bodyHeight = extent(layout.rowTop(page.firstRow), layout.rowTop(page.lastRow + 1));
        const double bodyWidth = extent(layout.columnLeft(page.firstColumn), layout.columnLeft(page.lastColumn + 1));
        double x = s.leftMargin;
        double y = top;
        if (s.centreHorizontally)
            x += (room.width() - (headerWidth + bodyWidth) * factor) / 2;
        if (s.centreVertically)
            y += (room.height() - (headerHeight + bodyHeight) * factor) / 2;
        p.translate(x, y);
        p.scale(factor, factor);

        const GridRange body { page.firstRow, page.firstColumn, page.lastRow - page.firstRow + 1,
            page.lastColumn - page.firstColumn + 1 };
        if (headerRows > 0 && headerColumns > 0)
            GridPainter::paintBlock(
                p, sheet, layout, { 1, 1, headerRows, headerColumns }, QPointF(0, 0), headerOptions);
        if (headerRows > 0)
            GridPainter::paintBlock(p, sheet, layout, { 1, body.column, headerRows, body.columnCount },
                QPointF(headerWidth, 0), headerOptions);
        if (headerColumns > 0)
            GridPainter::paintBlock(p, sheet, layout, { body.row, 1, body.rowCount, headerColumns },
                QPointF(0, headerHeight), headerOptions);
        GridPainter::paintBlock(p, sheet, layout, body, QPointF(headerWidth, headerHeight), options);
    }
    p.end();
    // Qt's PDF writer tells of no failed write, and leaves the characters above U+FFFF without text.
    return !intoPdfFile || pdf::finishWrittenFile(printer.outputFileName(), printed, error);
}

namespace {

// `printer` set to print the sheet into the PDF file `pdfPath`.
void pdfTarget(const GridSheet& sheet, const QString& pdfPath, QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    GridPrinter::configurePrinter(sheet, printer);
}

} // namespace

bool GridPrinter::printToPdf(const GridSheet& sheet, const QString& pdfPath, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    pdfTarget(sheet, pdfPath, printer);
    return render(sheet, printer, error);
}

namespace {

// Renders with a progress window when there are more than a few pages (a page or two print at once); a run
// cancelled there leaves no PDF file behind. `cancelled` tells why it answered false.
bool renderShowingProgress(
    const GridSheet& sheet, QPrinter& printer, QWidget* parent, QString* error, bool* cancelled = nullptr)
{
    constexpr int fewPages = 2;
    std::optional<ui::ProgressWindow> window;
    const bool done = GridPrinter::render(sheet, printer, error, [&](int page, int pages) {
        if (pages <= fewPages)
            return true;
        if (!window)
            window.emplace(QStringLiteral("正在准备打印的页……"), parent);
        return window->setProgress(
            page - 1, pages, QStringLiteral("正在准备打印的页：第 %1 页，共 %2 页").arg(page).arg(pages));
    });
    const bool stopped = window && window->wasCancelled();
    if (cancelled)
        *cancelled = stopped;
    if (stopped && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return done;
}

} // namespace

bool GridPrinter::printGrid(const GridSheet& sheet, QWidget* parent, QString* error)
{
    ++printRuns;
    if (error)
        error->clear();
    if (!testOutput.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        pdfTarget(sheet, testOutput, printer);
        return renderShowingProgress(sheet, printer, parent, error);
    }
    QPrinter printer(QPrinter::HighResolution);
    prepareTarget(printer);
    configurePrinter(sheet, printer);
    // Without a printer to send the pages to, the print dialog offers printing them into a PDF file; a
    // file the print setup chose is printed into without asking again.
    if (chosenPrinterName.isEmpty() && chosenPdfFile.isEmpty() && !ui::hasDefaultPrinter()) {
        if (!ui::printDialog(printer, parent))
            return false;
        rememberPdfFile(printer);
    }
    return renderShowingProgress(sheet, printer, parent, error);
}

void GridPrinter::previewGrid(const GridSheet& sheet, QWidget* parent)
{
    ++previewRuns;
    if (!testOutput.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        pdfTarget(sheet, testOutput, printer);
        renderShowingProgress(sheet, printer, parent, nullptr);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The preview's print dialog offers the same PDF file as printing does.
    prepareTarget(printer);
    configurePrinter(sheet, printer);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        bool cancelled = false;
        // The preview's first pages are made before it shows: their progress stands where the work that
        // led here showed its own, over the window the preview was opened from.
        QWidget* over = dialog.isVisible() ? &dialog : parent;
        QString error;
        // Printed from the preview (into a PDF file, say), a failure is told here: nobody else hears of it.
        if (!renderShowingProgress(sheet, *target, over, &error, &cancelled) && !cancelled && !error.isEmpty())
            ui::messageBox(error, ui::messageflags::Error);
        if (cancelled)
            QTimer::singleShot(0, &dialog, &QDialog::reject);
    });
    if (dialog.exec() == QDialog::Accepted)
        rememberPdfFile(printer);
}

bool GridPrinter::printSetupDialog(GridSheet& sheet, QWidget* parent)
{
    if (nextSetupAnswer) {
        const bool answer = *nextSetupAnswer;
        nextSetupAnswer.reset();
        return answer;
    }
    QPrinter printer(QPrinter::HighResolution);
    prepareTarget(printer);
    configurePrinter(sheet, printer);
    if (!ui::printDialog(printer, parent))
        return false;
    GridPrintSettings s = sheet.printSettings();
    const QPageLayout layout = printer.pageLayout();
    s.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    s.paper = paperCode(layout.pageSize().id());
    s.copies = std::max(1, printer.copyCount());
    s.collate = printer.collateCopies();
    s.greyScale = printer.colorMode() == QPrinter::GrayScale;
    if (printer.printRange() == QPrinter::PageRange) {
        s.fromPage = printer.fromPage();
        s.toPage = printer.toPage();
    } else {
        s.fromPage = 0;
        s.toPage = -1;
    }
    // The next print goes where this setup chose: the printer, or the PDF file chosen here.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        chosenPrinterName.clear();
        chosenPdfFile = printer.outputFileName();
        rememberPdfFile(printer);
    } else {
        chosenPrinterName = printer.printerName();
        chosenPdfFile.clear();
    }
    sheet.setPrintSettings(s);
    return true;
}

void GridPrinter::forgetChosenTargets()
{
    chosenPrinterName.clear();
    chosenPdfFile.clear();
    lastPdfFile.clear();
}

void GridPrinter::setPdfFileMemory(std::function<QString()> read, std::function<void(const QString&)> write)
{
    readKeptPdfFile = std::move(read);
    keepPdfFile = std::move(write);
}

void GridPrinter::setNextSetupAnswer(bool confirmed)
{
    nextSetupAnswer = confirmed;
}

void GridPrinter::setTestOutput(const QString& pdfPath)
{
    testOutput = pdfPath;
}

int GridPrinter::printCount()
{
    return printRuns;
}

int GridPrinter::previewCount()
{
    return previewRuns;
}
