#include "app/CommandWiring.h"

#include "common/ui/WindowLoader.h"
#include "foundation/windows/BackupWindow.h"
#include "foundation/windows/CategoryListEditorWindow.h"
#include "foundation/windows/ChangePasswordWindow.h"
#include "foundation/windows/InitialiseWindow.h"
#include "foundation/windows/InterfaceStyleWindow.h"
#include "foundation/windows/LoginWindow.h"
#include "foundation/windows/OperatorAccountsWindow.h"
#include "foundation/windows/OperatorRightsWindow.h"
#include "foundation/windows/OtherSettingsWindow.h"
#include "foundation/windows/RestoreWindow.h"
#include "members/windows/BatchDeleteWindow.h"
#include "members/windows/CombinedQueryPanel.h"
#include "members/windows/DisplayFieldsWindow.h"
#include "members/windows/KeywordQueryWindow.h"
#include "members/windows/ListPrinting.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"
#include "members/windows/MemberDeletion.h"
#include "members/windows/MemberEntryWindow.h"
#include "members/windows/MemberFormFields.h"
#include "members/windows/NameQueryWindow.h"
#include "members/windows/SortFieldWindow.h"
#include "reporting/windows/CustomReportsWindow.h"
#include "reporting/windows/ExportWindow.h"
#include "reporting/windows/MergeDataWindow.h"
#include "reporting/windows/ReportChoiceWindow.h"
#include "reporting/windows/SpreadsheetImportWindow.h"
#include "reporting/windows/StatisticsWindow.h"
#include "tools/windows/AddressBookWindow.h"
#include "tools/windows/AreaCodeLookupWindow.h"
#include "tools/windows/CalendarWindow.h"
#include "tools/windows/CameraWindow.h"
#include "tools/windows/DiaryPasswordWindow.h"
#include "tools/windows/DiaryWindow.h"

namespace {

// A dialog of the settings menu, owned by the main window while it runs.
template <typename Window> void runDialog(MainWindow* owner)
{
    Window w(owner);
    ui::loadDialog(w);
}

// The same for dialogs that read their tables first and report a damaged one themselves.
template <typename Window> void runCreatedDialog(MainWindow* owner)
{
    Window w(owner);
    if (w.create())
        ui::loadDialog(w);
}

} // namespace

void wireMainWindowCommands(MainWindow* w)
{
    // Members
    w->connectCommand(QStringLiteral("添加记录"), openMemberEntryWindow);
    w->connectCommand(QStringLiteral("修改记录"), openMemberCardWindow);
    w->connectCommand(QStringLiteral("档案卡"), openMemberCardWindow);
    w->connectCommand(QStringLiteral("删除记录"), deleteSelectedMember);
    w->connectCommand(QStringLiteral("批量删除记录"), openBatchDeleteWindow);
    w->connectCommand(QStringLiteral("记录排序"), openSortFieldWindow);
    w->connectCommand(QStringLiteral("显示项目设置"), openDisplayFieldsWindow);
    w->connectCommand(QStringLiteral("打印列表"), [w] { printMemberList(w); });
    w->connectCommand(QStringLiteral("打印"), [w] { printChosenFields(w); });

    // Queries
    w->connectCommand(QStringLiteral("按姓名模糊查询"), openNameQueryWindow);
    w->connectCommand(QStringLiteral("按关键字超级查询"), openKeywordQueryWindow);
    w->connectCommand(QStringLiteral("组合查询"), openCombinedQueryPanel);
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
    w->connectWindow(QStringLiteral("InitialiseWindow"), [w] { runDialog<InitialiseWindow>(w); });

    // Reporting and data exchange
    w->connectCommand(QStringLiteral("自定义报表"), [w] { runDialog<CustomReportsWindow>(w); });
    w->connectCommand(QStringLiteral("数据统计"), [w] { runDialog<StatisticsWindow>(w); });
    w->connectCommand(QStringLiteral("数据导出"), [w] {
        ExportWindow window(w->selectedTreeCategory(), w);
        ui::loadDialog(window);
    });
    w->connectCommand(QStringLiteral("数据合并"), [w] { runDialog<MergeDataWindow>(w); });
    w->connectCommand(QStringLiteral("导入Excel数据"), [w] { runDialog<SpreadsheetImportWindow>(w); });

    // Personal tools: the address book and the diary are independent windows without an owner.
    w->connectCommand(QStringLiteral("通讯录"), [] { ui::loadIndependent(new AddressBookWindow); });
    w->connectWindow(QStringLiteral("DiaryWindow"), [] { ui::loadIndependent(new DiaryWindow); });
    w->connectWindow(QStringLiteral("DiaryPasswordWindow"), [] { ui::loadIndependent(new DiaryPasswordWindow); });
    w->connectCommand(QStringLiteral("万年历"), [w] { runDialog<CalendarWindow>(w); });
    w->connectCommand(QStringLiteral("区号\\邮编"), [w] { runDialog<AreaCodeLookupWindow>(w); });
    w->connectCommand(QStringLiteral("照相机"), [w] { runDialog<CameraWindow>(w); });
}

void installProgramWiring()
{
    LoginWindow::setMainWindowFactory([] { return new MainWindow; });
    MainWindow::setCommandWiring(wireMainWindowCommands);
    MemberCardWindow::setReportChoiceOpener([](QWidget* card) {
        ReportChoiceWindow window(card);
        ui::loadDialog(window);
    });
    setCategoryListRefiller([](QWidget* window) {
        if (auto* form = window->findChild<MemberFormFields*>())
            form->refillCategoryLists();
    });
}
