/*
 * Tests the other-settings window, the interface-style window, applyInterfaceStyle on the main
 * window's controls, the main window's own use of the style, the birthday reminder grid and the
 * masking of password boxes. Settings live in the ini sections 杂项, 主窗口颜色 and 工具条显示 through
 * datastore::readSetting and writeSetting, while the diary password lives in the first record of
 * the basic settings table. Tests store values first, open a window, drive it with real mouse
 * clicks, then read back what was stored and what the widgets show. Fixtures that apply a visual
 * theme reset it to NoTheme in TearDown, since a theme changes the application palette that later
 * tests would otherwise inherit.
 */
#include "app/CommandWiring.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTypes.h"
#include "common/grid/GridWidget.h"
#include "common/records/RecordTable.h"
#include "common/settings/IniFile.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/windows/BirthdayReminderWindow.h"
#include "foundation/windows/ChangePasswordWindow.h"
#include "foundation/windows/ColourPicker.h"
#include "foundation/windows/InitialiseWindow.h"
#include "foundation/windows/InterfaceStyle.h"
#include "foundation/windows/InterfaceStyleWindow.h"
#include "foundation/windows/LoginWindow.h"
#include "foundation/windows/OtherSettingsWindow.h"
#include "members/windows/MainWindow.h"
#include "tests/support/TestSupport.h"
#include "tools/windows/DiaryPasswordWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

// Section holding the plain switches, the birthday days, the picture path and the theme and menu
// scheme codes.
const QString misc = QStringLiteral("杂项");
// Section holding the five main-window colours as decimal numbers.
const QString colours = QStringLiteral("主窗口颜色");
// Section with one key per toolbar button caption, holding 是 or 否.
const QString toolbarSection = QStringLiteral("工具条显示");
// A default no reader uses: tells a missing key from a stored one.
const QString missing = QStringLiteral("<missing>");

QString setting(const QString& section, const QString& key)
{
    // Returns missing when the key is absent, so tests can tell "never written" from any stored
    // text.
    return datastore::readSetting(section, key, missing);
}

// ASSERT_TRUE in this helper stops only the helper; the calling test goes on with the value
// unwritten.
void store(const QString& section, const QString& key, const QString& value)
{
    ASSERT_TRUE(datastore::writeSetting(section, key, value));
}

// Same lookup as by name, but taking a QString for the Chinese control names; a missing control
// records a failure and yields nullptr.
template <typename T> T* child(QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
    return found;
}

// A real mouse event, so the button toggles and emits its signals as it would for a user, unlike
// setChecked.
void click(QWidget& window, const QString& buttonName)
{
    // ASSERT_NE returns from the helper before a null button is clicked.
    QAbstractButton* button = child<QAbstractButton>(window, buttonName);
    ASSERT_NE(button, nullptr);
    // Near the left edge: on the indicator of a check box or radio button, inside a push button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Reads the diary password switch as text from the first record of the basic settings table.
QString diaryPassword()
{
    RecordTable table;
    EXPECT_TRUE(table.open(datastore::dataPath(datastore::basicSettingsTable)));
    EXPECT_TRUE(table.firstRecord());
    // Read as text; the installed table holds 假 and the window writes 真 or 假.
    return table.readField(datastore::diaryPasswordField).text();
}

void setDiaryPassword(const QString& value)
{
    RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::basicSettingsTable)));
    ASSERT_TRUE(table.firstRecord());
    ASSERT_TRUE(table.writeField(datastore::diaryPasswordField, Value(value)));
}

// Texts of the recorded boxes in the order they were shown.
QStringList captionsOf(const QList<ui::testing::ShownMessage>& messages)
{
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    return texts;
}

// ---- 其它设置 -------------------------------------------------------------------------------------

class OtherSettings : public WindowTest
{
protected:
    // Shown at once so that isVisible and result() tell whether confirm or exit closed it.
    std::unique_ptr<OtherSettingsWindow> open()
    {
        auto window = std::make_unique<OtherSettingsWindow>();
        window->show();
        return window;
    }
    // Looks the check box up by object name and reads its state.
    bool checked(QWidget& w, const char* name) { return child<QCheckBox>(w, QString::fromUtf8(name))->isChecked(); }
    // The days label and field are shown and hidden together; a test fails if they ever differ.
    bool daysShown(QWidget& w)
    {
        const bool label = child<QLabel>(w, QStringLiteral("标签2"))->isVisible();
        const bool edit = child<QLineEdit>(w, QStringLiteral("编辑框1"))->isVisible();
        EXPECT_EQ(label, edit) << "the days label and field out of step";
        return edit;
    }
};

// Without the ini file every switch takes its default, and the diary switch follows the installed
// table.
TEST_F(OtherSettings, DefaultsWithoutSettingsFile)
{
    // The fixture's data directory holds no ini file at first.
    ASSERT_FALSE(QFile::exists(datastore::iniPath()));
    auto w = open();
    EXPECT_FALSE(checked(*w, "选择框3")); // the installed 基本设置 holds "假"
    EXPECT_TRUE(checked(*w, "选择框1"));
    EXPECT_TRUE(checked(*w, "选择框2"));
    EXPECT_TRUE(checked(*w, "选择框4"));
    EXPECT_FALSE(checked(*w, "选择框6"));
    // The reminder is off by default, so its days stay hidden.
    EXPECT_FALSE(daysShown(*w));
    // The default picture path is 背景.jpg in the data directory.
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("编辑框2"))->text(), datastore::dataPath(QStringLiteral("背景.jpg")));
    // Opening writes nothing.
    EXPECT_FALSE(QFile::exists(datastore::iniPath()));
}

// Which key drives which box, from the writes in ConfirmWritesEverySetting: 退出提示 drives 选择框1, 备份提示
// 选择框2, 备注字段选择 选择框4, 生日提醒 选择框6.
TEST_F(OtherSettings, OpeningShowsStoredSettings)
{
    setDiaryPassword(QStringLiteral("真"));
    store(misc, QStringLiteral("退出提示"), QStringLiteral("否"));
    // Only an exact 是 checks a box; "是 " leaves 选择框2 unchecked.
    store(misc, QStringLiteral("备份提示"), QStringLiteral("是 ")); // not exactly 是
    store(QStringLiteral("打印选择"), QStringLiteral("备注字段选择"), QStringLiteral("否"));
    store(misc, QStringLiteral("生日提醒"), QStringLiteral("是"));
    // The days are shown as stored, even when the text is no number.
    store(misc, QStringLiteral("生日提醒提前天数"), QStringLiteral("十二"));
    store(misc, QStringLiteral("启动背景"), QStringLiteral("/图片/春 [1].gif"));
    auto w = open();
    EXPECT_TRUE(checked(*w, "选择框3"));
    EXPECT_FALSE(checked(*w, "选择框1"));
    EXPECT_FALSE(checked(*w, "选择框2"));
    EXPECT_FALSE(checked(*w, "选择框4"));
    EXPECT_TRUE(checked(*w, "选择框6"));
    EXPECT_TRUE(daysShown(*w));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("编辑框1"))->text(), QStringLiteral("十二"));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("编辑框2"))->text(), QStringLiteral("/图片/春 [1].gif"));
}

