#include "app/CommandWiring.h"

#include "common/grid/GridPrinter.h"
#include "common/ui/Application.h"
#include "common/ui/ProgramStyle.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramName.h"
#include "foundation/logic/SettingsKeys.h"
#include "foundation/windows/BackupWindow.h"
#include "foundation/windows/BirthdayReminderWindow.h"
#include "foundation/windows/CategoryListEditorWindow.h"
#include "foundation/windows/ChangePasswordWindow.h"
#include "foundation/windows/InitialiseWindow.h"
#include "foundation/windows/InterfaceStyle.h"
#include "foundation/windows/InterfaceStyleWindow.h"
#include "foundation/windows/LoginWindow.h"
#include "foundation/windows/OperatorAccountsWindow.h"
#include "foundation/windows/OperatorRightsWindow.h"
#include "foundation/windows/OtherSettingsWindow.h"
#include "foundation/windows/RestoreWindow.h"
#include "members/windows/AboutWindow.h"
#include "members/windows/BatchDeleteWindow.h"
#include "members/windows/CombinedQueryPanel.h"
#include "members/windows/DisplayFieldsWindow.h"
#include "members/windows/ExitProcedure.h"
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

using mainwindow::Command;

// A dialog of the settings menu, owned by the main window while it runs.
template <typename Window> void runDialog(MainWindow* owner)
{
    Window w(owner);
    ui::loadDialog(w);
}

// The same for dialogs that work on the main window's list or tree: they are handed it as their host.
template <typename Window> void runHostedDialog(MainWindow* owner)
{
    Window w(owner, owner);
    ui::loadDialog(w);
}

// The same for dialogs that read their tables first and report a damaged one themselves.
template <typename Window> void runCreatedDialog(MainWindow* owner)
{
    Window w(owner);
    if (w.create())
        ui::loadDialog(w);
}

// A dialog of the personal tools, placed over the centre of the main window: the place Qt gives a dialog of
// its own lies higher by the height of the title bar under a window manager.
template <typename Window> void runToolDialog(MainWindow* owner)
{
    Window w(owner);
    ui::centreOn(w, owner);
    ui::loadDialog(w);
}

// A window placed over the centre of `over` before it shows.
template <typename Window> Window* centredOn(Window* window, QWidget* over)
{
    ui::centreOn(*window, over);
    return window;
}

} // namespace

