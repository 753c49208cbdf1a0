/*
 * Runs member queries into the main window's list. runMemberQuery turns a filter maker into a
 * shown result and its messages, and the keyword panel, the keyword window and runKeywordQuery all
 * end in it.
 */
#include "members/windows/KeywordQueryWindow.h"

#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "members/logic/MemberQueries.h"
#include "members/windows/MainWindow.h"

bool runMemberQuery(MainWindow* main, const std::function<records::RecordFilter(QString* damage)>& makeFilter,
    const QString& caption, bool expandRoot)
{
    if (!main)
        return false;
    QString damage;
    QString error;
    // makeFilter runs first, as the argument of showQueryResult, but damage is checked only
    // afterwards and wins over both outcomes: even a shown result ends the program when the filter
    // reported damage.
    const bool shown = main->showQueryResult(makeFilter(&damage), caption, &error);
    if (!damage.isEmpty()) {
        ui::messageBox(QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(damage), ui::messageflags::Error,
            QStringLiteral("错误"));
        ui::endProgram(1);
        return false;
    }
    if (!shown) {
        ui::messageBox(QStringLiteral("查询失败：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        return false;
    }
    if (expandRoot)
        main->expandTreeRoot();
    return shown;
}

bool runKeywordQuery(MainWindow* mainWindow, const QString& keyword)
{
    const ui::BusyCursor busy;
    // The lambda holds keyword by reference, which works because runMemberQuery calls it before
    // returning; the busy cursor lasts until then too.
    return runMemberQuery(mainWindow,
        [&keyword](QString* damage) { return memberqueries::keywordCondition(keyword, damage); }, keyword, true);
}

void connectKeywordPanel(MainWindow* mainWindow)
{
    mainWindow->connectKeywordQuery([mainWindow](const QString& keyword) { runKeywordQuery(mainWindow, keyword); });
}

KeywordQueryWindow::KeywordQueryWindow(MainWindow* mainWindow)
    : TextQueryWindow(QStringLiteral("KeywordQueryWindow"), QStringLiteral("按关键字超级查询"),
        QStringLiteral("输入要查询的关键字："),
        [mainWindow](const QString& keyword) { return runKeywordQuery(mainWindow, keyword); }, mainWindow)
{
}

void openKeywordQueryWindow(MainWindow* mainWindow)
{
    KeywordQueryWindow window(mainWindow);
    ui::loadDialog(window);
}
