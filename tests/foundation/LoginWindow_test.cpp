/*
 * Drives the login window and its splash inside this process through the ui::testing hooks. These
 * hooks record loaded windows and shown message boxes, take box answers in advance, and record
 * requested program ends instead of ending. Each Login test gets a freshly installed data
 * directory, opens the login as start-up does (create with a splash time, then loadIndependent),
 * finds widgets by object name and types or clicks into them. Checks cover the selected operator,
 * the position remembered under 杂项/上次登陆用户, programState().currentOperatorName, whether MainWindow
 * loaded, and the boxes for damaged or missing data. The last tests build SplashWindow directly to
 * check its picture choice, labels and frame.
 */
#include "app/CommandWiring.h"
#include "common/Cipher.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/LoginWindow.h"
#include "foundation/windows/SplashWindow.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using records::FieldType;
using records::RecordTable;
using records::Value;

namespace {

const QString administrator = QStringLiteral("管理员");
// Agency name held by the installed data directory; the login window's title must equal it.
const QString agencyName = QStringLiteral("禾岫鸿雁婚姻介绍服务中心");

// The administrator's password as the installation settings give it. Tests compare against this
// rather than a literal, so they follow the installation.
QString initialPassword()
{
    return InstallationSettings::get().initialAdministratorPassword;
}

// Each test runs in a freshly installed data directory, in test mode; a box nobody expected fails it.
class Login : public ::testing::Test
{
protected:
    // Test mode is switched on before reset and before any window exists. The handler turns every
    // box that no test announced into a failure. programState's arrays are created for each test
    // before any login can set the operator name.
    void SetUp() override
    {
        ui::testing::setTestMode(true);
        ui::testing::reset();
        ui::testing::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected " << description.toStdString(); });
        programState().createArrays();
    }

    // Every top-level window still open, including a MainWindow a login loaded, is scheduled for
    // deletion. The deferred deletions are flushed now, so the next test starts with no windows.
    // reset then clears the recorded messages and loads.
    void TearDown() override
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::testing::reset();
    }

    // Creates and shows the login window as the start-up does, with a short splash.
    LoginWindow* openLogin()
    {
        // newLoginWindow gives a window not yet created, and create(10) runs it with a short
        // splash. If create fails on missing or damaged data, the window is deleted here and
        // nullptr is returned. The damage tests expect exactly that.
        auto* login = newLoginWindow();
        if (!login->create(10)) {
            delete login;
            return nullptr;
        }
        // Loaded as an independent window, the way start-up shows it.
        ui::loadIndependent(login);
        return login;
    }

