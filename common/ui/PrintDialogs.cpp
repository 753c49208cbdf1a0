/*
 * Reports whether a default printer exists and runs the print dialog, with the test hooks
 * answering both in test mode. A queued print answer either cancels, or sends the output to the
 * named PDF file without showing a dialog.
 */
#include "common/ui/PrintDialogs.h"

#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace ui {

bool hasDefaultPrinter()
{
    // Tests never reach a real printer: in test mode the machine has one only when a test says so.
    if (testing::isTestMode())
        return testing::defaultPrinterPresent();
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool printDialog(QPrinter& printer, QWidget* parent)
{
    testing::detail::recordPrintDialog({ printer.outputFormat() == QPrinter::PdfFormat, printer.outputFileName() });
    if (const auto queued = testing::detail::takePrintOutput()) {
        // An empty queued answer means cancelled; a queued file name switches the printer to PDF
        // output into that file.
        if (!*queued)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(**queued);
        return true;
    }
    if (testing::isTestMode()) {
        testing::detail::reportUnexpected(
            QStringLiteral("print dialog (output file \"%1\")").arg(printer.outputFileName()));
        return false;
    }
    // When no parent is given, the dialog opens over the active window.
    QPrintDialog dialog(&printer, parent ? parent : QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
