#pragma once

#include "members/logic/MainWindowCommands.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

// The main window's menu items and toolbar buttons as actions of their commands: it makes them from the
// command tables, runs the handler of a triggered one, and keeps each enabled exactly while its command has
// a handler and the operator's permission does not withhold it.
class CommandActions : public QObject
{
public:
    explicit CommandActions(QObject* parent);

    // Fills the menu bar and the toolbar from mainwindow::menuBar and mainwindow::toolbar.
    void buildMenus(QMenuBar* bar);
    void buildToolBar(QToolBar* toolBar);

    void connect(mainwindow::Command command, std::function<void()> handler);
    // The handler of the category settings items: each item gives its category.
    void connectCategorySettings(std::function<void(const QString& category)> handler);
    void run(mainwindow::Command command, const QString& category = {});
    // Disables what the permission code withholds; a later handler does not enable it again.
    void withhold(const mainwindow::Withheld& withheld);

    // The toolbar button, or the menu item or menu, of this caption; null when there is none.
    QAction* toolbarAction(const QString& caption) const;
    QAction* menuAction(const QString& caption) const;

private:
    void addMenuEntries(QMenu* menu, const QList<mainwindow::MenuEntry>& entries);
    bool isWired(mainwindow::Command command) const;
    void updateStates();

    QToolBar* m_toolBar = nullptr;
    QList<QMenu*> m_menus;
    QList<QAction*> m_menuItems;
    QHash<QAction*, mainwindow::NamedCommand> m_commandOf; // menu items and toolbar buttons
    QHash<mainwindow::Command, std::function<void()>> m_handlers;
    std::function<void(const QString&)> m_categoryHandler;
    QSet<QAction*> m_withheld;
};
