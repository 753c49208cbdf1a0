#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// How tests answer and watch the UI services. In test mode (the environment variable MATCHDESK_TEST=1,
// or setTestMode(true)) no service ever waits for a person: a box or dialog answers from the queue of
// next answers; when nothing is queued it is reported as unexpected and answers as if cancelled.
// Outside test mode queued answers are still taken first, so a test can answer one box of a real run.
namespace ui::testing {

bool isTestMode();
void setTestMode(bool on);

// Forgets every queued answer and every record, and restores the defaults of this file.
void reset();

// Called with a description of each box or dialog that met no queued answer in test mode (and of a
// dialog still open when the watchdog fires). The default prints the description to stderr.
void setUnexpectedDialogHandler(std::function<void(const QString& description)> handler);
QStringList unexpectedDialogs();

struct ShownMessage
{
    QString text;
    int flags = 0;
    QString title;
    int answer = 0;
};
// Answers (0 OK, 1 Cancel, 5 Yes, 6 No) for the next message boxes, first queued first taken.
void setNextMessageAnswer(int answer);
QList<ShownMessage> shownMessages();

struct ShownInput
{
    QString prompt;
    QString title;
    QString initialText;
    bool wholeNumber = false;
};
// The text typed into the next input box; nothing means the box is cancelled.
void setNextInput(const std::optional<QString>& text);
QList<ShownInput> shownInputs();

struct ShownFileDialog
{
    bool save = false;
    QString title;
    QString filter; // as the caller gave it
    QString defaultExtension;
    QString directory;
};
// The file chosen in the next file dialog; nothing means the dialog is cancelled.
void setNextFileName(const std::optional<QString>& path);
QList<ShownFileDialog> shownFileDialogs();

struct ShownPrintDialog
{
    bool pdfOutput = false; // the dialog opened on printing into a PDF file
    QString outputFileName; // the file it offered
};
// The next print dialog is confirmed with printing into the PDF file `pdfPath`; nothing means cancelled.
void setNextPrintOutput(const std::optional<QString>& pdfPath);
QList<ShownPrintDialog> shownPrintDialogs();
// Whether the machine has a default printer in test mode (none unless set).
void setDefaultPrinterPresent(bool present);
bool defaultPrinterPresent();

void setNextColour(const std::optional<QColor>& colour);
void setNextFont(const std::optional<QFont>& font);
// "colour" or "font" for each colour or font dialog, in order.
QStringList shownChooserDialogs();

struct DesktopAction
{
    bool program = false; // startProgram; otherwise openWithDesktop
    QString target;
    QStringList arguments;
    QString workingDirectory;
};
// In test mode desktop actions are recorded and answered with `result` instead of being performed,
// unless setDesktopActionsPerformed(true).
QList<DesktopAction> desktopActions();
void setDesktopActionResult(bool result);
void setDesktopActionsPerformed(bool performed);
bool desktopActionsPerformed();
bool desktopActionResult();

struct LoadedWindow
{
    QString objectName;
    bool dialog = false;
    QString ownerName;
};
QList<LoadedWindow> loadedWindows();
// The next window loaded as a dialog is handed to `handler` as soon as its event loop runs; an empty
// handler only marks the dialog as expected (it closes by itself).
void expectDialog(std::function<void(QWidget& dialog)> handler = {});
// In test mode a dialog still open this long after it was shown is reported and rejected.
void setDialogWatchdog(int milliseconds);

// The exit code of the last endProgram() asked in test mode (which does not end the test).
std::optional<int> programEndRequested();

namespace detail {
void reportUnexpected(const QString& description);
std::optional<int> takeMessageAnswer();
void recordMessage(const ShownMessage& message);
std::optional<std::optional<QString>> takeInput();
void recordInput(const ShownInput& input);
std::optional<std::optional<QString>> takeFileName();
void recordFileDialog(const ShownFileDialog& dialog);
std::optional<std::optional<QString>> takePrintOutput();
void recordPrintDialog(const ShownPrintDialog& dialog);
std::optional<std::optional<QColor>> takeColour();
std::optional<std::optional<QFont>> takeFont();
void recordChooserDialog(const QString& kind);
void recordDesktopAction(const DesktopAction& action);
void recordLoadedWindow(const LoadedWindow& window);
std::optional<std::function<void(QWidget&)>> takeDialogHandler();
int dialogWatchdog();
void recordProgramEnd(int exitCode);
} // namespace detail

} // namespace ui::testing
