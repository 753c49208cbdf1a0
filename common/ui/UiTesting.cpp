/*
 * Holds the single process-wide record through which tests feed answers to the UI services and
 * read back what those services showed. Each kind of dialog has a queue and a list. setNext* and
 * expectDialog fill the queue, and the detail take functions empty it oldest first; the detail
 * record functions append to the list, and the shown* functions return it. The state is a
 * function-local static made on first use, and reset() replaces it whole while keeping any
 * explicit test-mode setting.
 */
#include "common/ui/UiTesting.h"

#include <QQueue>

#include <cstdio>

namespace ui::testing {

namespace {

struct State
{
    // Empty until setTestMode() is called; while it is empty, the environment variable decides.
    std::optional<bool> testMode;
    std::function<void(const QString&)> unexpectedHandler;
    QStringList unexpected;
    QQueue<int> messageAnswers;
    QList<ShownMessage> messages;
    QQueue<std::optional<QString>> inputs;
    QList<ShownInput> shownInputs;
    QQueue<std::optional<QString>> fileNames;
    QList<ShownFileDialog> fileDialogs;
    QQueue<std::optional<QString>> printOutputs;
    QList<ShownPrintDialog> printDialogs;
    // These initial values are what reset() restores: no default printer, desktop actions answered
    // true and not performed, and a 10000 ms watchdog.
    bool defaultPrinter = false;
    QQueue<std::optional<QColor>> colours;
    QQueue<std::optional<QFont>> fonts;
    QStringList chooserDialogs;
    QList<DesktopAction> desktopActions;
    bool desktopResult = true;
    bool desktopPerformed = false;
    QList<LoadedWindow> loadedWindows;
    QQueue<std::function<void(QWidget&)>> dialogHandlers;
    int dialogWatchdog = 10000;
    std::optional<int> programEnd;
};

State& state()
{
    static State s;
    return s;
}

// An empty queue gives nullopt; otherwise the oldest entry is removed and returned. Around queues
// of optionals this gives two levels: an empty outer value means nothing was queued, and an empty
// inner value means a cancel was queued.
template <typename T> std::optional<T> takeFrom(QQueue<T>& queue)
{
    if (queue.isEmpty())
        return std::nullopt;
    return queue.dequeue();
}

} // namespace

bool isTestMode()
{
    if (state().testMode)
        return *state().testMode;
    // Read on every call, so the variable is checked anew each time; only the exact value 1 turns
    // test mode on.
    return qEnvironmentVariable("MATCHDESK_TEST") == QLatin1String("1");
}

void setTestMode(bool on)
{
    state().testMode = on;
}

void reset()
{
    // Kept across reset() so that a suite which set test mode explicitly does not fall back to the
    // environment variable.
    const std::optional<bool> mode = state().testMode;
    state() = State();
    state().testMode = mode;
}

void setUnexpectedDialogHandler(std::function<void(const QString&)> handler)
{
    state().unexpectedHandler = std::move(handler);
}

QStringList unexpectedDialogs()
{
    return state().unexpected;
}

void setNextMessageAnswer(int answer)
{
    state().messageAnswers.enqueue(answer);
}
QList<ShownMessage> shownMessages()
{
    return state().messages;
}

void setNextInput(const std::optional<QString>& text)
{
    state().inputs.enqueue(text);
}
QList<ShownInput> shownInputs()
{
    return state().shownInputs;
}

void setNextFileName(const std::optional<QString>& path)
{
    state().fileNames.enqueue(path);
}
QList<ShownFileDialog> shownFileDialogs()
{
    return state().fileDialogs;
}

void setNextPrintOutput(const std::optional<QString>& pdfPath)
{
    state().printOutputs.enqueue(pdfPath);
}
QList<ShownPrintDialog> shownPrintDialogs()
{
    return state().printDialogs;
}
void setDefaultPrinterPresent(bool present)
{
    state().defaultPrinter = present;
}
bool defaultPrinterPresent()
{
    return state().defaultPrinter;
}

void setNextColour(const std::optional<QColor>& colour)
{
    state().colours.enqueue(colour);
}
void setNextFont(const std::optional<QFont>& font)
{
    state().fonts.enqueue(font);
}
QStringList shownChooserDialogs()
{
    return state().chooserDialogs;
}

QList<DesktopAction> desktopActions()
{
    return state().desktopActions;
}
void setDesktopActionResult(bool result)
{
    state().desktopResult = result;
}
void setDesktopActionsPerformed(bool performed)
{
    state().desktopPerformed = performed;
}
bool desktopActionsPerformed()
{
    return state().desktopPerformed;
}
bool desktopActionResult()
{
    return state().desktopResult;
}

QList<LoadedWindow> loadedWindows()
{
    return state().loadedWindows;
}
void expectDialog(std::function<void(QWidget&)> handler)
{
    state().dialogHandlers.enqueue(std::move(handler));
}
void setDialogWatchdog(int milliseconds)
{
    state().dialogWatchdog = milliseconds;
}

std::optional<int> programEndRequested()
{
    return state().programEnd;
}

namespace detail {

void reportUnexpected(const QString& description)
{
    // Appended before the handler runs, so unexpectedDialogs() already holds this description
    // while the handler runs.
    state().unexpected.append(description);
    if (state().unexpectedHandler)
        state().unexpectedHandler(description);
    else
        std::fprintf(stderr, "unexpected dialog: %s\n", description.toLocal8Bit().constData());
}

std::optional<int> takeMessageAnswer()
{
    return takeFrom(state().messageAnswers);
}
void recordMessage(const ShownMessage& message)
{
    state().messages.append(message);
}
std::optional<std::optional<QString>> takeInput()
{
    return takeFrom(state().inputs);
}
void recordInput(const ShownInput& input)
{
    state().shownInputs.append(input);
}
std::optional<std::optional<QString>> takeFileName()
{
    return takeFrom(state().fileNames);
}
void recordFileDialog(const ShownFileDialog& dialog)
{
    state().fileDialogs.append(dialog);
}
std::optional<std::optional<QString>> takePrintOutput()
{
    return takeFrom(state().printOutputs);
}
void recordPrintDialog(const ShownPrintDialog& dialog)
{
    state().printDialogs.append(dialog);
}
std::optional<std::optional<QColor>> takeColour()
{
    return takeFrom(state().colours);
}
std::optional<std::optional<QFont>> takeFont()
{
    return takeFrom(state().fonts);
}
void recordChooserDialog(const QString& kind)
{
    state().chooserDialogs.append(kind);
}
void recordDesktopAction(const DesktopAction& action)
{
    state().desktopActions.append(action);
}
void recordLoadedWindow(const LoadedWindow& window)
{
    state().loadedWindows.append(window);
}
std::optional<std::function<void(QWidget&)>> takeDialogHandler()
{
    return takeFrom(state().dialogHandlers);
}
int dialogWatchdog()
{
    return state().dialogWatchdog;
}
void recordProgramEnd(int exitCode)
{
    // Overwritten on each request, so only the last exit code is kept.
    state().programEnd = exitCode;
}

} // namespace detail

} // namespace ui::testing
