#pragma once

#include "foundation/logic/MainWindowHost.h"

#include <QString>

#include <array>

class QMenuBar;
class QToolBar;
class QWidget;

// The interface style of the main window: the window theme, the menu colours, the colours of the tree,
// the member list and the keyword panel, and which optional toolbar buttons show. The settings live in
// kqzt.ini; InterfaceStyleWindow writes them, applyInterfaceStyle puts them into effect.
namespace interfacestyle {

// An optional toolbar button: its caption (also its key in section 工具条显示 and the name of its check
// box) and its index in the main toolbar, separators counted.
struct ToolbarKey
{
    QString caption;
    int index;
};
// The 19 keys in the order of the style window's check boxes.
const std::array<ToolbarKey, 19>& toolbarKeys();
// More shown buttons than this do not fit the toolbar.
inline constexpr int maximumShownToolbarButtons = 14;

// Window themes (杂项/XP风格) and the first menu scheme (杂项/菜单配色 runs 1 to 6).
enum VisualTheme { NoTheme = 0, BlueTheme = 1, GreenTheme = 2, SilverTheme = 3 };
inline constexpr int menuSchemeCount = 6;

// The controls the style reaches are the host's styleTargets() (StyleTargets, MainWindowHost.h).

// A stored colour (decimal 0x00BBGGRR, read with toNumber) as a colour; a text that is no number is black.
int colourNumber(const QString& text);

// The theme of every window of the program; an unknown code counts as none.
void applyVisualTheme(int theme);
// The look of the menu bar and of all its menus and submenus; an unknown scheme counts as the first.
void applyMenuScheme(QMenuBar* menuBar, int scheme);
// commandWithoutWindowProperty (MainWindowHost.h) marks a button that is disabled only for want of its window.

// Shows the toolbar buttons whose 工具条显示 key is exactly "是", hides the others, then hides each
// separator that follows another separator with no shown button between them.
void applyToolbarVisibility(QToolBar* toolBar);

} // namespace interfacestyle

// Reads the style settings and applies them to `targets`. The theme applies to the whole program.
void applyInterfaceStyle(const interfacestyle::StyleTargets& targets);
// The main window's applyInterfaceStyle (MainWindowHost.h) does the same on its own controls, at the end of
// its creation and after every save of the style window.
