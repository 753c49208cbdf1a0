#include "foundation/windows/InterfaceStyle.h"

#include "common/grid/GridTypes.h"
#include "common/text/TextRoutines.h"
#include "common/ui/ProgramStyle.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"
#include "foundation/logic/SettingsKeys.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QSet>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>

namespace interfacestyle {

namespace {

using namespace settingskeys;
const QString white = QStringLiteral("16777215");

// The look of the program before any theme was applied, so that "none" can go back to it.
struct UnthemedLook
{
    QString styleName;
    QPalette palette;
    QString styleSheet;
};
std::optional<UnthemedLook>& unthemedLook()
{
    static std::optional<UnthemedLook> look;
    return look;
}
int currentTheme = NoTheme;

// The colours of the three themes of the other desktop's window components: the beige or grey face of
// windows and buttons, the selection colour, the group captions and the button frames.
struct ThemeColours
{
    QColor window;
    QColor button;
    QColor highlight;
    QColor caption;
    QColor buttonFrame;
    QColor buttonTop;
    QColor buttonBottom;
    QColor hoverFrame;
};

ThemeColours themeColours(int theme)
{
    switch (theme) {
    case GreenTheme:
        return { QColor(0xEC, 0xE9, 0xD8), QColor(0xF2, 0xF1, 0xE4), QColor(0x93, 0xA0, 0x70), QColor(0x3D, 0x6A, 0x1E),
            QColor(0x55, 0x6B, 0x2F), QColor(0xFD, 0xFD, 0xF6), QColor(0xDE, 0xE3, 0xC6), QColor(0xE3, 0x91, 0x1F) };
    case SilverTheme:
        return { QColor(0xE0, 0xDF, 0xE3), QColor(0xEE, 0xEE, 0xF2), QColor(0xB2, 0xB4, 0xBF), QColor(0x35, 0x35, 0x46),
            QColor(0x76, 0x74, 0x88), QColor(0xFF, 0xFF, 0xFF), QColor(0xD6, 0xD6, 0xE0), QColor(0x9D, 0xA1, 0xC8) };
    default: // BlueTheme
        return { QColor(0xEC, 0xE9, 0xD8), QColor(0xF4, 0xF3, 0xEE), QColor(0x31, 0x6A, 0xC5), QColor(0x00, 0x46, 0xD5),
            QColor(0x00, 0x3C, 0x74), QColor(0xFF, 0xFF, 0xFF), QColor(0xE3, 0xE2, 0xDA), QColor(0xF8, 0xB3, 0x30) };
    }
}

QPalette themePalette(const ThemeColours& c)
{
    QPalette palette(c.button, c.window);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, c.window.lighter(104));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xAC, 0xA8, 0x99));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xAC, 0xA8, 0x99));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xAC, 0xA8, 0x99));
    return palette;
}

// Rounded push buttons with a light gradient and a coloured rim when the mouse is over them, and
// coloured group captions: what tells these themes apart from the plain look. The buttons keep the
// plain look's room for their captions: windows that place their buttons at fixed sizes show them whole.
QString themeStyleSheet(const ThemeColours& c)
{
    return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 3px; padding: 3px 4px; min-height: 16px;"
                          " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3); }"
                          "QPushButton:hover { border: 2px solid %4; padding: 2px 3px; }"
                          "QPushButton:pressed { background: %3; }"
                          "QPushButton:disabled { border-color: #c9c7ba; color: #aca899; }"
                          "QGroupBox { color: %5; }")
        .arg(c.buttonFrame.name(), c.buttonTop.name(), c.buttonBottom.name(), c.hoverFrame.name(), c.caption.name());
}

// The six menu schemes: menu bar, menu face, the selected item's fill and rim, and text colours.
struct MenuColours
{
    const char* bar;
    const char* face;
    const char* iconColumn;
    const char* selected;
    const char* selectedRim;
    const char* text;
    const char* frame;
};

