/*
 * Describes the main window's menus and toolbar as data and answers questions about them. menuBar
 * builds the menus afresh for the given categories, while toolbar is one fixed list built on first
 * use. The caption lookups search these structures. withheldBy turns an operator's permission code
 * into the commands, the toolbar indexes and the menu to hide. Nothing here touches widgets; the
 * window builds them from these lists.
 */
#include "members/logic/MainWindowCommands.h"

#include "foundation/logic/Operators.h"

namespace mainwindow {

namespace {

// A plain menu item: a command and its caption, with no category and no submenu.
MenuEntry item(Command command, const QString& caption)
{
    return { command, caption, {}, {} };
}

// It has no command and no submenu, so isSeparator() is true for it.
const MenuEntry separator {};

} // namespace

QList<Menu> menuBar(const QStringList& categories)
{
    QList<MenuEntry> settings;
    // Each category becomes an item whose caption is the category plus 设置 and whose category field
    // keeps the bare name. Categories A and B give A设置 then B设置, ahead of the fixed items.
    for (const QString& category : categories)
        settings << MenuEntry { Command::CategorySettings, category + QStringLiteral("设置"), category, {} };
    settings << separator << item(Command::ChangePassword, QStringLiteral("密码设置"))
             << MenuEntry { std::nullopt, QStringLiteral("操作员管理"), {},
                    { item(Command::OperatorAccounts, QStringLiteral("添加和删除操作员")),
                        item(Command::OperatorRights, QStringLiteral("操作员权限设置")) } }
             << separator << item(Command::InterfaceStyle, QStringLiteral("界面风格设置"))
             << item(Command::DisplayFields, QStringLiteral("显示项目设置")) << separator
             << item(Command::OtherSettings, QStringLiteral("其它设置"));
    return {
        { QStringLiteral("&A.档案操作"),
            { item(Command::AddRecord, QStringLiteral("添加记录")),
                item(Command::EditRecord, QStringLiteral("修改记录")),
                item(Command::DeleteRecord, QStringLiteral("删除记录")),
                item(Command::BatchDeleteRecords, QStringLiteral("批量删除记录")), separator,
                item(Command::SortRecords, QStringLiteral("记录排序")),
                item(Command::MemberCard, QStringLiteral("档案卡")), separator,
                item(Command::PrintList, QStringLiteral("打印列表")), separator,
                item(Command::ExitSystem, QStringLiteral("退出系统")) } },
        { QStringLiteral("&B.查询"),
            { item(Command::NameQuery, QStringLiteral("按姓名模糊查询")),
                item(Command::KeywordQuery, QStringLiteral("按关键字超级查询")),
                item(Command::CombinedQuery, QStringLiteral("组合查询")) } },
        { QStringLiteral("&E.设置"), settings },
        { processingMenuTitle,
            { item(Command::ReportEditor, QStringLiteral("版式台")),
                item(Command::CustomReports, QStringLiteral("自定义报表")), separator,
                item(Command::Statistics, QStringLiteral("数据统计")), separator,
                item(Command::Export, QStringLiteral("数据导出")), item(Command::MergeData, QStringLiteral("数据合并")),
                separator, item(Command::ImportSpreadsheet, QStringLiteral("导入Excel数据")), separator,
                item(Command::Backup, QStringLiteral("数据备份")), item(Command::Restore, QStringLiteral("数据恢复")),
                separator, item(Command::Initialise, QStringLiteral("初始化")) } },
        { QStringLiteral("&G.常用工具"),
            { item(Command::Calculator, QStringLiteral("计算器")), item(Command::AddressBook, QStringLiteral("通讯录")),
                item(Command::Diary, QStringLiteral("日记本")), item(Command::Calendar, QStringLiteral("万年历")),
                item(Command::PostalCodes, QStringLiteral("区号\\邮编")), separator,
                item(Command::Camera, QStringLiteral("照相机")) } },
        { QStringLiteral("&H.帮助"),
            { item(Command::HelpTopics, QStringLiteral("帮助主题")), separator,
                item(Command::About, QStringLiteral("关于")) } },
    };
}

const QList<ToolbarEntry>& toolbar()
{
    // Built once, on the first call. Indexes count separators: 0 is a separator, 1 to 3 are 添加, 修改
    // and 删除, 8 and 9 are 导出 and 备份, and 13 is 显示项.
    static const QList<ToolbarEntry> entries = {
        {},
        { Command::AddRecord, QStringLiteral("添加"), {} },
        { Command::EditRecord, QStringLiteral("修改"), {} },
        { Command::DeleteRecord, QStringLiteral("删除"), {} },
        {},
        { Command::CombinedQuery, QStringLiteral("查询"), {} },
        { Command::SortRecords, QStringLiteral("排序"), {} },
        { Command::Statistics, QStringLiteral("统计"), {} },
        { Command::Export, QStringLiteral("导出"), {} },
        { Command::Backup, QStringLiteral("备份"), {} },
        {},
        { Command::MemberCard, QStringLiteral("档案卡"), QStringLiteral("在表格上单击鼠标右键也可以打开档案卡") },
        {},
        { Command::DisplayFields, QStringLiteral("显示项"), QStringLiteral("设置在主窗口中显示的档案项目") },
        { Command::PrintChosenFields, QStringLiteral("打印"), {} },
        {},
        { Command::ReportEditor, QStringLiteral("报表"), QStringLiteral("打开版式台") },
        { Command::Calculator, QStringLiteral("计算器"), QStringLiteral("打开系统计算器") },
        { Command::AddressBook, QStringLiteral("通讯录"), {} },
        { Command::Diary, QStringLiteral("日记本"), {} },
        { Command::Calendar, QStringLiteral("万年历"), QStringLiteral("打开万年历窗口") },
        { Command::PostalCodes, QStringLiteral("区号"), QStringLiteral("区号、邮政编码查询") },
        { Command::Camera, QStringLiteral("照相机"), {} },
        {},
        { Command::ExitSystem, QStringLiteral("退出"), {} },
        {},
    };
    return entries;
}

std::optional<Command> commandOfToolbarCaption(const QString& caption)
{
    for (const ToolbarEntry& entry : toolbar()) {
        // Separators have no command, so only buttons can match, and the first matching button
        // wins.
        if (entry.command && entry.caption == caption)
            return entry.command;
    }
    return std::nullopt;
}

std::optional<NamedCommand> commandOfCaption(const QString& caption, const QStringList& categories)
{
    // Toolbar captions are tried first and carry no category. A caption that is both a button and
    // a menu item, such as 档案卡, therefore resolves through the toolbar.
    if (const std::optional<Command> button = commandOfToolbarCaption(caption))
        return NamedCommand { *button, {} };
    // The lambda recurses by taking itself as self. For each entry it tests the entry's own
    // caption before searching its submenu, depth first.
    const auto find = [&caption](const QList<MenuEntry>& entries, const auto& self) -> std::optional<NamedCommand> {
        for (const MenuEntry& entry : entries) {
            if (entry.command && entry.caption == caption)
                return NamedCommand { *entry.command, entry.category };
            if (const std::optional<NamedCommand> inner = self(entry.submenu, self))
                return inner;
        }
        return std::nullopt;
    };
    // The menu bar is rebuilt on every call, so the category items match the categories passed in.
    for (const Menu& menu : menuBar(categories)) {
        if (const std::optional<NamedCommand> found = find(menu.entries, find))
            return found;
    }
    return std::nullopt;
}

Withheld withheldBy(const QString& permissionCode)
{
    Withheld withheld;
    // Any code other than these two returns an empty Withheld, which hides nothing.
    if (permissionCode != operators::allButMemberChanges && permissionCode != operators::browseOnly)
        return withheld;
    withheld.commands = { Command::CategorySettings, Command::OperatorAccounts, Command::OperatorRights,
        Command::MergeData, Command::Restore, Command::Initialise, Command::OtherSettings, Command::AddRecord,
        Command::EditRecord, Command::DeleteRecord, Command::BatchDeleteRecords };
    // Toolbar indexes 1, 2 and 3 are 添加, 修改 and 删除 in toolbar().
    withheld.toolbarEntries = { 1, 2, 3 };
    if (permissionCode == operators::browseOnly) {
        withheld.commands += { Command::Export, Command::Backup, Command::PrintList };
        // 8, 9 and 13 are 导出, 备份 and 显示项. The processing menu is hidden as a whole through the
        // flag rather than through its commands.
        withheld.toolbarEntries << 8 << 9 << 13;
        withheld.processingMenuHidden = true;
    }
    return withheld;
}

} // namespace mainwindow
