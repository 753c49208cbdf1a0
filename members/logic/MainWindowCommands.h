#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The commands of the main window's menus and toolbar: which there are, their captions, the order of the
// menus and of the toolbar, and what an operator's permission code withholds. The window shows the
// captions; handlers are keyed by the command.
namespace mainwindow {

enum class Command : int {
    AddRecord,
    EditRecord,
    DeleteRecord,
    BatchDeleteRecords,
    SortRecords,
    MemberCard,
    PrintList,
    ExitSystem,
    NameQuery,
    KeywordQuery,
    CombinedQuery,
    CategorySettings, // one menu item per category; the item names the category
    ChangePassword,
    OperatorAccounts,
    OperatorRights,
    InterfaceStyle,
    DisplayFields,
    OtherSettings,
    ReportEditor,
    CustomReports,
    Statistics,
    Export,
    MergeData,
    ImportSpreadsheet,
    Backup,
    Restore,
    Initialise,
    Calculator,
    AddressBook,
    Diary,
    Calendar,
    PostalCodes,
    Camera,
    HelpTopics,
    About,
    PrintChosenFields, // the toolbar's 打印, which no menu holds
};

inline size_t qHash(Command command, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(command), seed);
}

// A menu item, a separator (no command) or a submenu (a title with items of its own).
struct MenuEntry
{
    std::optional<Command> command;
    QString caption;
    QString category; // for CategorySettings: the category whose list the item edits
    QList<MenuEntry> submenu;
    bool isSeparator() const { return !command && submenu.isEmpty(); }
};
struct Menu
{
    QString title;
    QList<MenuEntry> entries;
};
// The menu bar, in order. The settings menu lists `categories` first, each as "<category>设置".
QList<Menu> menuBar(const QStringList& categories);
// The menu a browsing operator does not see.
inline const QString processingMenuTitle = QStringLiteral("&F.数据处理");

// A toolbar button (or a separator: no command). Its index among the toolbar's entries, separators counted,
// is the number by which the permissions and the interface style address it.
struct ToolbarEntry
{
    std::optional<Command> command;
    QString caption;
    QString hint;
};
const QList<ToolbarEntry>& toolbar();

// The command a caption names: a menu item's caption or a toolbar button's (添加 is 添加记录). The
// category settings items name CategorySettings with their category. Nothing for other texts.
struct NamedCommand
{
    Command command;
    QString category;
};
std::optional<NamedCommand> commandOfCaption(const QString& caption, const QStringList& categories);
// The command of a toolbar button's caption, as the toolbar's click handler compares it; nothing for a
// caption that is no button's.
std::optional<Command> commandOfToolbarCaption(const QString& caption);

// What a permission code withholds: "半" the changes of members and the administration, "否" also export,
// backup and the list printout, the toolbar's 显示项 and the whole 数据处理 menu. Other codes withhold
// nothing.
struct Withheld
{
    QSet<Command> commands;
    QList<int> toolbarEntries; // indexes into toolbar()
    bool processingMenuHidden = false;
};
Withheld withheldBy(const QString& permissionCode);

} // namespace mainwindow