const MenuColours& menuColours(int scheme)
{
    static const MenuColours schemes[menuSchemeCount] = {
        // 蓝色
        { "#dde8f8", "#fcfdff", "#c4d8f4", "#c1d2ee", "#316ac5", "#000000", "#6f8fc4" },
        // 灰色
        { "#ece9e4", "#f9f8f7", "#dbd8d1", "#b6bdd2", "#0a246a", "#000000", "#868686" },
        // 雅绿
        { "#e3eed3", "#f8fbf2", "#cfe2b6", "#cde2b0", "#5e8a2e", "#1e3308", "#7f9d5c" },
        // 粉红
        { "#fbe3ec", "#fff7fa", "#f8c8da", "#ffc8dc", "#d04a7c", "#4a1028", "#d98aa8" },
        // 青春
        { "#d6f1fb", "#f5fcff", "#9fdcf2", "#ffe38a", "#f29a00", "#003c5a", "#4fb3d9" },
        // 古朴
        { "#e7dcc2", "#f7f1e3", "#dccba3", "#d8c39a", "#7a5a2b", "#3b2a14", "#8c7450" },
    };
    return schemes[(scheme >= 1 && scheme <= menuSchemeCount) ? scheme - 1 : 0];
}

QString menuBarStyleSheet(const MenuColours& c)
{
    return QStringLiteral("QMenuBar { background: %1; color: %2; }"
                          "QMenuBar::item { background: transparent; padding: 3px 8px; }"
                          "QMenuBar::item:selected, QMenuBar::item:pressed { background: %3; border: 1px solid %4; }")
        .arg(c.bar, c.text, c.selected, c.selectedRim);
}

QString menuStyleSheet(const MenuColours& c)
{
    return QStringLiteral("QMenu { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:0.12 %1,"
                          " stop:0.1201 %2, stop:1 %2); color: %3; border: 1px solid %4; }"
                          "QMenu::item { padding: 4px 24px 4px 30px; border: 1px solid transparent; }"
                          "QMenu::item:selected { background: %5; border: 1px solid %6; color: %3; }"
                          "QMenu::item:disabled { color: #9a9a9a; }"
                          "QMenu::separator { height: 1px; background: %4; margin: 3px 4px 3px 30px; }")
        .arg(c.iconColumn, c.face, c.text, c.frame, c.selected, c.selectedRim);
}

void styleMenu(QMenu* menu, const QString& sheet)
{
    menu->setStyleSheet(sheet);
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (QMenu* submenu = action->menu())
            styleMenu(submenu, sheet);
    }
}

// Text and background of a tree or list; the text background (alternate rows, the viewport) follows.
void setViewColours(QWidget* view, const QColor& text, const QColor& background)
{
    QPalette palette = view->palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::AlternateBase, background);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, background);
    // The selected item looks the same with or without the focus, its text dark on a light highlight.
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = highlight.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
    }
    view->setPalette(palette);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
        area->viewport()->setPalette(palette);
}

void setPanelBackground(QWidget* widget, const QColor& background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QColor settingColour(const QString& key, const QString& defaultValue)
{
    return grid::colourFromBgr(colourNumber(datastore::readSetting(colourSection, key, defaultValue)));
}

int settingNumber(const QString& key, const QString& defaultValue)
{
    const double n = text::toNumber(datastore::readSetting(miscSection, key, defaultValue));
    return std::isfinite(n) && std::fabs(n) < 1e9 ? int(n) : 0;
}

} // namespace

const std::array<ToolbarKey, 19>& toolbarKeys()
{
    static const std::array<ToolbarKey, 19> keys { {
        { QStringLiteral("添加"), 1 },
        { QStringLiteral("修改"), 2 },
        { QStringLiteral("删除"), 3 },
        { QStringLiteral("查询"), 5 },
        { QStringLiteral("排序"), 6 },
        { QStringLiteral("统计"), 7 },
        { QStringLiteral("导出"), 8 },
        { QStringLiteral("备份"), 9 },
        { QStringLiteral("档案卡"), 11 },
        { QStringLiteral("显示项"), 13 },
        { QStringLiteral("打印"), 14 },
        { QStringLiteral("报表"), 16 },
        { QStringLiteral("计算器"), 17 },
        { QStringLiteral("通讯录"), 18 },
        { QStringLiteral("日记本"), 19 },
        { QStringLiteral("万年历"), 20 },
        { QStringLiteral("区号"), 21 },
        { QStringLiteral("照相机"), 22 },
        { QStringLiteral("退出"), 24 },
    } };
    return keys;
}

