#include "tests/members/MemberFixtures.h"
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/grid/GridSheet.h"
#include "common/ui/Application.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/logic/SettingsKeys.h"
#include "foundation/windows/InterfaceStyle.h"
#include "foundation/windows/LoginWindow.h"
#include "members/windows/CardPrintOptionsWindow.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

using namespace memberfixtures;

namespace {

QString withoutShortcut(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

int textWidth(const QWidget* widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The room a button's style leaves for its caption (and icon), against what they need.
std::pair<int, int> buttonRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    const int room = button->style()->subElementRect(contents, &option, button).width();
    int needed = textWidth(button, withoutShortcut(button->text()));
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    return { needed, room };
}

bool insideItemViewOrMenu(const QWidget* widget)
{
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QMenu*>(p))
            return true;
    }
    return false;
}

// The captions of `window` that its controls cannot show whole, as "window/control “text”: needs N, has M".
QStringList cutCaptions(QWidget* window)
{
    QStringList cut;
    const auto report = [&](const QWidget* control, const QString& text, int needed, int room) {
        if (needed > room + 1) {
            cut << QStringLiteral("%1/%2 “%3”: needs %4, has %5")
                       .arg(window->objectName(), control->objectName(), text)
                       .arg(needed)
                       .arg(room);
        }
    };
    if (window->isWindow()) {
        report(window, window->windowTitle(), ui::titleBarWidth(window->windowTitle(), window->windowFlags()),
            window->width());
    }
    // `window` may also be a panel inside its owner: a control is its own when no window lies between.
    const auto ownedBy = [window](const QWidget* control) {
        const QWidget* p = control;
        while (p && p != window && !p->isWindow())
            p = p->parentWidget();
        return p == window;
    };
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || !ownedBy(control) || insideItemViewOrMenu(control))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            if (button->text().isEmpty()
                || !(qobject_cast<QPushButton*>(button) || qobject_cast<QCheckBox*>(button)
                    || qobject_cast<QRadioButton*>(button)))
                continue;
            const auto [needed, room] = buttonRoom(button);
            report(button, button->text(), needed, room);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            report(label, label->text(), textWidth(label, label->text()), label->contentsRect().width());
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            if (!group->title().isEmpty())
                report(group, group->title(), textWidth(group, group->title()) + 12, group->width());
        }
    }
    return cut;
}

// Every window shown while it lives is checked once its layout has run.
class CaptionWatch : public QObject
{
public:
    CaptionWatch()
    {
        qApp->installEventFilter(this);
        // Dialogs that no loader watches (print previews, Qt's own dialogs) are closed as well.
        m_closer.setInterval(150);
        connect(&m_closer, &QTimer::timeout, this, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_closer.start();
    }
    ~CaptionWatch() override { qApp->removeEventFilter(this); }
    QStringList cut;
    QStringList checked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && !qobject_cast<QMenu*>(widget)
            && !qobject_cast<QMessageBox*>(widget) && !widget->objectName().isEmpty()) {
            QPointer<QWidget> shown(widget);
            QTimer::singleShot(0, this, [this, shown] {
                if (!shown || !shown->isVisible() || checked.contains(shown->objectName()))
                    return;
                checked << shown->objectName();
                cut << cutCaptions(shown);
            });
        }
        return false;
    }

private:
    QTimer m_closer;
};

class WindowCaptionsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        programState().currentOperatorName = QStringLiteral("管理员");
        ui::setUpChineseProgram(*QCoreApplication::instance(), QStringLiteral("鸿雁佳期名录簿册"));
        // The windows are only looked at: every box and dialog answers as if cancelled, and a dialog
        // closes by itself once it has been checked.
        ui::testing::setUnexpectedDialogHandler([](const QString&) {});
        ui::testing::setDialogWatchdog(200);
        addStoredMember(sampleMember(QStringLiteral("A1"), QStringLiteral("张三")));
    }
};

