/*
 * Binds each command caption of the main window to the function or dialog that serves it. Member
 * and query commands go to the opening functions of their windows, and the keyword panel and the
 * batch-delete feed get connections of their own. Settings commands run a dialog through one of
 * two templates, which build the window on the stack with the main window as parent. Two windows
 * are bound by object name through connectWindow instead of by caption.
 */
#include "members/CommandWiring.h"

#include "common/ui/WindowLoader.h"
#include "foundation/BackupWindow.h"
#include "foundation/CategoryListEditorWindow.h"
#include "foundation/ChangePasswordWindow.h"
#include "foundation/InitialiseWindow.h"
#include "foundation/InterfaceStyleWindow.h"
#include "foundation/OperatorAccountsWindow.h"
#include "foundation/OperatorRightsWindow.h"
#include "foundation/OtherSettingsWindow.h"
#include "foundation/RestoreWindow.h"
#include "members/BatchDeleteWindow.h"
#include "members/CombinedQueryPanel.h"
#include "members/DisplayFieldsWindow.h"
#include "members/KeywordQueryWindow.h"
#include "members/ListPrinting.h"
#include "members/MainWindow.h"
#include "members/MemberCardWindow.h"
#include "members/MemberDeletion.h"
#include "members/MemberEntryWindow.h"
#include "members/NameQueryWindow.h"
#include "members/SortFieldWindow.h"

namespace {

// A dialog of the settings menu, owned by the main window while it runs.
template <typename Window> void runDialog(MainWindow* owner)
{
    // The window lives on this stack frame, so it is destroyed when loadDialog returns, and each
    // run of the command builds a fresh one.
    Window w(owner);
    ui::loadDialog(w);
}

// The same for dialogs that read their tables first and report a damaged one themselves.
template <typename Window> void runCreatedDialog(MainWindow* owner)
{
    Window w(owner);
    // A false create() skips loadDialog, so the window is destroyed without being shown.
    if (w.create())
        ui::loadDialog(w);
}

} // namespace

void wireMainWindowCommands(MainWindow* w)
{
    // Members
    w->connectCommand(QStringLiteral("添加记录"), openMemberEntryWindow);
    // 修改记录 and 档案卡 are different captions but share one handler, the member card window.
    w->connectCommand(QStringLiteral("修改记录"), openMemberCardWindow);
    w->connectCommand(QStringLiteral("档案卡"), openMemberCardWindow);
    w->connectCommand(QStringLiteral("删除记录"), deleteSelectedMember);
    w->connectCommand(QStringLiteral("批量删除记录"), openBatchDeleteWindow);
    w->connectCommand(QStringLiteral("记录排序"), openSortFieldWindow);
    w->connectCommand(QStringLiteral("显示项目设置"), openDisplayFieldsWindow);
    // The lambdas capture the wired main window pointer by value, so the printing functions
    // receive that window rather than looking one up.
    w->connectCommand(QStringLiteral("打印列表"), [w] { printMemberList(w); });
    w->connectCommand(QStringLiteral("打印"), [w] { printChosenFields(w); });

    // Queries
    w->connectCommand(QStringLiteral("按姓名模糊查询"), openNameQueryWindow);
    w->connectCommand(QStringLiteral("按关键字超级查询"), openKeywordQueryWindow);
    w->connectCommand(QStringLiteral("组合查询"), openCombinedQueryPanel);
    // These two calls wire widgets and events of the main window directly rather than through a
    // caption.
    connectKeywordPanel(w);
    connectBatchDeleteFeed(w);

    // Settings and administration
    w->connectWindow(QStringLiteral("CategoryListEditorWindow"), loadCategoryListEditor);
    w->connectCommand(QStringLiteral("密码设置"), [w] { runDialog<ChangePasswordWindow>(w); });
    w->connectCommand(QStringLiteral("添加和删除操作员"), [w] { runCreatedDialog<OperatorAccountsWindow>(w); });
    w->connectCommand(QStringLiteral("操作员权限设置"), [w] { runCreatedDialog<OperatorRightsWindow>(w); });
    w->connectCommand(QStringLiteral("界面风格设置"), [w] { runDialog<InterfaceStyleWindow>(w); });
    w->connectCommand(QStringLiteral("其它设置"), [w] { runDialog<OtherSettingsWindow>(w); });
    w->connectCommand(QStringLiteral("数据备份"), [w] { runDialog<BackupWindow>(w); });
    w->connectCommand(QStringLiteral("数据恢复"), [w] { runDialog<RestoreWindow>(w); });
    // InitialiseWindow is bound by object name like CategoryListEditorWindow, but its handler runs
    // the dialog through runDialog.
    w->connectWindow(QStringLiteral("InitialiseWindow"), [w] { runDialog<InitialiseWindow>(w); });
}
