#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class QMenuBar;
class QToolBar;
class QWidget;

namespace interfacestyle {
// The main window's controls the interface style reaches; any of them may be missing.
struct StyleTargets
{
    QMenuBar* menuBar = nullptr; // 超级菜单1 draws the menu bar and its menus
    QWidget* categoryTree = nullptr; // 树型框1
    QWidget* memberList = nullptr; // 超级列表框1
    QWidget* keywordPanel = nullptr; // 外形框1
    QWidget* keywordLabel = nullptr; // 标签2 on the keyword panel
    QToolBar* toolBar = nullptr; // 工具条1
};
} // namespace interfacestyle

// What the windows of other subsystems ask of the main window: the tree's selection, the member on the
// list's current row, and the refresh and rebuild operations. The main window implements it; whoever opens
// such a window (the command wiring, or the window it opens from) hands it the main window as its host, so
// no subsystem below the member windows includes them.
class MainWindowHost
{
public:
    virtual ~MainWindowHost() = default;

    // The category the tree selects: `fieldName` is the member field named by the selected item's parent
    // and `value` the item's text; both empty when the root (all members) is selected.
    struct TreeSelection
    {
        QString fieldName;
        QString value;
        bool isRoot() const { return fieldName.isEmpty(); }
    };
    virtual TreeSelection selectedTreeCategory() const = 0;

    // The 卡号 shown on the member list's current row; empty when no row is current.
    virtual QString selectedCardNumber() const = 0;

    // Re-runs the tree's current selection into 查询库 and refills the list.
    virtual void refreshMemberList() = 0;
    // Renews the category tree and the count label from the stored settings.
    virtual void rebuildCategoryTree() = 0;
    // Applies the colours, theme and toolbar choices stored in kqzt.ini.
    virtual void applyInterfaceStyle() = 0;
    // The part of the member list on screen that a window over it may cover and still leave the list's
    // scroll bars free: from the list's top left corner to the left edge of its pager and the top of the
    // room its horizontal scroll bar takes. None for a host without a list.
    virtual std::optional<QRect> memberListFreeArea() const { return std::nullopt; }
    // The controls that style reaches; a host without them has none.
    virtual interfacestyle::StyleTargets styleTargets() const { return {}; }
    // The category list editor for `category` as a dialog (the "|" buttons of the entry and card windows).
    virtual void editCategoryList(const QString& category) = 0;
};

namespace interfacestyle {
// Set to true on a toolbar button that is disabled only because the window of its command is not part of
// the program yet: such a button counts as merely hidden when the separators are walked, so that it does
// not keep separators standing around nothing.
inline constexpr char commandWithoutWindowProperty[] = "commandWithoutWindow";
} // namespace interfacestyle