// The main window with its own controls, the main menu's windows, the card and its print options, the
// login and the splash, each shown once with the application font at `pointSize` in the interface style
// `theme` (XP风格 0 to 3); the captions they cut, and the windows checked.
std::pair<QStringList, QStringList> sweepWindows(int pointSize, int theme)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    EXPECT_TRUE(datastore::writeSetting(settingskeys::miscSection, settingskeys::visualThemeKey, QString::number(theme)));
    CaptionWatch watch;
    auto* main = newMainWindow();
    ui::loadIndependent(main);
    QApplication::setActiveWindow(main);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
    QCoreApplication::processEvents();
    main->refreshMemberList();
    main->setSelectedMemberRow(0);
    // Every optional toolbar button shown, as an operator may choose them.
    for (QAction* action : main->mainToolBar()->actions())
        action->setVisible(true);
    QCoreApplication::processEvents();
    watch.checked << main->objectName();
    watch.cut << cutCaptions(main);

    QList<QAction*> items;
    for (QAction* menu : main->menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions())
            items << (item->menu() ? item->menu()->actions() : QList<QAction*> { item });
    }
    for (QAction* item : std::as_const(items)) {
        if (item->isSeparator() || !item->isEnabled() || item->text() == QStringLiteral("退出系统"))
            continue;
        item->trigger();
        QCoreApplication::processEvents();
        // Independent windows close again before the next command.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != main && window->isVisible() && !qobject_cast<QMenu*>(window))
                window->close();
        }
    }
    // The combined-query panel lies inside the main window and stays open until closed.
    if (QWidget* panel = ui::findLoadedWindow(QStringLiteral("CombinedQueryPanel"))) {
        watch.checked << panel->objectName();
        watch.cut << cutCaptions(panel);
        panel->close();
    }
    const auto closeSoon = [](QWidget& dialog) { QTimer::singleShot(50, &dialog, [&dialog] { dialog.close(); }); };
    {
        MemberCardWindow card(main, main, {}, main);
        ui::testing::expectDialog(closeSoon);
        ui::loadDialog(card);
    }
    GridSheet sheet;
    CardPrintOptionsWindow options(sheet, QStringLiteral("A1"), main);
    ui::testing::expectDialog(closeSoon);
    ui::loadDialog(options);

    auto* login = newLoginWindow();
    EXPECT_TRUE(login->create(10));
    ui::loadIndependent(login);
    QCoreApplication::processEvents();
    interfacestyle::applyVisualTheme(0);
    return { watch.cut, watch.checked };
}

void expectEveryCaptionWhole(int pointSize, int theme)
{
    const auto [cut, checked] = sweepWindows(pointSize, theme);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    for (const char* window : { "MainWindow", "MemberEntryWindow", "MemberCardWindow", "CardPrintOptionsWindow",
             "CombinedQueryPanel", "CategoryListEditorWindow", "InterfaceStyleWindow", "SpreadsheetImportWindow",
             "StatisticsWindow", "BackupWindow", "AddressBookWindow", "SplashWindow", "LoginWindow" })
        EXPECT_TRUE(checked.contains(QString::fromUtf8(window))) << window;
}

// 无风格 and the blue, green and silver styles, each in the usual font and in the larger font desktops
// often use: the windows grow with it.
class EveryInterfaceStyle : public WindowCaptionsTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(EveryInterfaceStyle, EveryWindowShowsItsCaptionsWhole)
{
    expectEveryCaptionWhole(GetParam().second, GetParam().first);
}

std::string styleAndFontName(const ::testing::TestParamInfo<std::pair<int, int>>& info)
{
    const char* const names[] = { "Plain", "Blue", "Green", "Silver" };
    return std::string(names[info.param.first]) + std::to_string(info.param.second) + "pt";
}

INSTANTIATE_TEST_SUITE_P(StylesAndFonts, EveryInterfaceStyle,
    ::testing::Values(std::pair { 0, 9 }, std::pair { 0, 11 }, std::pair { 1, 9 }, std::pair { 1, 11 },
        std::pair { 2, 9 }, std::pair { 2, 11 }, std::pair { 3, 9 }, std::pair { 3, 11 }),
    styleAndFontName);

} // namespace