    // Appends a row to the operator table: the name, the password through writeOperatorPassword,
    // and the rights value 否 enciphered with the installation's password key. An ASSERT failing
    // inside this void helper only returns from the helper; the calling test goes on.
    void addOperator(const QString& name, const QString& password)
    {
        RecordTable dlmm;
        ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable))) << dlmm.errorString().toStdString();
        ASSERT_TRUE(dlmm.addRecord());
        ASSERT_TRUE(dlmm.writeField(datastore::operatorNameField, Value(name)));
        ASSERT_TRUE(datastore::writeOperatorPassword(dlmm, password));
        ASSERT_TRUE(datastore::writeEnciphered(
            dlmm, datastore::operatorRightsField, QStringLiteral("否"), InstallationSettings::get().passwordKey));
    }

    // Rewrites the password of the first record, which holds the administrator, listed first in
    // the login.
    void setAdministratorPassword(const QString& password)
    {
        RecordTable dlmm;
        ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)));
        ASSERT_TRUE(dlmm.firstRecord());
        ASSERT_TRUE(datastore::writeOperatorPassword(dlmm, password));
    }

    // These lookups rely on the login window's object names staying as they are.
    static QComboBox* operators(QWidget* login) { return login->findChild<QComboBox*>(QStringLiteral("组合框1")); }
    static QLineEdit* password(QWidget* login) { return login->findChild<QLineEdit*>(QStringLiteral("编辑框1")); }
    static QLabel* hint(QWidget* login) { return login->findChild<QLabel*>(QStringLiteral("标签2")); }
    static QPushButton* button(QWidget* login, const char* name)
    {
        return login->findChild<QPushButton*>(QString::fromUtf8(name));
    }

    // Types the password and clicks 确 定.
    void tryLogin(LoginWindow* login, const QString& text)
    {
        password(login)->setText(text);
        QTest::mouseClick(button(login, "超级按钮1"), Qt::LeftButton);
    }

    static QString rememberedPosition()
    {
        return datastore::readSetting(QStringLiteral("杂项"), QStringLiteral("上次登陆用户"), QStringLiteral("<none>"));
    }

    // A refusal means exactly one box with this text, flags and title, the login still shown with
    // its password box emptied, and no MainWindow. The QPointer turns a window deleted by the
    // refusal into a failed assert instead of a dangling use.
    static void expectRefused(QPointer<LoginWindow> login)
    {
        const auto shown = ui::testing::shownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, QStringLiteral("密码输入错误！"));
        EXPECT_EQ(shown[0].flags, 64);
        EXPECT_EQ(shown[0].title, QStringLiteral("提示信息："));
        ASSERT_FALSE(login.isNull());
        EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(password(login)->text().isEmpty());
        EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
    }

    // true asks for an installed directory. As a fixture member it exists before SetUp and is
    // removed only after TearDown.
    ScopedDataDirectory data { true };
};

} // namespace

TEST_F(Login, CreationShowsTheSplashThenTheAgencyOperatorsAndHint)
{
    addOperator(QStringLiteral("李四"), QStringLiteral("abc"));
    LoginWindow* login = openLogin();
    ASSERT_NE(login, nullptr);

    // Two loads, in order: the splash as a dialog, then the login as a plain window. The splash is
    // already unloaded when create returns.
    const auto loaded = ui::testing::loadedWindows();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].objectName, QStringLiteral("SplashWindow"));
    EXPECT_TRUE(loaded[0].dialog);
    EXPECT_EQ(loaded[1].objectName, QStringLiteral("LoginWindow"));
    EXPECT_FALSE(loaded[1].dialog);
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("SplashWindow")));
    EXPECT_FALSE(login->findChild<QTimer*>(QStringLiteral("时钟1"))->isActive()); // fires once only

    EXPECT_EQ(login->windowTitle(), agencyName);
    EXPECT_FALSE(hint(login)->isHidden());
    EXPECT_EQ(hint(login)->text(), QStringLiteral("管理员初始密码：") + initialPassword());
    // The administrator comes first, then the added operators in table order.
    ASSERT_EQ(operators(login)->count(), 2);
    EXPECT_EQ(operators(login)->itemText(0), administrator);
    EXPECT_EQ(operators(login)->itemText(1), QStringLiteral("李四"));
    EXPECT_EQ(operators(login)->currentIndex(), 0); // no kqzt.ini: the first operator
    EXPECT_FALSE(button(login, "超级按钮1")->icon().isNull());
    EXPECT_FALSE(button(login, "超级按钮2")->icon().isNull());
    EXPECT_EQ(button(login, "超级按钮1")->text(), QStringLiteral("确 定"));
    EXPECT_EQ(button(login, "超级按钮2")->text(), QStringLiteral("退 出"));

    // The box echoes one asterisk per character, so two characters show as **.
    password(login)->setText(QStringLiteral("ab"));
    EXPECT_EQ(password(login)->displayText(), QStringLiteral("**"));
}

// The hint shows only while the stored administrator password equals the initial one. This is
// decided at each creation: a changed password hides it, and setting it back shows it again.
TEST_F(Login, HintDisappearsOnceTheAdministratorChangedHisPasswordAndReturnsWithIt)
{
    setAdministratorPassword(QStringLiteral("secret"));
    LoginWindow* changed = openLogin();
    ASSERT_NE(changed, nullptr);
    EXPECT_TRUE(hint(changed)->isHidden());
    delete changed;

    setAdministratorPassword(initialPassword());
    LoginWindow* reset = openLogin();
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(hint(reset)->isHidden());
}