// With the reminder on and no days stored, the field shows 5.
TEST_F(OtherSettings, ReminderOnWithoutStoredDaysShowsFive)
{
    store(misc, QStringLiteral("生日提醒"), QStringLiteral("是"));
    auto w = open();
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("编辑框1"))->text(), QStringLiteral("5"));
}

// Each click toggles a default: 选择框3 off to on, 选择框1 and 选择框4 on to off, 选择框6 off to on; 选择框2
// stays checked and is written as 是.
TEST_F(OtherSettings, ConfirmWritesEverySetting)
{
    auto w = open();
    click(*w, QStringLiteral("选择框3"));
    click(*w, QStringLiteral("选择框1"));
    click(*w, QStringLiteral("选择框4"));
    click(*w, QStringLiteral("选择框6"));
    auto* days = child<QLineEdit>(*w, QStringLiteral("编辑框1"));
    days->clear();
    // Typed key by key after clear(), the way a user fills the field.
    QTest::keyClicks(days, QStringLiteral("x7"));
    child<QLineEdit>(*w, QStringLiteral("编辑框2"))->setText(QStringLiteral("/照片/新背景.bmp"));
    click(*w, QStringLiteral("超级按钮1"));

    // Confirming closes the window as accepted and raises no box.
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    // The diary switch goes to the table as 真, not to the ini file.
    EXPECT_EQ(diaryPassword(), QStringLiteral("真"));
    EXPECT_EQ(setting(misc, QStringLiteral("退出提示")), QStringLiteral("否"));
    EXPECT_EQ(setting(misc, QStringLiteral("备份提示")), QStringLiteral("是"));
    EXPECT_EQ(setting(QStringLiteral("打印选择"), QStringLiteral("备注字段选择")), QStringLiteral("否"));
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒")), QStringLiteral("是"));
    // Stored as typed: no check that it is a number.
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒提前天数")), QStringLiteral("x7"));
    EXPECT_EQ(setting(misc, QStringLiteral("启动背景")), QStringLiteral("/照片/新背景.bmp"));
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

// Unchecking the diary box writes 假 over a stored 真.
TEST_F(OtherSettings, DiaryPasswordSwitchedOffStoresFalse)
{
    setDiaryPassword(QStringLiteral("真"));
    auto w = open();
    click(*w, QStringLiteral("选择框3"));
    click(*w, QStringLiteral("超级按钮1"));
    EXPECT_EQ(diaryPassword(), QStringLiteral("假"));
}

// Three runs: defaults written, the reminder switched off over stored days, then switched on
// again.
TEST_F(OtherSettings, DaysAreWrittenOnlyWhileReminderIsOn)
{
    {
        auto w = open();
        // Confirming the defaults writes 生日提醒 as 否 and writes no days key at all.
        click(*w, QStringLiteral("超级按钮1"));
    }
    // The reminder switch is always written, on or off.
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒")), QStringLiteral("否"));
    // missing shows the days key was never written.
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒提前天数")), missing);

    // Stored as if a previous confirm had turned the reminder on with 9 days.
    store(misc, QStringLiteral("生日提醒"), QStringLiteral("是"));
    store(misc, QStringLiteral("生日提醒提前天数"), QStringLiteral("9"));
    {
        // Switching off keeps the days even when the field was changed before.
        auto w = open();
        child<QLineEdit>(*w, QStringLiteral("编辑框1"))->setText(QStringLiteral("30"));
        click(*w, QStringLiteral("选择框6"));
        click(*w, QStringLiteral("超级按钮1"));
    }
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒")), QStringLiteral("否"));
    // 9 survives, though the field held 30 when the reminder was turned off.
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒提前天数")), QStringLiteral("9"));

    // Opened a third time, with the reminder off and the days key at 9.
    auto w = open();
    EXPECT_FALSE(daysShown(*w));
    click(*w, QStringLiteral("选择框6"));
    EXPECT_TRUE(daysShown(*w));
    // Switched on again, the field shows the kept days, and confirming keeps them.
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("编辑框1"))->text(), QStringLiteral("9"));
    click(*w, QStringLiteral("超级按钮1"));
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒")), QStringLiteral("是"));
    EXPECT_EQ(setting(misc, QStringLiteral("生日提醒提前天数")), QStringLiteral("9"));
}

// Seven clicks alternate the box; after each odd click it is checked and the days are shown, after
// each even one both are off.
TEST_F(OtherSettings, DaysFieldFollowsTheCheckBox)
{
    auto w = open();
    // i runs 1 to 7, so the last click leaves the box checked.
    for (int i = 1; i <= 7; ++i) {
        click(*w, QStringLiteral("选择框6"));
        EXPECT_EQ(daysShown(*w), i % 2 == 1) << "after click " << i;
        EXPECT_EQ(checked(*w, "选择框6"), i % 2 == 1);
    }
}

// The browse button 按钮1 opens a file dialog whose answer replaces the picture path; a cancelled
// dialog leaves the path as it was.
TEST_F(OtherSettings, PictureChosenInFileDialog)
{
    auto w = open();
    auto* path = child<QLineEdit>(*w, QStringLiteral("编辑框2"));
    // std::nullopt answers the next file dialog as cancelled.
    ui::testing::setNextFileName(std::nullopt);
    click(*w, QStringLiteral("按钮1"));
    EXPECT_EQ(path->text(), datastore::dataPath(QStringLiteral("背景.jpg")));

    ui::testing::setNextFileName(QStringLiteral("/home/甲/花.jpg"));
    click(*w, QStringLiteral("按钮1"));
    EXPECT_EQ(path->text(), QStringLiteral("/home/甲/花.jpg"));

    // Both dialogs are recorded, the cancelled one included.
    const auto dialogs = ui::testing::shownFileDialogs();
    ASSERT_EQ(dialogs.size(), 2);
    // An open dialog, not a save dialog, with the filter text checked as given.
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("图片(*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp"));
}

// The exit button 超级按钮2 closes the window as rejected and writes nothing, whatever was clicked.
TEST_F(OtherSettings, ExitSavesNothing)
{
    auto w = open();
    click(*w, QStringLiteral("选择框3"));
    click(*w, QStringLiteral("选择框1"));
    click(*w, QStringLiteral("超级按钮2"));
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_FALSE(w->isVisible());
    // No ini file is created on exit.
    EXPECT_FALSE(QFile::exists(datastore::iniPath()));
    // The diary switch keeps the installed 假 though its box was clicked.
    EXPECT_EQ(diaryPassword(), QStringLiteral("假"));
}

