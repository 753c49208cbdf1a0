/*
 * Builds the main window's menus and toolbar from the mainwindow tables and ties each QAction to a
 * Command that runs a handler registered later through connect or connectCategorySettings.
 * m_commandOf maps every menu item and toolbar button to its command. updateStates enables an
 * action only when its command has a handler and the action is not withheld, and it runs again
 * after every change. withhold works on actions that exist, so it needs buildMenus and
 * buildToolBar first; handlers can be connected before or after.
 */
#include "members/windows/CommandActions.h"

#include "common/ui/ToolbarIcons.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using mainwindow::Command;

namespace {

// The picture of each toolbar command.
ui::ToolbarIcon iconOf(Command command)
{
    static const QHash<Command, ui::ToolbarIcon> icons = {
        { Command::AddRecord, ui::ToolbarIcon::AddRecord },
        { Command::EditRecord, ui::ToolbarIcon::EditRecord },
        { Command::DeleteRecord, ui::ToolbarIcon::DeleteRecord },
        { Command::CombinedQuery, ui::ToolbarIcon::Find },
        { Command::SortRecords, ui::ToolbarIcon::Sort },
        { Command::Statistics, ui::ToolbarIcon::Statistics },
        { Command::Export, ui::ToolbarIcon::Export },
        { Command::Backup, ui::ToolbarIcon::Backup },
        { Command::MemberCard, ui::ToolbarIcon::Card },
        { Command::DisplayFields, ui::ToolbarIcon::ListColumns },
        { Command::PrintChosenFields, ui::ToolbarIcon::Print },
        { Command::ReportEditor, ui::ToolbarIcon::ReportSheet },
        { Command::Calculator, ui::ToolbarIcon::Calculator },
        { Command::AddressBook, ui::ToolbarIcon::AddressBook },
        { Command::Diary, ui::ToolbarIcon::Diary },
        { Command::Calendar, ui::ToolbarIcon::Calendar },
        { Command::PostalCodes, ui::ToolbarIcon::PostalCode },
        { Command::Camera, ui::ToolbarIcon::Camera },
        { Command::ExitSystem, ui::ToolbarIcon::Exit },
    };
    // A command missing from the table gets the report-sheet picture.
    return icons.value(command, ui::ToolbarIcon::ReportSheet);
}

} // namespace

CommandActions::CommandActions(QObject* parent)
    : QObject(parent)
{
}

void CommandActions::buildMenus(QMenuBar* bar)
{
    // The menu layout is built from the category names, which CategorySettings entries carry in
    // their category field.
    for (const mainwindow::Menu& menu : mainwindow::menuBar(datastore::categoryNames())) {
        QMenu* added = bar->addMenu(menu.title);
        m_menus << added;
        addMenuEntries(added, menu.entries);
    }
    // Until handlers are connected, every item comes out disabled.
    updateStates();
}

void CommandActions::addMenuEntries(QMenu* menu, const QList<mainwindow::MenuEntry>& entries)
{
    for (const mainwindow::MenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            menu->addSeparator();
        } else if (!entry.command) {
            QMenu* submenu = menu->addMenu(entry.caption);
            m_menus << submenu;
            addMenuEntries(submenu, entry.submenu);
        } else {
            QAction* action = menu->addAction(entry.caption);
            // The category travels with the command, so one category handler serves every category
            // item.
            const mainwindow::NamedCommand named { *entry.command, entry.category };
            m_commandOf.insert(action, named);
            m_menuItems << action;
            QObject::connect(action, &QAction::triggered, this, [this, named] { run(named.command, named.category); });
        }
    }
}

