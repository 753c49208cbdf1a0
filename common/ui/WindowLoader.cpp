/*
 * Opens dialogs, free windows and embedded panels for the rest of the program, notes each one in
 * the testing record, and finds open ones by object name. loadDialog also passes the dialog to a
 * queued test handler once its modal loop runs, and in test mode rejects it if it is still open
 * when the watchdog time ends.
 */
#include "common/ui/WindowLoader.h"

#include "common/ui/Application.h"
#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {

int loadDialog(QDialog& dialog)
{
    testing::detail::recordLoadedWindow({ dialog.objectName(), true, {} });
    // A queued entry is used up even when its handler is empty; an empty one only marks the dialog
    // as expected.
    if (const auto handler = testing::detail::takeDialogHandler()) {
        if (*handler) {
            // A zero-delay timer fires only once exec() is running the dialog's event loop; with
            // the dialog as context, the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, &dialog, [&dialog, handler = *handler] {
                if (dialog.isVisible())
                    handler(dialog);
            });
        }
    }
    if (testing::isTestMode()) {
        // A test never waits for a person: a dialog nothing closes is reported and rejected.
        QPointer<QDialog> guarded(&dialog);
        QTimer::singleShot(testing::detail::dialogWatchdog(), &dialog, [guarded] {
            if (guarded && guarded->isVisible()) {
                testing::detail::reportUnexpected(QStringLiteral("dialog %1 still open").arg(guarded->objectName()));
                guarded->reject();
            }
        });
    }
    fitWidthToTitle(dialog);
    return dialog.exec();
}

void loadIndependent(QWidget* window, QWidget* owner)
{
    testing::detail::recordLoadedWindow({ window->objectName(), false, owner ? owner->objectName() : QString() });
    // Qt::Window keeps it a separate window, while having the owner as parent means it is deleted
    // with the owner.
    if (owner)
        window->setParent(owner, window->windowFlags() | Qt::Window);
    // Closing deletes the window, so a caller must not use the pointer after it closes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    fitWidthToTitle(*window);
    window->show();
}

void loadPanel(QWidget* panel, QWidget* owner)
{
    testing::detail::recordLoadedWindow({ panel->objectName(), false, owner->objectName() });
    // A part of its owner: no title bar and none of a window's buttons.
    panel->setParent(owner, Qt::Widget | Qt::CustomizeWindowHint);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->show();
    panel->raise();
}

QWidget* findLoadedWindow(const QString& objectName)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    // A panel lies inside the window that owns it.
    for (QWidget* window : windows) {
        if (!window->isVisible())
            continue;
        const auto panels = window->findChildren<QWidget*>(objectName, Qt::FindDirectChildrenOnly);
        for (QWidget* panel : panels) {
            // Only a visible child that is not a window counts, so a separate window parented to a
            // top-level one is not taken for a panel.
            if (!panel->isWindow() && panel->isVisible())
                return panel;
        }
    }
    return nullptr;
}

bool isWindowLoaded(const QString& objectName)
{
    return findLoadedWindow(objectName) != nullptr;
}

} // namespace ui