// A failed write of the ini file raises an error box and leaves the window open for another try.
TEST_F(OtherSettings, UnwritableSettingsFileIsReportedAndWindowStays)
{
    // A folder where kqzt.ini should be: the file cannot be written.
    ASSERT_TRUE(QDir().mkdir(datastore::iniPath()));
    auto w = open();
    // Queues the answer for the error box the confirm raises.
    ui::testing::setNextMessageAnswer(0);
    click(*w, QStringLiteral("超级按钮1"));
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages()[0].flags, 16);
    EXPECT_TRUE(w->isVisible());
}

// A diary password field holding none of the expected texts raises an error box on opening and
// asks the program to end with code 1.
TEST_F(OtherSettings, DamagedDiaryPasswordIsReported)
{
    const QString path = datastore::dataPath(datastore::basicSettingsTable);
    // The installed table is replaced by one with only two byte fields, holding an empty unit name
    // and "x" as the diary password.
    ASSERT_TRUE(RecordTable::removeTableFiles(path));
    ASSERT_TRUE(RecordTable::createTable(path,
        { { datastore::unitNameField, FieldType::Bytes, 0 }, { datastore::diaryPasswordField, FieldType::Bytes, 0 } }));
    {
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        // Scoped so the table is closed before the window reads it.
        ASSERT_TRUE(table.addRecord({ Value(QByteArray()), Value(QByteArray("x")) }));
    }
    // Queued before open() because the box comes while the window is being opened.
    ui::testing::setNextMessageAnswer(0);
    auto w = open();
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages()[0].flags, 16);
    // The requested exit code is 1.
    EXPECT_EQ(ui::testing::programEndRequested(), 1);
}

// ---- 界面风格设置 -----------------------------------------------------------------------------------

class StyleWindow : public WindowTest
{
protected:
    void TearDown() override
    {
        // Resets the application palette the tests may have themed, before the base fixture tears
        // down.
        interfacestyle::applyVisualTheme(interfacestyle::NoTheme);
        WindowTest::TearDown();
    }
    std::unique_ptr<InterfaceStyleWindow> open()
    {
        // Parent nullptr: saving then has no main window to restyle.
        auto window = std::make_unique<InterfaceStyleWindow>(nullptr);
        window->show();
        return window;
    }
    // Both radio groups are searched together and the names sorted, so the result does not depend
    // on the order in which findChildren returns them.
    QStringList checkedRadios(QWidget& w)
    {
        QStringList names;
        for (QRadioButton* r : w.findChildren<QRadioButton*>())
            if (r->isChecked())
                names << r->objectName();
        names.sort();
        return names;
    }
    // Pickers 1 to 5 map, in this order, to 树型框文本, 树型框背景, 列表框文本, 列表框背景 and 超级查询背景, as the stored
    // values in the tests below show.
    QList<int> pickerColours(QWidget& w)
    {
        QList<int> result;
        // colour() is the plain integer that is also written to the ini file.
        for (int i = 1; i <= 5; ++i)
            result << child<ColourPicker>(w, QStringLiteral("颜色选择器%1").arg(i))->colour();
        return result;
    }
    // One check box per toolbarKeys entry, named by the button's caption, in the table's order.
    QList<QCheckBox*> toolbarBoxes(QWidget& w)
    {
        QList<QCheckBox*> boxes;
        // The same table gives the ini keys, so box, key and toolbar button share one caption.
        for (const auto& key : interfacestyle::toolbarKeys())
            boxes << child<QCheckBox>(w, key.caption);
        return boxes;
    }
    // Queues the one answer for the box that a save raises, then clicks the save button 按钮1.
    void saveExpectingMessage(InterfaceStyleWindow& w)
    {
        ui::testing::setNextMessageAnswer(0);
        click(w, QStringLiteral("按钮1"));
    }
};

// With no ini file, 无风格 and 蓝色 are checked, and saving them unchanged writes 0 and 1: 无风格 is theme
// code 0, 蓝色 menu scheme 1.
TEST_F(StyleWindow, DefaultsWithoutSettingsFileAndSavingThemUnchanged)
{
    auto w = open();
    // One radio per group: a theme and a menu scheme.
    EXPECT_EQ(checkedRadios(*w), (QStringList { QStringLiteral("无风格"), QStringLiteral("蓝色") }));
    // The colours the main window shows without the file: black text on white.
    EXPECT_EQ(pickerColours(*w), (QList<int> { 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF }));
    for (QCheckBox* box : toolbarBoxes(*w))
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();

    // The done box uses flags 0 and no title, unlike the information boxes of the operator
    // windows.
    saveExpectingMessage(*w);
    EXPECT_EQ(captionsOf(ui::testing::shownMessages()), QStringList { QStringLiteral("保存完毕！") });
    EXPECT_EQ(ui::testing::shownMessages()[0].flags, 0);
    EXPECT_EQ(ui::testing::shownMessages()[0].title, QString());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Codes are written as decimal text.
    EXPECT_EQ(setting(misc, QStringLiteral("XP风格")), QStringLiteral("0"));
    // Menu scheme 1 is what 蓝色 saves.
    EXPECT_EQ(setting(misc, QStringLiteral("菜单配色")), QStringLiteral("1"));
    for (const char* key : { "树型框文本", "列表框文本" })
        EXPECT_EQ(setting(colours, QString::fromUtf8(key)), QStringLiteral("0")) << key;
    // Saving unchanged keeps the backgrounds white.
    for (const char* key : { "树型框背景", "列表框背景", "超级查询背景" })
        EXPECT_EQ(setting(colours, QString::fromUtf8(key)), QStringLiteral("16777215")) << key;
    for (const auto& key : interfacestyle::toolbarKeys())
        EXPECT_EQ(setting(toolbarSection, key.caption), QStringLiteral("否"));
}