void CommandActions::buildToolBar(QToolBar* toolBar)
{
    m_toolBar = toolBar;
    toolBar->setIconSize(QSize(ui::toolbarIconSize, ui::toolbarIconSize));
    for (const mainwindow::ToolbarEntry& entry : mainwindow::toolbar()) {
        if (!entry.command) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action = toolBar->addAction(ui::toolbarIcon(iconOf(*entry.command)), entry.caption);
        if (!entry.hint.isEmpty())
            action->setToolTip(entry.hint);
        // Toolbar buttons carry no category. They are recorded here only for updateStates; they
        // run through the single actionTriggered connection below.
        m_commandOf.insert(action, { *entry.command, {} });
    }
    // The caption decides which command a button runs, not its place in the toolbar.
    QObject::connect(toolBar, &QToolBar::actionTriggered, this, [this](QAction* action) {
        if (const std::optional<Command> command = mainwindow::commandOfToolbarCaption(action->text()))
            run(*command);
    });
    updateStates();
}

void CommandActions::connect(Command command, std::function<void()> handler)
{
    // A plain handler for CategorySettings is wrapped to ignore the category, and it replaces any
    // handler set by connectCategorySettings.
    if (command == Command::CategorySettings)
        m_categoryHandler = [handler](const QString&) { handler(); };
    else
        m_handlers.insert(command, std::move(handler));
    updateStates();
}

void CommandActions::connectCategorySettings(std::function<void(const QString& category)> handler)
{
    m_categoryHandler = std::move(handler);
    updateStates();
}

void CommandActions::run(Command command, const QString& category)
{
    if (command == Command::CategorySettings) {
        if (m_categoryHandler)
            m_categoryHandler(category);
        return;
    }
    const auto handler = m_handlers.constFind(command);
    // A command with no entry, or with an empty stored function, does nothing.
    if (handler != m_handlers.constEnd() && *handler)
        (*handler)();
}

void CommandActions::withhold(const mainwindow::Withheld& withheld)
{
    // The whole processing menu is hidden by its title action, not item by item.
    if (withheld.processingMenuHidden) {
        if (QAction* menu = menuAction(mainwindow::processingMenuTitle))
            menu->setVisible(false);
    }
    // Menu items are withheld by command, and toolbar buttons below by position.
    for (QAction* item : m_menuItems) {
        if (withheld.commands.contains(m_commandOf.value(item).command))
            m_withheld.insert(item);
    }
    const QList<QAction*> entries = m_toolBar ? m_toolBar->actions() : QList<QAction*>();
    // Positions count separators too, since actions() lists them; a position past the end is
    // ignored.
    for (int index : withheld.toolbarEntries) {
        if (index < entries.size())
            m_withheld.insert(entries[index]);
    }
    updateStates();
}

bool CommandActions::isWired(Command command) const
{
    // CategorySettings counts as wired through its own handler and never through m_handlers.
    return command == Command::CategorySettings ? bool(m_categoryHandler) : m_handlers.contains(command);
}

void CommandActions::updateStates()
{
    for (auto it = m_commandOf.constBegin(); it != m_commandOf.constEnd(); ++it) {
        const bool wired = isWired(it.value().command);
        const bool permitted = !m_withheld.contains(it.key());
        it.key()->setEnabled(wired && permitted);
        // Disabled for want of its window alone, the button does not count as disabled by the style.
        it.key()->setProperty(interfacestyle::commandWithoutWindowProperty, !wired && permitted);
    }
}

QAction* CommandActions::toolbarAction(const QString& caption) const
{
    if (!m_toolBar)
        return nullptr;
    for (QAction* action : m_toolBar->actions()) {
        // The first button with that caption wins; separators are skipped.
        if (!action->isSeparator() && action->text() == caption)
            return action;
    }
    return nullptr;
}

QAction* CommandActions::menuAction(const QString& caption) const
{
    for (QMenu* menu : m_menus) {
        // A menu or submenu matches by its title. Among its items, those opening a submenu are
        // skipped, since that submenu is matched by title when its own turn in m_menus comes.
        if (menu->title() == caption)
            return menu->menuAction();
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->menu() && action->text() == caption)
                return action;
        }
    }
    return nullptr;
}