TEST_F(Login, RememberedPositionSelectsItsOperatorOrNothing)
{
    addOperator(QStringLiteral("李四"), QStringLiteral("1"));
    addOperator(QStringLiteral("王五"), QStringLiteral("2"));
    // With three operators (管理员, 李四, 王五), "2" selects row 2 and "0" row 0. "3" lies beyond the
    // list, and "99999999999" and "-1" are out of range, so each selects nothing (-1). "abc" is no
    // number and reads as 0, the first row.
    struct Case
    {
        QString stored;
        int selected;
    } cases[] = {
        { "2", 2 }, { "1", 1 }, { "0", 0 }, { "3", -1 }, // beyond the list: operators were deleted
        { "99999999999", -1 }, { "-1", -1 }, { "abc", 0 }, // no number reads as 0
    };
    // Each case rewrites the setting, opens a fresh login and deletes it afterwards, so every
    // reading starts from creation.
    for (const Case& c : cases) {
        ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("上次登陆用户"), c.stored));
        LoginWindow* login = openLogin();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(operators(login)->currentIndex(), c.selected) << c.stored.toStdString();
        delete login;
    }
}

TEST_F(Login, RightPasswordLogsInRemembersThePositionAndTheMainWindowClosesTheLogin)
{
    addOperator(QStringLiteral("李四"), QStringLiteral("Pass word"));
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    // Index 1 is 李四, the operator just added.
    operators(login)->setCurrentIndex(1);
    tryLogin(login, QStringLiteral("Pass word"));

    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
    EXPECT_EQ(programState().currentOperatorName, QStringLiteral("李四"));
    // The remembered position is the combo index stored as text.
    EXPECT_EQ(rememberedPosition(), QStringLiteral("1"));
    QWidget* main = ui::findLoadedWindow(QStringLiteral("MainWindow"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isWindow());
    EXPECT_EQ(main->parentWidget(), nullptr); // independent, no owner
    EXPECT_FALSE(main->isModal());
    // LoginWindow is unloaded at once, but the object is deleted later, so the QPointer is polled
    // until it clears.
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("LoginWindow")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return login.isNull(); }));

    // The next start preselects that operator.
    LoginWindow* next = openLogin();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(operators(next)->currentIndex(), 1);
}

TEST_F(Login, AdministratorLogsInWithTheInstalledPassword)
{
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    tryLogin(login, initialPassword());
    EXPECT_EQ(programState().currentOperatorName, administrator);
    // The administrator's row is 0.
    EXPECT_EQ(rememberedPosition(), QStringLiteral("0"));
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
}

TEST_F(Login, WrongPasswordsAreRefusedAndTheBoxEmptied)
{
    addOperator(QStringLiteral("Zhang"), QStringLiteral("Abc 1"));
    const QString wrong[] = {
        QStringLiteral("abc 1"), // case counts
        QStringLiteral("Abc1"), // blanks count
        QStringLiteral("Abc 1 "),
        QString(), // empty
        initialPassword(), // another operator's password
    };
    for (const QString& attempt : wrong) {
        // Each attempt starts from cleared records and queues the answer for the one box its
        // refusal shows.
        ui::testing::reset();
        ui::testing::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected " << description.toStdString(); });
        ui::testing::setNextMessageAnswer(0);
        QPointer<LoginWindow> login = openLogin();
        ASSERT_FALSE(login.isNull());
        operators(login)->setCurrentIndex(1);
        tryLogin(login, attempt);
        expectRefused(login);
        // Focus returns to the password box. The check also accepts the case where the application
        // has no focus window at all.
        EXPECT_TRUE(password(login)->hasFocus() || !QApplication::focusWindow()) << attempt.toStdString();
        EXPECT_EQ(programState().currentOperatorName, QStringLiteral("Zhang")); // set before the comparison
        // A refusal stores no position.
        EXPECT_EQ(rememberedPosition(), QStringLiteral("<none>"));
        delete login;
    }
}