// The codes each radio stands for, from these cases and the saves below: themes 0 无风格, 1 蓝色风格, 2
// 绿色风格, 3 银色风格; schemes 1 蓝色, 2 灰色, 3 雅绿, 4 粉红, 5 青春, 6 古朴.
TEST_F(StyleWindow, OpeningShowsStoredStyle)
{
    struct Case
    {
        const char* theme;
        const char* scheme;
        QStringList radios;
    };
    // " 1" and "1 " match nothing, so codes are compared as exact text, not as numbers.
    const Case cases[] = {
        { "1", "2", { QStringLiteral("灰色"), QStringLiteral("蓝色风格") } },
        { "2", "5", { QStringLiteral("绿色风格"), QStringLiteral("青春") } },
        { "3", "6", { QStringLiteral("古朴"), QStringLiteral("银色风格") } },
        { "0", "4", { QStringLiteral("无风格"), QStringLiteral("粉红") } },
        { "0", "3", { QStringLiteral("无风格"), QStringLiteral("雅绿") } },
        // Unknown codes leave their group with nothing checked.
        { "7", "0", {} },
        { " 1", "1 ", {} },
    };
    // Each case stores both codes over the last case's and opens a new window to read them.
    for (const Case& c : cases) {
        store(misc, QStringLiteral("XP风格"), QString::fromUtf8(c.theme));
        store(misc, QStringLiteral("菜单配色"), QString::fromUtf8(c.scheme));
        // Each window is destroyed at the end of its loop turn.
        auto w = open();
        QStringList expected = c.radios;
        expected.sort();
        EXPECT_EQ(checkedRadios(*w), expected) << c.theme << "/" << c.scheme;
    }
}

// A colour text is read as a decimal number, a text that is no number gives 0, and a missing key
// gives white; a toolbar box is checked only by an exact 是.
TEST_F(StyleWindow, OpeningShowsStoredColoursAndToolbarButtons)
{
    store(colours, QStringLiteral("树型框文本"), QStringLiteral("255"));
    store(colours, QStringLiteral("树型框背景"), QStringLiteral("16777215"));
    store(colours, QStringLiteral("列表框文本"), QStringLiteral("65280"));
    // "蓝" is no number, so picker 4 shows 0.
    store(colours, QStringLiteral("列表框背景"), QStringLiteral("蓝")); // no number: black
    // 超级查询背景 missing: white, as the main window shows it
    store(toolbarSection, QStringLiteral("添加"), QStringLiteral("是"));
    store(toolbarSection, QStringLiteral("退出"), QStringLiteral("是"));
    store(toolbarSection, QStringLiteral("打印"), QStringLiteral("是 "));
    store(toolbarSection, QStringLiteral("报表"), QStringLiteral("否"));
    auto w = open();
    // 65280 is 0xFF00.
    EXPECT_EQ(pickerColours(*w), (QList<int> { 255, 0xFFFFFF, 0xFF00, 0, 0xFFFFFF }));
    QStringList shown;
    for (QCheckBox* box : toolbarBoxes(*w))
        if (box->isChecked())
            shown << box->objectName();
    // "是 " leaves 打印 unchecked, and 否 leaves 报表 unchecked.
    EXPECT_EQ(shown, (QStringList { QStringLiteral("添加"), QStringLiteral("退出") }));
}

// Saving writes the radios' codes, every picker colour and every toolbar box; the theme is applied
// to the application at once.
TEST_F(StyleWindow, SavingStoresChoices)
{
    auto w = open();
    click(*w, QStringLiteral("银色风格"));
    click(*w, QStringLiteral("粉红"));
    // Colours come from the colour dialog; a cancelled dialog keeps the colour.
    ui::testing::setNextColour(QColor(0x12, 0x34, 0x56));
    // Picker 2 is 树型框背景.
    click(*w, QStringLiteral("颜色选择器2"));
    // Picker 4 is 列表框背景; a cancelled dialog leaves it white.
    ui::testing::setNextColour(std::nullopt);
    click(*w, QStringLiteral("颜色选择器4"));
    click(*w, QStringLiteral("档案卡"));
    click(*w, QStringLiteral("照相机"));
    saveExpectingMessage(*w);

    EXPECT_EQ(setting(misc, QStringLiteral("XP风格")), QStringLiteral("3"));
    EXPECT_EQ(setting(misc, QStringLiteral("菜单配色")), QStringLiteral("4"));
    // The stored number holds red in the lowest byte: QColor(0x12, 0x34, 0x56) gives 0x12 +
    // 0x34·256 + 0x56·65536 = 0x563412, which is 5649426.
    EXPECT_EQ(setting(colours, QStringLiteral("树型框背景")), QString::number(0x563412));
    // The cancelled picker keeps white, written as 16777215.
    EXPECT_EQ(setting(colours, QStringLiteral("列表框背景")), QStringLiteral("16777215"));
    for (const auto& key : interfacestyle::toolbarKeys()) {
        const bool on = key.caption == QStringLiteral("档案卡") || key.caption == QStringLiteral("照相机");
        EXPECT_EQ(setting(toolbarSection, key.caption), on ? QStringLiteral("是") : QStringLiteral("否"));
    }
    // The theme took effect at once.
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor());
}

// When a stored code matches no radio and no radio is clicked, saving writes the stored text back
// unchanged.
TEST_F(StyleWindow, UnknownCodesKeepTheirStoredValue)
{
    store(misc, QStringLiteral("XP风格"), QStringLiteral("9"));
    store(misc, QStringLiteral("菜单配色"), QStringLiteral("七"));
    auto w = open();
    saveExpectingMessage(*w);
    // 9 is no theme code, yet it is kept rather than replaced by 0.
    EXPECT_EQ(setting(misc, QStringLiteral("XP风格")), QStringLiteral("9"));
    EXPECT_EQ(setting(misc, QStringLiteral("菜单配色")), QStringLiteral("七"));
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

// Fourteen shown buttons are the most a save accepts; the remaining five of the toolbar's 19
// buttons are written as 否.
TEST_F(StyleWindow, FourteenButtonsSave)
{
    auto w = open();
    const auto boxes = toolbarBoxes(*w);
    // setChecked is enough here; no click signal is needed for the save to read the boxes.
    for (int i = 0; i < 14; ++i)
        boxes[i]->setChecked(true);
    saveExpectingMessage(*w);
    EXPECT_EQ(captionsOf(ui::testing::shownMessages()), QStringList { QStringLiteral("保存完毕！") });
    // Indexes 0 to 18 cover every button of the toolbar.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(
            setting(toolbarSection, boxes[i]->objectName()), i < 14 ? QStringLiteral("是") : QStringLiteral("否"));
}

