/*
 * Shows Qt's colour and font choosers, each first recording the request with the test hooks and
 * answering a queued test answer when one is waiting. In test mode with nothing queued, the
 * request is reported as unexpected and answered as cancelled, so no dialog ever blocks a test.
 * Otherwise the dialog runs modally over the active window, and its choice is returned only when
 * accepted.
 */
#include "common/ui/ChooserDialogs.h"

#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>

namespace ui {

std::optional<QColor> chooseColour(const QColor& initial, const QString& title)
{
    // Recorded before any answer is taken, so tests see every request, including those answered
    // from the queue.
    testing::detail::recordChooserDialog(QStringLiteral("colour"));
    if (const auto queued = testing::detail::takeColour())
        return *queued;
    if (testing::isTestMode()) {
        testing::detail::reportUnexpected(QStringLiteral("colour dialog \"%1\"").arg(title));
        return std::nullopt;
    }
    QColorDialog dialog(initial, QApplication::activeWindow());
    // Qt's own dialog speaks the program's language; the desktop's would speak the system's.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // An empty title keeps the dialog's default title.
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QFont> chooseFont(const QFont& initial, const QString& title)
{
    testing::detail::recordChooserDialog(QStringLiteral("font"));
    if (const auto queued = testing::detail::takeFont())
        return *queued;
    if (testing::isTestMode()) {
        testing::detail::reportUnexpected(QStringLiteral("font dialog \"%1\"").arg(title));
        return std::nullopt;
    }
    QFontDialog dialog(initial, QApplication::activeWindow());
    // As with the colour dialog, Qt's dialog is used rather than the desktop's.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

} // namespace ui