TEST_F(Login, RefusalLeavesTheWindowForAnotherAttempt)
{
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    // One queued answer for each of the two refusals. The third, correct attempt shows no box and
    // loads MainWindow.
    ui::testing::setNextMessageAnswer(0);
    ui::testing::setNextMessageAnswer(0);
    tryLogin(login, QStringLiteral("wrong"));
    tryLogin(login, QStringLiteral("wrong again"));
    EXPECT_EQ(ui::testing::shownMessages().size(), 2);
    tryLogin(login, initialPassword());
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
}

TEST_F(Login, EmptyPasswordLogsInOnlyTheOperatorWhoseStoredPasswordIsEmpty)
{
    addOperator(QStringLiteral("空"), QString());
    {
        QPointer<LoginWindow> login = openLogin();
        ASSERT_FALSE(login.isNull());
        ui::testing::setNextMessageAnswer(0);
        tryLogin(login, QString()); // the administrator has a password
        expectRefused(login);
        delete login;
    }
    // Cleared so the second part's message check counts only its own boxes.
    ui::testing::reset();
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    operators(login)->setCurrentIndex(1);
    tryLogin(login, QString());
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
    EXPECT_EQ(programState().currentOperatorName, QStringLiteral("空"));
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
}

TEST_F(Login, NoSelectedOperatorIsRefused)
{
    // Position 7 lies beyond the two-row list, so nothing is selected. Logging in without a
    // selection is refused like a wrong password, sets no operator name and leaves the stored
    // position unchanged.
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("上次登陆用户"), QStringLiteral("7")));
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    ASSERT_EQ(operators(login)->currentIndex(), -1);
    ui::testing::setNextMessageAnswer(0);
    tryLogin(login, initialPassword());
    expectRefused(login);
    EXPECT_EQ(programState().currentOperatorName, QString());
    EXPECT_EQ(rememberedPosition(), QStringLiteral("7"));
}

TEST_F(Login, EnterInThePasswordBoxLogsIn)
{
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    // Typing into the box and pressing Return there runs the same check as the 确 定 button.
    QTest::keyClicks(password(login), initialPassword());
    QTest::keyClick(password(login), Qt::Key_Return);
    EXPECT_EQ(programState().currentOperatorName, administrator);
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
}

TEST_F(Login, WindowOpensWithThePasswordBoxFocusedSoTypingAndEnterLogIn)
{
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    // The window must be active before focusWidget can report the password box.
    login->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(login));
    EXPECT_EQ(QApplication::focusWidget(), password(login));

    // Keys go to the window, which hands them to its focus widget as a keyboard does.
    for (const QChar digit : initialPassword())
        QTest::keyClick(login->windowHandle(), Qt::Key(digit.unicode()), Qt::NoModifier);
    QTest::keyClick(login->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(programState().currentOperatorName, administrator);
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
}

TEST_F(Login, EnterWithAWrongPasswordIsRefused)
{
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    ui::testing::setNextMessageAnswer(0);
    QTest::keyClicks(password(login), QStringLiteral("57"));
    // Key_Enter is accepted as well as Key_Return, and a wrong password then is refused in the
    // same way.
    QTest::keyClick(password(login), Qt::Key_Enter);
    expectRefused(login);
}

TEST_F(Login, CloseIsRefusedAndExitEndsTheProgram)
{
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    ASSERT_NE(login->windowHandle(), nullptr);
    EXPECT_FALSE(login->windowHandle()->close()); // the title bar's close
    // QWidget::close is refused as well: the window ignores the close.
    EXPECT_FALSE(login->close());
    // Flushing deferred deletions shows that the refused close did not schedule the window for
    // deletion either.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(login.isNull());
    EXPECT_TRUE(login->isVisible());
    // nullopt means no end was requested at all, which is different from an end with code 0.
    EXPECT_EQ(ui::testing::programEndRequested(), std::nullopt);

    QTest::mouseClick(button(login, "超级按钮2"), Qt::LeftButton);
    // The exit button requests a program end with code 0 at once.
    EXPECT_EQ(ui::testing::programEndRequested(), 0);
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty()); // without a question
}

