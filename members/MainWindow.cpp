#include "members/MainWindow.h"

#include "common/ui/WindowLoader.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    // The login window stays until the main window exists; the main window's creation ends it.
    if (QWidget* login = ui::findLoadedWindow(QStringLiteral("LoginWindow")))
        login->close();
}