void wireMainWindowCommands(MainWindow* w)
{
    // The PDF file printed into last is kept in kqzt.ini, so that the print dialogs offer it again after a
    // restart. One that cannot be written there is still offered within this run: nothing to report.
    GridPrinter::setPdfFileMemory(
        [] { return datastore::readSetting(settingskeys::printChoiceSection, settingskeys::printFileKey, QString()); },
        [](const QString& path) {
            datastore::writeSetting(settingskeys::printChoiceSection, settingskeys::printFileKey, path);
        });
    w->connectInterfaceStyle([w] { applyInterfaceStyle(w->styleTargets()); });
    w->connectExitBackup([](const QString& driveLetter) { backupToDrive(driveLetter); });
    w->connectWindow(
        QStringLiteral("BirthdayReminderWindow"), [w] { ui::loadIndependent(new BirthdayReminderWindow(w), w); });

    // Members
    w->connectCommand(Command::AddRecord, [w] { openMemberEntryWindow(w); });
    // The card's 打印报表: the report choice over the card, for the member on the list's current row, which
    // the card's record buttons move.
    const auto openReportChoice = [w](QWidget* card) {
        ReportChoiceWindow window(w, card);
        ui::loadDialog(window);
    };
    w->connectCommand(Command::EditRecord, [w, openReportChoice] { openMemberCardWindow(w, openReportChoice); });
    w->connectCommand(Command::MemberCard, [w, openReportChoice] { openMemberCardWindow(w, openReportChoice); });
    w->connectCommand(Command::DeleteRecord, [w] { deleteSelectedMember(w); });
    w->connectCommand(Command::BatchDeleteRecords, [w] { openBatchDeleteWindow(w); });
    w->connectCommand(Command::SortRecords, [w] { openSortFieldWindow(w); });
    w->connectCommand(Command::DisplayFields, [w] { openDisplayFieldsWindow(w); });
    w->connectCommand(Command::PrintList, [w] { printMemberList(w); });
    w->connectCommand(Command::PrintChosenFields, [w] { printChosenFields(w); });

    // Queries
    w->connectCommand(Command::NameQuery, [w] { openNameQueryWindow(w); });
    w->connectCommand(Command::KeywordQuery, [w] { openKeywordQueryWindow(w); });
    w->connectCommand(Command::CombinedQuery, [w] { openCombinedQueryPanel(w); });
    connectKeywordPanel(w);
    connectBatchDeleteFeed(w);

    // Settings and administration
    w->connectWindow(
        QStringLiteral("CategoryListEditorWindow"), [w] { loadCategoryListEditor(w, refillLoadedMemberForms); });
    w->connectCommand(Command::ChangePassword, [w] { runDialog<ChangePasswordWindow>(w); });
    w->connectCommand(Command::OperatorAccounts, [w] { runCreatedDialog<OperatorAccountsWindow>(w); });
    w->connectCommand(Command::OperatorRights, [w] { runCreatedDialog<OperatorRightsWindow>(w); });
    w->connectCommand(Command::InterfaceStyle, [w] { runHostedDialog<InterfaceStyleWindow>(w); });
    w->connectCommand(Command::OtherSettings, [w] { runDialog<OtherSettingsWindow>(w); });
    w->connectCommand(Command::Backup, [w] { runDialog<BackupWindow>(w); });
    w->connectCommand(Command::Restore, [w] { runHostedDialog<RestoreWindow>(w); });
    w->connectWindow(QStringLiteral("InitialiseWindow"), [w] { runHostedDialog<InitialiseWindow>(w); });

    // Reporting and data exchange
    w->connectCommand(Command::CustomReports, [w] { runDialog<CustomReportsWindow>(w); });
    w->connectCommand(Command::Statistics, [w] { runHostedDialog<StatisticsWindow>(w); });
    w->connectCommand(Command::Export, [w] {
        ExportWindow window(w->selectedTreeCategory(), w);
        ui::loadDialog(window);
    });
    w->connectCommand(Command::MergeData, [w] { runHostedDialog<MergeDataWindow>(w); });
    w->connectCommand(Command::ImportSpreadsheet, [w] { runHostedDialog<SpreadsheetImportWindow>(w); });

    // Personal tools: the address book and the diary are independent windows without an owner, opened over
    // the main window as its dialogs are.
    w->connectCommand(Command::AddressBook, [w] { ui::loadIndependent(centredOn(new AddressBookWindow, w)); });
    w->connectWindow(QStringLiteral("DiaryWindow"), [w] { ui::loadIndependent(centredOn(new DiaryWindow, w)); });
    w->connectWindow(
        QStringLiteral("DiaryPasswordWindow"), [w] { ui::loadIndependent(centredOn(new DiaryPasswordWindow, w)); });
    w->connectCommand(Command::Calendar, [w] { runToolDialog<CalendarWindow>(w); });
    w->connectCommand(Command::PostalCodes, [w] { runToolDialog<AreaCodeLookupWindow>(w); });
    w->connectCommand(Command::Camera, [w] { runToolDialog<CameraWindow>(w); });
    w->connectCommand(Command::About, [w] { runDialog<AboutWindow>(w); });
}

void setUpMatchdeskProgram(QCoreApplication& application)
{
    ui::setUpChineseProgram(application, programname::full);
    ui::setProgramStyle();
}

MainWindow* newMainWindow()
{
    return new MainWindow(wireMainWindowCommands);
}

LoginWindow* newLoginWindow()
{
    return new LoginWindow(newMainWindow);
}