TEST_F(Login, NamesAndPasswordsOfAnyLengthAndCharacters)
{
    // As long as yhm holds (40 bytes), with blanks, quotes, a tab and characters outside GBK.
    const QString name = QStringLiteral("操作员\t'\"; --") + QString::fromUcs4(U"\U0001F600\U00020000")
        + QString(9, QChar(0x4e2d)) + QStringLiteral("x");
    // The password has 5000 characters, blanks, an embedded NUL and a character outside the BMP.
    // It must survive storing and comparing whole.
    const QString secret = QString(5000, QLatin1Char('x')) + QStringLiteral(" 密码 ") + QString(QChar(0))
        + QString::fromUcs4(U"\U0001F511");
    addOperator(name, secret);
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    // The name comes back from the table into the combo unchanged.
    ASSERT_EQ(operators(login)->itemText(1), name);
    operators(login)->setCurrentIndex(1);
    tryLogin(login, secret);
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
    EXPECT_EQ(programState().currentOperatorName, name);
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
}

// What the login window reads (the operator list, the check of the administrator's password) is done while
// the splash shows, so the login window stands on the screen as the splash closes.
TEST_F(Login, TheLoginWindowIsReadyWhenTheSplashCloses)
{
    addOperator(QStringLiteral("李四"), QStringLiteral("abc"));
    // Created by hand instead of through openLogin, so the splash's closing can be watched.
    auto* login = newLoginWindow();
    int listedAtClose = -1;
    bool titledAtClose = false;
    // expectDialog hands the splash widget to the callback. The slot connected to its finished
    // signal records the list size and the title at the moment the splash closes.
    ui::testing::expectDialog([&](QWidget& splash) {
        // The login is the context object, so the connection is dropped if the login is destroyed
        // first.
        QObject::connect(static_cast<QDialog*>(&splash), &QDialog::finished, login, [&] {
            listedAtClose = operators(login)->count();
            titledAtClose = login->windowTitle() == agencyName;
        });
    });
    // A longer splash time than openLogin uses.
    ASSERT_TRUE(login->create(300));
    ui::loadIndependent(login);
    // Both rows (管理员 and 李四) and the title were already in place when finished fired.
    EXPECT_EQ(listedAtClose, 2);
    EXPECT_TRUE(titledAtClose);
    EXPECT_EQ(operators(login)->count(), 2);
}

TEST_F(Login, FirstLoginGivesBasicSettingsItsMissingRecord)
{
    {
        RecordTable settings;
        ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
        // With the settings table emptied, the window must still open, with an empty title.
        ASSERT_TRUE(settings.removeAllRecords());
    }
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    EXPECT_EQ(login->windowTitle(), QString()); // no agency name stored
    // The title bar shows it empty: a window system given no title at all shows the program's name.
    ASSERT_TRUE(login->windowHandle());
    EXPECT_FALSE(login->windowHandle()->title().isEmpty());
    EXPECT_TRUE(login->windowHandle()->title().trimmed().isEmpty());
    ui::testing::setNextMessageAnswer(0);
    tryLogin(login, QStringLiteral("wrong")); // even a refused attempt
    RecordTable settings;
    ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
    // After the attempt the table holds exactly one record: the missing record was added, and only
    // once.
    EXPECT_EQ(settings.recordCount(), 1);
}