// With fifteen boxes checked the save writes the boxes in order, stops at the fifteenth checked
// one with a box, and returns false without applying the style.
TEST_F(StyleWindow, FifteenButtonsStopAtTheFifteenth)
{
    // Stored before: the last boxes hold values the failed save must leave alone.
    store(toolbarSection, QStringLiteral("照相机"), QStringLiteral("是"));
    store(toolbarSection, QStringLiteral("退出"), QStringLiteral("旧"));
    // The stored 照相机 and 退出 are read into boxes 17 and 18; the loop below sets every box again.
    auto w = open();
    click(*w, QStringLiteral("蓝色风格"));
    // Boxes 0 to 18 run 添加, 修改, 删除, 查询, 排序, 统计, 导出, 备份, 档案卡, 显示项, 打印, 报表, 计算器, 通讯录, 日记本, 万年历, 区号,
    // 照相机, 退出.
    const auto boxes = toolbarBoxes(*w);
    // Checked: 1-10, 12, 14-17 (the fifteenth checked box is index 16); 11, 13 unchecked between.
    for (int i = 0; i < 19; ++i)
        boxes[i]->setChecked(i < 10 || i == 11 || (i >= 13 && i <= 16));
    // Index 17 is already unchecked by the loop; this line only makes the case plain.
    boxes[17]->setChecked(false); // 照相机 unchecked now, but not reached
    // Read before the save, to show below that a failed save applies no theme.
    const QColor paletteBefore = QApplication::palette().color(QPalette::Highlight);

    ui::testing::setNextMessageAnswer(0);
    // save() is called directly so its false result can be checked.
    EXPECT_FALSE(w->save());
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages()[0].text, QStringLiteral("工具条按钮的显示个数最多不能超过14个！"));
    EXPECT_EQ(ui::testing::shownMessages()[0].flags, 0);
    EXPECT_EQ(ui::testing::shownMessages()[0].title, QString());
    EXPECT_TRUE(w->isVisible());

    // The theme and colours of the first steps are stored.
    EXPECT_EQ(setting(misc, QStringLiteral("XP风格")), QStringLiteral("1"));
    // The colours are written before the toolbar boxes, so they are stored even though the save
    // fails.
    EXPECT_EQ(setting(colours, QStringLiteral("超级查询背景")), QStringLiteral("16777215"));
    // Indexes 0 to 15 are written whether checked or not, up to the box before the fifteenth
    // checked one.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(setting(toolbarSection, boxes[i]->objectName()),
            boxes[i]->isChecked() ? QStringLiteral("是") : QStringLiteral("否"))
            << i;
    // Index 16, 区号, is where the count passed 14, and it is never written.
    EXPECT_EQ(setting(toolbarSection, boxes[16]->objectName()), missing);
    // Boxes past the stop keep what was stored before, although the window now shows 照相机
    // unchecked.
    EXPECT_EQ(setting(toolbarSection, QStringLiteral("照相机")), QStringLiteral("是"));
    EXPECT_EQ(setting(toolbarSection, QStringLiteral("退出")), QStringLiteral("旧"));
    // The style was not applied.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), paletteBefore);
}

// The exit button 按钮2 closes the window as rejected and creates no ini file.
TEST_F(StyleWindow, ExitSavesNothing)
{
    auto w = open();
    click(*w, QStringLiteral("绿色风格"));
    click(*w, QStringLiteral("添加"));
    // 绿色风格 and 添加 were clicked but nothing is written.
    click(*w, QStringLiteral("按钮2"));
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(datastore::iniPath()));
}

// ---- applyInterfaceStyle ---------------------------------------------------------------------------

// Stand-ins for the main window's controls, named as there.
class ApplyStyle : public WindowTest
{
protected:
    // Builds just the controls applyInterfaceStyle touches, under the object names and captions
    // the main window uses, all owned by one parent widget.
    void SetUp() override
    {
        WindowTest::SetUp();
        window = std::make_unique<QWidget>();
        // A menu with a submenu, so the scheme test can check that the submenu gets the same style
        // sheet as its parent menu.
        menuBar = new QMenuBar(window.get());
        QMenu* settings = menuBar->addMenu(QStringLiteral("&E.设置"));
        settings->addAction(QStringLiteral("密码设置"));
        operators = settings->addMenu(QStringLiteral("操作员管理"));
        operators->addAction(QStringLiteral("添加和删除操作员"));
        tree = new QTreeWidget(window.get());
        tree->setObjectName(QStringLiteral("树型框1"));
        list = new QTreeWidget(window.get());
        list->setObjectName(QStringLiteral("超级列表框1"));
        panel = new QFrame(window.get());
        panel->setObjectName(QStringLiteral("外形框1"));
        label = new QLabel(QStringLiteral("按关键字超级查询："), panel);
        label->setObjectName(QStringLiteral("标签2"));
        // The toolbar is built once here and again by any test that needs a fresh one.
        buildToolbar();
        window->show();
    }
    void TearDown() override
    {
        // Destroying the parent first deletes every child control before the theme is reset.
        window.reset();
        interfacestyle::applyVisualTheme(interfacestyle::NoTheme);
        WindowTest::TearDown();
    }
    // The 26 entries of the main toolbar, separators counted.
    void buildToolbar()
    {
        // Deleting nullptr on the first call does nothing; later calls drop the old toolbar with
        // its hidden entries.
        delete toolBar;
        toolBar = new QToolBar(window.get());
        toolBar->setObjectName(QStringLiteral("工具条1"));
        const QStringList entries = QStringLiteral("|,添加,修改,删除,|,查询,排序,统计,导出,备份,|,档案卡,|,显示项,打印,"
                                                   "|,报表,计算器,通讯录,日记本,万年历,区号,"
                                                   "照相机,|,退出,|")
                                        .split(QLatin1Char(','));
        // An entry's index in the list is its index in toolBar->actions().
        for (const QString& entry : entries) {
            if (entry == QStringLiteral("|"))
                toolBar->addSeparator();
            else
                toolBar->addAction(entry);
        }
    }
    // Members given in the order StyleTargets declares them.
    interfacestyle::StyleTargets targets() const { return { menuBar, tree, list, panel, label, toolBar }; }
    // Indexes of the visible actions, separators included, in toolbar order.
    QList<int> shownEntries() const
    {
        QList<int> shown;
        const auto actions = toolBar->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->isVisible())
                shown << i;
        return shown;
    }
    // Every key is written, 是 for the listed captions and 否 for all others, so no value from an
    // earlier store survives.
    void showButtons(const QStringList& captions)
    {
        for (const auto& key : interfacestyle::toolbarKeys())
            store(toolbarSection, key.caption,
                captions.contains(key.caption) ? QStringLiteral("是") : QStringLiteral("否"));
    }

    // Owns the whole widget tree; the raw pointers below are its children and die with it.
    std::unique_ptr<QWidget> window;
    QMenuBar* menuBar;
    QMenu* operators;
    QTreeWidget* tree;
    QTreeWidget* list;
    QFrame* panel;
    QLabel* label;
    // nullptr until the first buildToolbar, which deletes whatever this holds.
    QToolBar* toolBar = nullptr;
};

// key.index is the button's position on the toolbar, counting separators, and each caption must
// sit at its index.
TEST_F(ApplyStyle, ToolbarTableMatchesTheToolbar)
{
    const auto actions = toolBar->actions();
    ASSERT_EQ(actions.size(), 26);
    for (const auto& key : interfacestyle::toolbarKeys())
        EXPECT_EQ(actions[key.index]->text(), key.caption);
}

