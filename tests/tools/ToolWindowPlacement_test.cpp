/*
 * Opens the personal tools from the real main window's menu and checks that each tool window or
 * dialog appears centred on the main window. `SetUp` places the main window away from the screen
 * corner and turns on the test camera flag, which `TearDown` clears. `setDiaryGate` writes the
 * diary password setting before the diary command runs. That setting decides whether the diary
 * opens directly or behind a password window, which must then be passed.
 */
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/CameraCapture.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "members/windows/MainWindow.h"
#include "tests/members/MemberFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The personal tools opened from the real main window's menu 常用工具.
class ToolWindowPlacement : public MemberWindowTest
{
protected:
    void SetUp() override
    {
        MemberWindowTest::SetUp();
        CameraCapture::setTestCameraPresent(true);
        main = openMainWindow();
        // A main window away from the screen's corner, so that a window left at the corner shows.
        main->showNormal();
        // The size and position are arbitrary, but they must keep the main window's centre away
        // from where an uncentred window would open.
        main->setGeometry(120, 90, 560, 420);
        // Lets the new geometry take effect before any tool window is placed relative to it.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        CameraCapture::setTestCameraPresent(false);
        MemberWindowTest::TearDown();
    }

    // How far the centre of `window` lies from the centre of the main window.
    QPoint offCentre(const QWidget& window) const
    {
        // Frame geometries are compared, so title bars and borders count on both sides.
        return window.frameGeometry().center() - main->frameGeometry().center();
    }
    void expectCentred(const QWidget& window) const
    {
        const QPoint off = offCentre(window);
        // A window wider than its design for its title may stand a few pixels right of the centre.
        EXPECT_LE(std::abs(off.x()), 12) << window.objectName().toStdString();
        EXPECT_LE(std::abs(off.y()), 2) << window.objectName().toStdString();
    }

    MainWindow* main = nullptr;
};

void setDiaryGate(const char* value)
{
    // Writes the diary password setting in the first record of the basic settings table. An ASSERT
    // failure here ends only this helper, not the calling test.
    records::RecordTable settings;
    ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
    settings.firstRecord();
    ASSERT_TRUE(settings.writeField(datastore::diaryPasswordField, records::Value(QString::fromUtf8(value))));
}

} // namespace

TEST_F(ToolWindowPlacement, TheIndependentToolWindowsOpenCentredOnTheMainWindow)
{
    // 假 lets the diary open without its password window, so it can be checked alongside the
    // address book.
    setDiaryGate("假");
    struct Case
    {
        const char* command;
        const char* window;
    } cases[] = { { "通讯录", "AddressBookWindow" }, { "日记本", "DiaryWindow" } };
    for (const Case& c : cases) {
        main->menuAction(QString::fromUtf8(c.command))->trigger();
        QWidget* window = ui::findLoadedWindow(QString::fromUtf8(c.window));
        ASSERT_NE(window, nullptr) << c.window;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        expectCentred(*window);
        // Each window is closed before the next command, so `findLoadedWindow` cannot find a
        // leftover.
        window->close();
    }
}

TEST_F(ToolWindowPlacement, TheDiaryBehindItsPasswordOpensWhereItsGateStood)
{
    // 真 puts the diary behind DiaryPasswordWindow.
    setDiaryGate("真");
    main->menuAction(QStringLiteral("日记本"))->trigger();
    QWidget* gate = ui::findLoadedWindow(QStringLiteral("DiaryPasswordWindow"));
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gate));
    expectCentred(*gate);
    gate->findChild<QLineEdit*>(QStringLiteral("编辑框1"))
        ->setText(InstallationSettings::get().initialAdministratorPassword);
    gate->findChild<QPushButton*>(QStringLiteral("超级按钮1"))->click();
    QWidget* diaryWindow = nullptr;
    // The diary window is created after the click, so the test polls until it exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (diaryWindow = ui::findLoadedWindow(QStringLiteral("DiaryWindow"))); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(diaryWindow));
    expectCentred(*diaryWindow);
}

TEST_F(ToolWindowPlacement, TheToolDialogsOpenCentredOnTheMainWindow)
{
    for (const char* command : { "万年历", "区号\\邮编", "照相机" }) {
        bool looked = false;
        // The handler is set up before the menu command so that it runs while the dialog is open.
        // `looked` stays false if no dialog appeared.
        ui::testing::expectDialog([&](QWidget& dialog) {
            expectCentred(dialog);
            looked = true;
            dialog.close();
        });
        main->menuAction(QString::fromUtf8(command))->trigger();
        EXPECT_TRUE(looked) << command;
    }
}