TEST_F(Login, DamagedTablesAreReportedAndEndTheProgram)
{
    // Each case writes one table with wrong field types or contents into a fresh installed
    // directory. Opening the login must then fail with one box of flags 16 and a program end with
    // code 1, never a refusal or a crash.
    struct Case
    {
        const char* what;
        QString table;
        records::FieldDefinitions fields;
        QList<Value> record;
    } cases[] = {
        { "mm as text", datastore::operatorTable,
            { { "yhm", FieldType::Text, 20 }, { "mm", FieldType::Text, 20 }, { "qx", FieldType::Text, 20 } },
            { Value(administrator), Value(initialPassword()), Value(QStringLiteral("是")) } },
        { "mm bytes but no password hash", datastore::operatorTable,
            { { "yhm", FieldType::Text, 20 }, { "mm", FieldType::Bytes, 0 }, { "qx", FieldType::Bytes, 0 } },
            { Value(administrator), Value(QByteArray("$argon2id$v=19$damaged")), Value(QByteArray("y")) } },
        { "mm empty bytes", datastore::operatorTable,
            { { "yhm", FieldType::Text, 20 }, { "mm", FieldType::Bytes, 0 }, { "qx", FieldType::Bytes, 0 } },
            { Value(administrator), Value(QByteArray()), Value(QByteArray("y")) } },
        { "yhm as a number", datastore::operatorTable,
            { { "yhm", FieldType::Integer, 0 }, { "mm", FieldType::Bytes, 0 }, { "qx", FieldType::Bytes, 0 } },
            { Value::integer(7), Value(cipher::hashPassword(initialPassword())), Value(QByteArray("y")) } },
        { "单位名称 as text", datastore::basicSettingsTable,
            { { "单位名称", FieldType::Text, 40 }, { "记事本密码", FieldType::Text, 4 } },
            { Value(agencyName), Value(QStringLiteral("假")) } },
        { "单位名称 not enciphered", datastore::basicSettingsTable,
            { { "单位名称", FieldType::Bytes, 0 }, { "记事本密码", FieldType::Text, 4 } },
            { Value(agencyName.toUtf8()), Value(QStringLiteral("假")) } },
    };
    for (const Case& c : cases) {
        // A new directory per case, so the previous case's damage is gone.
        ScopedDataDirectory damaged { true };
        QString error;
        const QString path = datastore::dataPath(c.table);
        ASSERT_TRUE(RecordTable::createTable(path, c.fields, &error)) << error.toStdString();
        {
            RecordTable table;
            ASSERT_TRUE(table.open(path));
            ASSERT_TRUE(table.addRecord(c.record)) << table.errorString().toStdString();
        }
        // Reset after the table writes, so only the box shown by the login is counted.
        ui::testing::reset();
        ui::testing::setNextMessageAnswer(0);
        // nullptr means create failed and openLogin deleted the window.
        EXPECT_EQ(openLogin(), nullptr) << c.what;
        const auto shown = ui::testing::shownMessages();
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_EQ(shown[0].flags, 16) << c.what;
        EXPECT_EQ(ui::testing::programEndRequested(), 1) << c.what;
    }
}

TEST_F(Login, AStartInAFolderWithoutADataDirectorySaysSoAndHowToGetOne)
{
    // Without true this is an empty folder. The message must name its path as the current folder,
    // followed by the way to install one.
    ScopedDataDirectory empty;
    ui::testing::setNextMessageAnswer(0);
    EXPECT_EQ(openLogin(), nullptr);
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("当前文件夹 %1 不是数据目录").arg(empty.path())))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("请在数据目录中启动本程序")));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("matchdesk --install-data 文件夹")));
    // The report must not speak of damage (损坏), so a missing data directory is told apart from a
    // damaged one.
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("损坏")));
    EXPECT_EQ(shown[0].flags, 16);
    EXPECT_EQ(ui::testing::programEndRequested(), 1);
}

TEST_F(Login, DamagedPasswordOfAnotherOperatorIsReportedAtItsLogin)
{
    {
        RecordTable dlmm;
        ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)));
        // mm and qx hold raw bytes that are neither a password hash nor enciphered.
        ASSERT_TRUE(dlmm.addRecord(
            { Value(QStringLiteral("李四")), Value(QByteArray("no hash")), Value(QByteArray("no cipher")) }));
    }
    QPointer<LoginWindow> login = openLogin();
    ASSERT_FALSE(login.isNull());
    operators(login)->setCurrentIndex(1);
    ui::testing::setNextMessageAnswer(0);
    // Typing the stored bytes as the password must not log in.
    tryLogin(login, QStringLiteral("no hash"));
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
    // Bytes that are no password hash are a damaged field, not a wrong password: reported, and the end.
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].flags, 16);
    EXPECT_NE(shown[0].text, QStringLiteral("密码输入错误！"));
    EXPECT_EQ(ui::testing::programEndRequested(), 1);
}

