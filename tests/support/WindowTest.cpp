#include "tests/support/TestSupport.h"

#include "common/ui/UiTesting.h"
#include "foundation/logic/ProgramState.h"
#include "tools/logic/LunarCalendar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

void WindowTest::SetUp()
{
    ui::testing::setTestMode(true);
    ui::testing::reset();
    ui::testing::setUnexpectedDialogHandler(
        [](const QString& description) { ADD_FAILURE() << "unexpected dialog: " << description.toStdString(); });
    programState().createArrays();
    initCalendarTables();
}

void WindowTest::TearDown()
{
    // Windows a test left open must not leak into the next test.
    // Only windows of their own: menus and popups go with the window that owns them.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::processEvents();
    ui::testing::reset();
}
