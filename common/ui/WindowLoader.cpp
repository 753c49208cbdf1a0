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
    if (const auto handler = testing::detail::takeDialogHandler()) {
        if (*handler) {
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
    if (owner)
        window->setParent(owner, window->windowFlags() | Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    fitWidthToTitle(*window);
    window->show();
}

QWidget* findLoadedWindow(const QString& objectName)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    return nullptr;
}

bool isWindowLoaded(const QString& objectName)
{
    return findLoadedWindow(objectName) != nullptr;
}

} // namespace ui