namespace {

// Writes a single-colour image of the given size and format. The splash tests tell by the size
// which file was shown.
void writePicture(const QString& path, const char* format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    ASSERT_TRUE(image.save(path, format));
}

} // namespace

TEST_F(Login, SplashShowsTheShortNameOverItsPicture)
{
    // 背景.jpg is part of the installation.
    {
        SplashWindow splash;
        QString error;
        ASSERT_TRUE(splash.create(&error)) << error.toStdString();
        EXPECT_TRUE(splash.hasPicture());
        // 透明标签2 must carry whatever basicsettings::unitTitle makes of the agency name.
        EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("透明标签2"))->text(), basicsettings::unitTitle(agencyName));
        EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("透明标签1"))->text(), QStringLiteral("鸿雁佳期名录簿册"));
        EXPECT_EQ(splash.windowTitle(), QStringLiteral("用户登陆窗口"));
    }

    const QSize chosenSize(64, 40);
    const QSize defaultSize(80, 50);
    // Distinct sizes show which picture the splash picked. The chosen file wins when it is a
    // readable picture, otherwise 背景.jpg is used, otherwise none.
    struct Case
    {
        const char* what;
        bool chosenPicture; // 启动背景 names a readable picture
        bool chosenBroken; // 启动背景 names a file that is no picture
        bool defaultPicture; // 背景.jpg exists
        QSize expectedSize; // of the picture shown; empty for none
    } cases[] = {
        { "chosen picture", true, false, true, chosenSize },
        { "chosen picture, no default", true, false, false, chosenSize },
        { "chosen file is no picture", false, true, true, defaultSize },
        { "chosen file missing", false, false, true, defaultSize },
        { "neither", false, true, false, QSize() },
    };
    for (const Case& c : cases) {
        // Both files are removed first, so each case starts from nothing.
        QFile::remove(data.file(QStringLiteral("背景.jpg")));
        const QString chosen = data.file(QStringLiteral("我的背景.bmp"));
        QFile::remove(chosen);
        if (c.chosenPicture)
            writePicture(chosen, "BMP", chosenSize);
        if (c.chosenBroken) {
            QFile file(chosen);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        if (c.defaultPicture)
            writePicture(data.file(QStringLiteral("背景.jpg")), "JPG", defaultSize);
        // The setting names the chosen file in every case, even when that file is missing or
        // broken.
        ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("启动背景"), chosen));
        SplashWindow splash;
        QString error;
        ASSERT_TRUE(splash.create(&error)) << c.what;
        EXPECT_EQ(splash.hasPicture(), !c.expectedSize.isEmpty()) << c.what;
        if (!c.expectedSize.isEmpty()) {
            // The pixmap size identifies the file: 64x40 for the chosen one, 80x50 for 背景.jpg.
            EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("图片框1"))->pixmap().size(), c.expectedSize) << c.what;
        }
        EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("透明标签2"))->text(), basicsettings::unitTitle(agencyName));
    }
}

TEST_F(Login, SplashHasNoFrameAndOnlyItsTimerEndsIt)
{
    SplashWindow splash;
    QString error;
    ASSERT_TRUE(splash.create(&error)) << error.toStdString();
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));

    // Escape, which rejects an ordinary QDialog, leaves the splash shown, and close is refused as
    // well.
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.close());
    EXPECT_TRUE(splash.isVisible());

    // What the login window's timer does.
    splash.accept();
    // accept hides it, which is how the splash ends.
    EXPECT_FALSE(splash.isVisible());
}