// With no settings, both views show black text on white, the keyword panel and label are white,
// and every optional button is hidden.
TEST_F(ApplyStyle, WithoutSettingsBlackOnWhiteAndNoOptionalButtons)
{
    applyInterfaceStyle(targets());
    for (QWidget* view : { static_cast<QWidget*>(tree), static_cast<QWidget*>(list) }) {
        EXPECT_EQ(view->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(view->palette().color(QPalette::Base), QColor(Qt::white));
    }
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::white));
    // autoFillBackground is on, so the frame actually paints its Window colour.
    EXPECT_TRUE(panel->autoFillBackground());
    // Only the separators at 0 and 25 stay.
    EXPECT_EQ(shownEntries(), (QList<int> { 0, 25 }));
    // The white tree really draws white.
    const QImage picture = tree->viewport()->grab().toImage();
    // Grabs the drawn pixels, checking the viewport really paints the palette's Base.
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::white));
}

// Colours are read with red in the lowest byte: 255 gives red, 0x00FFFF red plus green, which is
// yellow, and 0xFF0000 blue.
TEST_F(ApplyStyle, ColoursFromSettings)
{
    store(colours, QStringLiteral("树型框文本"), QStringLiteral("255")); // red
    store(colours, QStringLiteral("树型框背景"), QString::number(0x00FFFF)); // yellow
    store(colours, QStringLiteral("列表框文本"), QString::number(0xFF0000)); // blue
    store(colours, QStringLiteral("列表框背景"), QString::number(0x563412));
    store(colours, QStringLiteral("超级查询背景"), QStringLiteral("淡绿")); // no number: black
    applyInterfaceStyle(targets());
    EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
    // AlternateBase is set too, so alternating rows show the same colour.
    EXPECT_EQ(list->palette().color(QPalette::AlternateBase), QColor(0x12, 0x34, 0x56));
    // "淡绿" is no number, so the panel and its label turn black.
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black));

    const QImage picture = list->viewport()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0x12, 0x34, 0x56));
}

// As the cases show, an inner separator stays only when the group of buttons just before it has
// one shown; for example 添加 alone keeps separator 4 after its group, while 10, 12, 15 and 23 are
// hidden. Separators 0 and 25 always stay.
TEST_F(ApplyStyle, ToolbarVisibilityAndSeparators)
{
    struct Case
    {
        QStringList shownButtons;
        QList<int> visible;
    };
    const Case cases[] = {
        { { QStringLiteral("添加") }, { 0, 1, 4, 25 } },
        { { QStringLiteral("退出") }, { 0, 24, 25 } },
        { { QStringLiteral("档案卡"), QStringLiteral("报表") }, { 0, 11, 12, 16, 23, 25 } },
        { { QStringLiteral("删除"), QStringLiteral("查询") }, { 0, 3, 4, 5, 10, 25 } },
    };
    // In the third case 档案卡 at 11 keeps 12 and 报表 at 16 keeps 23, the separators ending their
    // groups.
    for (const Case& c : cases) {
        // Each case on a fresh toolbar: separators hidden once stay hidden.
        buildToolbar();
        // All keys are written each time, so earlier cases leave no 是 behind.
        showButtons(c.shownButtons);
        applyInterfaceStyle(targets());
        EXPECT_EQ(shownEntries(), c.visible) << c.shownButtons.join(QLatin1Char(',')).toStdString();
    }
}

// Only an exact 是 shows a button: "是 " and "yes" hide theirs.
TEST_F(ApplyStyle, YesWithABlankHidesTheButton)
{
    showButtons({ QStringLiteral("查询") });
    store(toolbarSection, QStringLiteral("添加"), QStringLiteral("是 "));
    store(toolbarSection, QStringLiteral("修改"), QStringLiteral("yes"));
    applyInterfaceStyle(targets());
    // 查询 at 5 keeps separator 10, which ends its group.
    EXPECT_EQ(shownEntries(), (QList<int> { 0, 5, 10, 25 }));
}

// A first pass with every button hidden hides the inner separators; a second pass with every
// button shown brings the buttons back but not those separators.
TEST_F(ApplyStyle, HiddenSeparatorsStayHiddenWhenButtonsShowAgain)
{
    // Every key 否, so the first pass hides all inner separators.
    showButtons({});
    applyInterfaceStyle(targets());
    QStringList all;
    for (const auto& key : interfacestyle::toolbarKeys())
        all << key.caption;
    showButtons(all);
    applyInterfaceStyle(targets());
    QList<int> expected;
    for (int i = 0; i < 26; ++i)
        if (!QList<int> { 4, 10, 12, 15, 23 }.contains(i))
            expected << i;
    // All 26 entries except the five inner separators 4, 10, 12, 15 and 23.
    EXPECT_EQ(shownEntries(), expected);
}

// A disabled button still counts as shown for its separator: with 添加, 修改 and 删除 disabled and set
// hidden, separator 4 stays.
TEST_F(ApplyStyle, HiddenButDisabledCountsAsShown)
{
    // The permission code disabled 添加, 修改 and 删除; hidden as well, they still keep separator 4.
    for (int i : { 1, 2, 3 })
        toolBar->actions()[i]->setEnabled(false);
    // 排序 at 6 keeps separator 10 after its group.
    showButtons({ QStringLiteral("排序") });
    applyInterfaceStyle(targets());
    EXPECT_EQ(shownEntries(), (QList<int> { 0, 4, 6, 10, 25 }));
}

// Each of schemes 1 to 6 sets one non-empty style sheet on the menus, submenus included, and
// paints the menu bar a colour no other scheme uses.
TEST_F(ApplyStyle, MenuSchemesLookDifferentAndReachSubmenus)
{
    QList<QRgb> barColours;
    for (int scheme = 1; scheme <= 6; ++scheme) {
        store(misc, QStringLiteral("菜单配色"), QString::number(scheme));
        applyInterfaceStyle(targets());
        // The submenu's sheet equals the top menu's, so the scheme reaches menus nested below the
        // bar.
        EXPECT_EQ(operators->styleSheet(), menuBar->actions()[0]->menu()->styleSheet());
        EXPECT_FALSE(operators->styleSheet().isEmpty());
        const QImage bar = menuBar->grab().toImage();
        // Sampled two pixels from the bar's right end at half its height, a spot the menu title
        // does not cover.
        barColours << bar.pixel(bar.width() - 2, bar.height() / 2);
    }
    // Every pair of schemes is compared, fifteen pairs for six schemes.
    for (int i = 0; i < barColours.size(); ++i)
        for (int j = i + 1; j < barColours.size(); ++j)
            EXPECT_NE(barColours[i], barColours[j]) << "schemes " << i + 1 << " and " << j + 1;

    // An unknown scheme looks like the first.
    store(misc, QStringLiteral("菜单配色"), QStringLiteral("8"));
    // Scheme 8 matches no code and is drawn like scheme 1.
    applyInterfaceStyle(targets());
    const QImage bar = menuBar->grab().toImage();
    EXPECT_EQ(bar.pixel(bar.width() - 2, bar.height() / 2), barColours[0]);
}

