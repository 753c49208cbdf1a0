/*
 * Tracks the single live main window through a file-level pointer. Until the window's content
 * exists, the members other windows call return neutral results. The constructor registers the
 * window and closes the login window, and instance() returns the registered window or null.
 */
#include "members/MainWindow.h"

#include "common/ui/WindowLoader.h"

// Placeholder until the main window is built: the interface other windows code against.
class MainWindow::Private {
};

namespace {
MainWindow* theMainWindow = nullptr;
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , d(new Private)
{
    setObjectName(QStringLiteral("MainWindow"));
    theMainWindow = this;
    // The login window stays until the main window exists; the main window's creation ends it.
    if (QWidget* login = ui::findLoadedWindow(QStringLiteral("LoginWindow")))
        login->close();
}

MainWindow::~MainWindow()
{
    // The pointer is cleared only while it still points at this window, so destroying an older
    // window does not unregister a newer one.
    if (theMainWindow == this)
        theMainWindow = nullptr;
    delete d;
}

MainWindow* MainWindow::instance()
{
    return theMainWindow;
}

// -1 stands for no selected row, the counts and the column read as 0, and the widget and action
// getters return null.
int MainWindow::selectedMemberRow() const { return -1; }
void MainWindow::setSelectedMemberRow(int) { }
int MainWindow::memberListRowCount() const { return 0; }
QString MainWindow::memberListCellText(int, int) const { return {}; }
int MainWindow::cardNumberColumn() const { return 0; }
void MainWindow::fillMemberList() { }
void MainWindow::buildListColumns() { }
void MainWindow::removeListColumns() { }
void MainWindow::refreshMemberList() { }
bool MainWindow::showQueryResult(const records::RecordFilter&, const QString&) { return false; }
QTreeWidget* MainWindow::categoryTree() const { return nullptr; }
QLabel* MainWindow::filterLabel() const { return nullptr; }
QLabel* MainWindow::countLabel() const { return nullptr; }
QToolBar* MainWindow::mainToolBar() const { return nullptr; }
QAction* MainWindow::toolbarAction(const QString&) const { return nullptr; }
QAction* MainWindow::menuAction(const QString&) const { return nullptr; }

// Does nothing when no main window is registered.
void refreshMemberList()
{
    if (MainWindow* w = MainWindow::instance())
        w->refreshMemberList();
}
