#include "members/windows/NameQueryWindow.h"

#include "common/ui/WindowLoader.h"
#include "members/logic/MemberQueries.h"
#include "members/windows/KeywordQueryWindow.h"
#include "members/windows/MainWindow.h"

bool runNameQuery(const QString& typed)
{
    return runMemberQuery(
        [&typed](QString* damage) { return memberqueries::nameCondition(typed, damage); }, typed, true);
}

NameQueryWindow::NameQueryWindow(QWidget* parent)
    : TextQueryWindow(QStringLiteral("NameQueryWindow"), QStringLiteral("按姓名模糊查询"),
        QStringLiteral("输入姓氏、姓名或首拼码："), runNameQuery, parent)
{
}

void openNameQueryWindow()
{
    NameQueryWindow window(MainWindow::instance());
    ui::loadDialog(window);
}