// Themes 1 to 3 each set an application palette with its own highlight colour; the colours stored
// for the main window's controls survive a theme change, and theme 0 brings the original palette
// back.
TEST_F(ApplyStyle, ThemesChangeTheProgramsLookAndNoneRestoresIt)
{
    const QPalette original = QApplication::palette();
    QList<QColor> highlights;
    // A valid Window colour each time shows the theme set a full palette.
    for (int theme = 1; theme <= 3; ++theme) {
        store(misc, QStringLiteral("XP风格"), QString::number(theme));
        applyInterfaceStyle(targets());
        highlights << QApplication::palette().color(QPalette::Highlight);
        EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor());
    }
    EXPECT_NE(highlights[0], highlights[1]);
    EXPECT_NE(highlights[1], highlights[2]);
    EXPECT_NE(highlights[0], highlights[2]);
    // Theme 1 differs from the palette the application had before.
    EXPECT_NE(highlights[0], original.color(QPalette::Highlight));
    // The main window's own colours survive a theme change.
    store(colours, QStringLiteral("树型框背景"), QString::number(0x00FFFF));
    // Applied once before the theme changes, so the yellow is already set when theme 2 comes.
    applyInterfaceStyle(targets());
    store(misc, QStringLiteral("XP风格"), QStringLiteral("2"));
    applyInterfaceStyle(targets());
    // The yellow still stands after the application palette changed.
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(255, 255, 0));

    // Theme 0 is 无风格.
    store(misc, QStringLiteral("XP风格"), QStringLiteral("0"));
    applyInterfaceStyle(targets());
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), original.color(QPalette::Highlight));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), original.color(QPalette::Window));
}

