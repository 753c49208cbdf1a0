#pragma once

#include "common/grid/GridTypes.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class GridSheet;
class QPrinter;
class QWidget;

// Printing of a sheet: page layout from the sheet's sizes in millimetres and its print settings, to a
// printer, a PDF file or the print preview (which can print).
//
// A sheet wider or longer than a page goes on over the next pages; the header rows (and header columns)
// repeat on every page.
class GridPrinter
{
public:
    // One page: the header block and the body block of rows and columns it shows.
    struct Page
    {
        int firstRow = 1;
        int lastRow = 0;
        int firstColumn = 1;
        int lastColumn = 0;
    };

    // The pages of `sheet` on its paper, in printing order (all of them; the page range is applied when
    // printing).
    static QList<Page> paginate(const GridSheet& sheet);
    // The printable size of a page in tenths of a millimetre for the sheet's settings, before scaling.
    static QSizeF printableSize(const GridSheet& sheet);
    // The factor the sheet is drawn at (1 for natural size). Fitting the page's width never draws the
    // grid's own font smaller than 6 pt (smallestReadableScale); a sheet wider than that goes on over
    // further pages.
    static double scaleFactor(const GridSheet& sheet);
    static double smallestReadableScale();
    // A sheet wider than its paper in portrait prints landscape and fitted to the page's width (as far as
    // that keeps it readable); a sheet that fits stays as it is.
    static void fitToPaperWidth(GridSheet& sheet);

    // Sets paper, orientation, copies and page range of `printer` from the sheet's settings.
    static void configurePrinter(const GridSheet& sheet, QPrinter& printer);
    // Hears each page before it is painted (1-based, of how many) and answers false to stop there.
    using PageProgress = std::function<bool(int page, int pages)>;
    // Paints the pages onto a configured printer. Stopped by `progress`, it aborts the print run and answers
    // false with `error` empty.
    static bool render(
        const GridSheet& sheet, QPrinter& printer, QString* error = nullptr, const PageProgress& progress = {});
    static bool printToPdf(const GridSheet& sheet, const QString& pdfPath, QString* error = nullptr);

    // Printing and the preview show how far they are in a progress window with 取消: a list of many pages
    // takes a while. A print cancelled there prints nothing more (a PDF file is removed); a cancelled preview
    // closes.
    // Prints to the printer or PDF file chosen in the last print setup (the default printer before any).
    // On a machine without a printer the print dialog offers a PDF file instead: the one chosen last, else
    // 打印.pdf in the documents folder. False when printing failed (with `error`) or the print dialog was
    // cancelled (`error` empty).
    static bool printGrid(const GridSheet& sheet, QWidget* parent = nullptr, QString* error = nullptr);
    // Shows the print preview, from which the user may print (into the PDF file printGrid would offer).
    static void previewGrid(const GridSheet& sheet, QWidget* parent = nullptr);
    // The print dialog; when confirmed, its choices become the sheet's print settings and its printer or
    // PDF file the target of the next print. True when confirmed.
    static bool printSetupDialog(GridSheet& sheet, QWidget* parent = nullptr);
    // Forgets the printer and the PDF files chosen so far (tests start from a fresh program).
    static void forgetChosenTargets();
    // Where the program keeps the PDF file chosen last between its runs: `read` answers it (empty when
    // none was kept) whenever a print dialog offers a file, `write` keeps each newly chosen one. Without
    // it the file chosen last is offered again only within one run.
    static void setPdfFileMemory(std::function<QString()> read, std::function<void(const QString&)> write);

    // Test hooks. The next print setup answers `confirmed` without showing itself (once).
    static void setNextSetupAnswer(bool confirmed);
    // While set, printGrid and previewGrid write the pages into this PDF file instead of printing or
    // showing anything; empty restores normal printing.
    static void setTestOutput(const QString& pdfPath);
    // How often printGrid and previewGrid have run (tests tell the two apart).
    static int printCount();
    static int previewCount();
};
