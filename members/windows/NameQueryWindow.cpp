/*
 * Runs the name query and opens it as a window. The window's query lambda calls runNameQuery with
 * the box's text, and runNameQuery passes runMemberQuery a callback that builds the condition from
 * memberqueries::nameCondition.
 */
#include "members/windows/NameQueryWindow.h"

#include "common/ui/WindowLoader.h"
#include "members/logic/MemberQueries.h"
#include "members/windows/KeywordQueryWindow.h"
#include "members/windows/MainWindow.h"

bool runNameQuery(MainWindow* mainWindow, const QString& typed)
{
    return runMemberQuery(mainWindow,
        [&typed](QString* damage) { return memberqueries::nameCondition(typed, damage); }, typed, true);
}

NameQueryWindow::NameQueryWindow(MainWindow* mainWindow)
    : TextQueryWindow(QStringLiteral("NameQueryWindow"), QStringLiteral("按姓名模糊查询"),
        QStringLiteral("输入姓氏、姓名或首拼码："),
        [mainWindow](const QString& typed) { return runNameQuery(mainWindow, typed); }, mainWindow)
{
}

void openNameQueryWindow(MainWindow* mainWindow)
{
    NameQueryWindow window(mainWindow);
    ui::loadDialog(window);
}