// Empty targets are accepted and nothing is touched, and a style window with no main window saves
// normally.
TEST_F(ApplyStyle, WithoutMainWindowNothingBreaks)
{
    store(colours, QStringLiteral("树型框背景"), QStringLiteral("255"));
    // Every member of StyleTargets is empty here.
    applyInterfaceStyle(interfacestyle::StyleTargets {});
    // Saved by a style window that has no main window to apply it to.
    InterfaceStyleWindow styleWindow(nullptr);
    styleWindow.show();
    ui::testing::setNextMessageAnswer(0);
    click(styleWindow, QStringLiteral("按钮1"));
    EXPECT_EQ(styleWindow.result(), QDialog::Accepted);
    // The fixture's tree was never among the targets, so the stored 255 did not reach it and it
    // keeps the application's Base colour.
    EXPECT_EQ(tree->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

// ---- the main window ------------------------------------------------------------------------------

class MainWindowStyle : public WindowTest
{
protected:
    void TearDown() override
    {
        // Resets the application palette after the main window's styling.
        interfacestyle::applyVisualTheme(interfacestyle::NoTheme);
        WindowTest::TearDown();
    }
};

// The main window applies the stored style while it is built, and saving the style window its menu
// opens restyles that same window at once.
TEST_F(MainWindowStyle, CreationAndStyleWindowApplyTheStyleToTheMainWindow)
{
    store(colours, QStringLiteral("树型框背景"), QString::number(0x00FFFF));
    store(colours, QStringLiteral("超级查询背景"), QStringLiteral("255"));
    store(toolbarSection, QStringLiteral("添加"), QStringLiteral("是"));
    // The style is already in place right after creation, before any window is shown.
    std::unique_ptr<MainWindow> window(newMainWindow());
    const interfacestyle::StyleTargets targets = window->styleTargets();
    ASSERT_NE(targets.categoryTree, nullptr);
    ASSERT_NE(targets.memberList, nullptr);
    ASSERT_NE(targets.keywordPanel, nullptr);
    ASSERT_NE(targets.keywordLabel, nullptr);
    ASSERT_NE(targets.toolBar, nullptr);
    ASSERT_NE(targets.menuBar, nullptr);

    // 0x00FFFF shows as yellow.
    EXPECT_EQ(targets.categoryTree->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(targets.memberList->palette().color(QPalette::Base), QColor(Qt::white));
    // 255 shows as red on both panel and label.
    EXPECT_EQ(targets.keywordPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(targets.keywordLabel->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Only 添加 was stored as 是; 退出 has no key and stays hidden.
    EXPECT_TRUE(window->toolbarAction(QStringLiteral("添加"))->isVisible());
    EXPECT_FALSE(window->toolbarAction(QStringLiteral("退出"))->isVisible());

    // Saving the style window that the main window's 界面风格设置 opens applies the new style to that main
    // window at once.
    bool saved = false;
    // expectDialog runs this callback on the dialog the menu action opens, so the clicks happen
    // while that dialog is open.
    ui::testing::expectDialog([&saved](QWidget& styleWindow) {
        click(styleWindow, QStringLiteral("退出"));
        click(styleWindow, QStringLiteral("添加"));
        ui::testing::setNextColour(QColor(0, 0, 255));
        click(styleWindow, QStringLiteral("颜色选择器4"));
        ui::testing::setNextMessageAnswer(0);
        click(styleWindow, QStringLiteral("按钮1"));
        saved = static_cast<QDialog&>(styleWindow).result() == QDialog::Accepted;
    });
    // trigger() comes back only after the callback has run, so the style is checked afterwards.
    window->menuAction(QStringLiteral("界面风格设置"))->trigger();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(window->toolbarAction(QStringLiteral("退出"))->isVisible());
    EXPECT_FALSE(window->toolbarAction(QStringLiteral("添加"))->isVisible());
    // Picker 4 is 列表框背景; the chosen blue reaches the member list's Base.
    EXPECT_EQ(targets.memberList->palette().color(QPalette::Base), QColor(0, 0, 255));
    // Colours not touched keep what the pickers read; 树型框文本 had no key and is saved black.
    EXPECT_EQ(targets.categoryTree->palette().color(QPalette::Base), QColor(255, 255, 0));
    // The pickers were filled from the ini file when the window opened, and all five are written
    // back on save.
    EXPECT_EQ(targets.categoryTree->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(targets.keywordPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
    window.reset();
}

// Without an ini file the main window hides every optional button, and saving the style window
// unchanged keeps both views white and only the two outer separators visible.
TEST_F(MainWindowStyle, WithoutSettingsFileSavingUnchangedKeepsWhiteAndOnlyTheOuterSeparators)
{
    // Removed so the window starts from the defaults whatever an earlier test wrote.
    QFile::remove(datastore::iniPath());
    std::unique_ptr<MainWindow> window(newMainWindow());
    window->show();
    const interfacestyle::StyleTargets targets = window->styleTargets();
    const auto visibleEntries = [&] {
        QList<int> shown;
        const QList<QAction*> actions = targets.toolBar->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->isVisible())
                shown << i;
        return shown;
    };
    // Buttons whose windows are not there yet (统计, 通讯录, …) are hidden like the rest and keep no
    // separator standing.
    EXPECT_EQ(visibleEntries(), (QList<int> { 0, 25 }));

    // Parented to the main window, so saving applies the style to it.
    InterfaceStyleWindow styleWindow(window.get());
    styleWindow.show();
    ui::testing::setNextMessageAnswer(0);
    click(styleWindow, QStringLiteral("按钮1"));
    ASSERT_EQ(styleWindow.result(), QDialog::Accepted);
    // Samples the grabbed viewport below its middle, at three quarters of its height.
    const auto centre = [](QWidget* w) {
        const QImage picture = w->grab().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() * 3 / 4);
    };
    auto* tree = static_cast<QTreeWidget*>(targets.categoryTree);
    auto* list = static_cast<QTreeWidget*>(targets.memberList);
    EXPECT_EQ(centre(tree->viewport()), QColor(Qt::white));
    EXPECT_EQ(centre(list->viewport()), QColor(Qt::white));
    EXPECT_EQ(targets.keywordPanel->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(targets.keywordLabel->palette().color(QPalette::Window), QColor(Qt::white));
    // Saving the defaults writes every button as 否, so the toolbar stays as it was.
    EXPECT_EQ(visibleEntries(), (QList<int> { 0, 25 }));
    window.reset();
}

// The real main window follows the same rule as ApplyStyle: 添加 alone keeps separator 4 after its
// group and the outer ones.
TEST_F(MainWindowStyle, OneShownButtonKeepsOnlyItsOwnSeparators)
{
    store(toolbarSection, QStringLiteral("添加"), QStringLiteral("是"));
    std::unique_ptr<MainWindow> window(newMainWindow());
    QList<int> shown;
    const QList<QAction*> actions = window->mainToolBar()->actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isVisible())
            shown << i;
    // 添加 is at 1, and 0 and 25 are the outer separators.
    EXPECT_EQ(shown, (QList<int> { 0, 1, 4, 25 }));
    window.reset();
}

// ---- 会员生日提醒 -----------------------------------------------------------------------------------

class BirthdayWindow : public WindowTest
{
};

// The reminder window shows the 生日提醒 table of the data directory in its grid, one row per record
// and one column per field.
TEST_F(BirthdayWindow, ShowsTheReminderTable)
{
    const QString path = datastore::dataPath(QStringLiteral("生日提醒"));
    // Three text fields of width 20; the grid's column titles come from the field names.
    ASSERT_TRUE(RecordTable::createTable(path,
        { { QStringLiteral("卡号"), FieldType::Text, 20 }, { QStringLiteral("姓名"), FieldType::Text, 20 },
            { QStringLiteral("出生年月日"), FieldType::Text, 20 } }));
    {
        RecordTable table;
        ASSERT_TRUE(table.open(path));
        // Records are added in order, so row 1 is 林晓雯 and row 2 is the second record.
        ASSERT_TRUE(table.addRecord({ Value("A0012"), Value("林晓雯"), Value("1990-06-03") }));
        ASSERT_TRUE(table.addRecord({ Value("B0107"), Value("周  锐"), Value("1985-06-05") }));
    }
    BirthdayReminderWindow window(nullptr);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("会员生日提醒"));
    auto* grid = child<GridWidget>(window, QStringLiteral("表格1"));
    ASSERT_NE(grid, nullptr);
    const GridSheet& sheet = grid->sheet();
    // Rows and columns are counted without title cells.
    ASSERT_EQ(sheet.sheetRowCount(), 2);
    ASSERT_EQ(sheet.sheetColumnCount(), 3);
    EXPECT_EQ(grid->dataSource()->columnTitle(1), QStringLiteral("卡号"));
    EXPECT_EQ(grid->dataSource()->columnTitle(3), QStringLiteral("出生年月日"));
    // Cell and column indexes start at 1.
    EXPECT_EQ(sheet.cellText(1, 2), QStringLiteral("林晓雯"));
    EXPECT_EQ(sheet.cellText(2, 1), QStringLiteral("B0107"));
    EXPECT_EQ(sheet.cellText(2, 3), QStringLiteral("1985-06-05"));
    // The dates are not cut off: the column is wider than the date in the grid's cell font.
    QFont cellFont;
    cellFont.setPixelSize(grid::defaultFontSize);
    // The font is built at the grid's default pixel size, and the column must be wider than the
    // date drawn in it.
    EXPECT_GT(sheet.columnWidth(3), QFontMetrics(cellFont).horizontalAdvance(QStringLiteral("1985-06-05")));
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

// With no 生日提醒 table, the window opens with zero rows and raises no box.
TEST_F(BirthdayWindow, WithoutTableShowsAnEmptyGrid)
{
    BirthdayReminderWindow window(nullptr);
    window.show();
    // The grid is reached through grid(), not by name.
    EXPECT_EQ(window.grid()->sheet().sheetRowCount(), 0);
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

} // namespace

// What is typed into a password box shows as "*", with or without an interface style: in the login, the
// change of password, the initialisation and the diary's gate.
TEST_F(MainWindowStyle, PasswordBoxesMaskWithStarsInEveryStyle)
{
    // Counting the boxes makes sure the test does not pass by finding no password box at all.
    int boxes = 0;
    // Every theme from NoTheme to SilverTheme, taken as consecutive integers.
    for (int theme = interfacestyle::NoTheme; theme <= interfacestyle::SilverTheme; ++theme) {
        SCOPED_TRACE(theme);
        // Applied before the windows are built, so each is built and drawn under that theme.
        interfacestyle::applyVisualTheme(theme);
        LoginWindow login;
        ChangePasswordWindow change;
        InitialiseWindow initialise(nullptr);
        DiaryPasswordWindow diary;
        for (QWidget* window : std::initializer_list<QWidget*> { &login, &change, &initialise, &diary }) {
            window->show();
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                // Only boxes in password mode are typed into.
                if (box->echoMode() != QLineEdit::Password)
                    continue;
                // Three typed characters must show as three stars.
                QTest::keyClicks(box, QStringLiteral("574"));
                EXPECT_EQ(box->displayText(), QStringLiteral("***"))
                    << window->objectName().toStdString() << " " << box->objectName().toStdString();
                ++boxes;
            }
        }
    }
    // The total across all themes and all four windows.
    EXPECT_EQ(boxes, 4 * 6);
}