int colourNumber(const QString& text)
{
    const double n = text::toNumber(text);
    if (!std::isfinite(n) || std::fabs(n) > 4294967295.0)
        return 0;
    return int(qint64(n) & 0xFFFFFF);
}

void applyVisualTheme(int theme)
{
    if (theme < NoTheme || theme > SilverTheme)
        theme = NoTheme;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || theme == currentTheme)
        return;
    std::optional<UnthemedLook>& unthemed = unthemedLook();
    if (!unthemed)
        unthemed = UnthemedLook { ui::programStyleName(), QApplication::palette(), app->styleSheet() };
    if (theme == NoTheme) {
        app->setStyleSheet(unthemed->styleSheet);
        ui::setProgramStyle(unthemed->styleName);
        QApplication::setPalette(unthemed->palette);
    } else {
        const ThemeColours colours = themeColours(theme);
        // Fusion draws its controls from the palette, so the theme's colours reach every control.
        ui::setProgramStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(themePalette(colours));
        app->setStyleSheet(themeStyleSheet(colours));
    }
    currentTheme = theme;
}

void applyMenuScheme(QMenuBar* menuBar, int scheme)
{
    if (!menuBar)
        return;
    const MenuColours& colours = menuColours(scheme);
    menuBar->setStyleSheet(menuBarStyleSheet(colours));
    const QString sheet = menuStyleSheet(colours);
    const QList<QAction*> actions = menuBar->actions();
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu())
            styleMenu(menu, sheet);
    }
}

void applyToolbarVisibility(QToolBar* toolBar)
{
    if (!toolBar)
        return;
    const QList<QAction*> entries = toolBar->actions();
    // Only a button whose one state is hidden counts as hidden: a hidden button that is also disabled
    // (by the operator's permission code) still keeps its separators. A hidden action always reports
    // itself disabled, so its own enabled state is read while it is shown for a moment.
    QSet<const QAction*> onlyHidden;
    for (const ToolbarKey& key : toolbarKeys()) {
        QAction* button = entries.value(key.index);
        if (!button)
            continue;
        button->setVisible(true);
        const bool disabled = !button->isEnabled() && !button->property(commandWithoutWindowProperty).toBool();
        const bool shown = datastore::settingIsYes(toolbarSection, key.caption, QStringLiteral("否"));
        button->setVisible(shown);
        if (!shown && !disabled && !button->isChecked())
            onlyHidden.insert(button);
    }
    // Separators are only ever hidden here: one hidden now stays hidden when buttons show again later.
    // The closing separator after 退出 is never looked at.
    bool separatorPassed = false;
    const int lastVisited = std::min<int>(24, int(entries.size()) - 1);
    for (int i = 0; i <= lastVisited; ++i) {
        QAction* entry = entries.at(i);
        if (entry->isSeparator()) {
            if (separatorPassed)
                entry->setVisible(false);
            separatorPassed = true;
        } else if (!onlyHidden.contains(entry)) {
            separatorPassed = false;
        }
    }
}

} // namespace interfacestyle

void applyInterfaceStyle(const interfacestyle::StyleTargets& targets)
{
    using namespace interfacestyle;
    applyVisualTheme(settingNumber(visualThemeKey, QStringLiteral("0")));
    applyMenuScheme(targets.menuBar, settingNumber(menuSchemeKey, QStringLiteral("1")));
    if (targets.categoryTree)
        setViewColours(targets.categoryTree, settingColour(QStringLiteral("树型框文本"), QStringLiteral("0")),
            settingColour(QStringLiteral("树型框背景"), white));
    if (targets.memberList)
        setViewColours(targets.memberList, settingColour(QStringLiteral("列表框文本"), QStringLiteral("0")),
            settingColour(QStringLiteral("列表框背景"), white));
    const QColor panel = settingColour(QStringLiteral("超级查询背景"), white);
    if (targets.keywordPanel)
        setPanelBackground(targets.keywordPanel, panel);
    if (targets.keywordLabel)
        setPanelBackground(targets.keywordLabel, panel);
    applyToolbarVisibility(targets.toolBar);
}
