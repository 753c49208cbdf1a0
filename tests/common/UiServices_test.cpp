/*
 * Checks the ui services for message boxes, input boxes, file, colour and font choosers, the busy
 * cursor, desktop actions and window loading. In test mode each service records what it showed in
 * ui::testing lists and answers from queued answers. A box with no queued answer goes to the
 * unexpected-dialog handler and answers as if closed. With test mode off the real Qt dialogs are
 * shown, and onModal drives them once their nested event loop runs. The fixture resets the queues
 * and lists around each test and turns test mode back on.
 */
#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/ChooserDialogs.h"
#include "common/ui/Desktop.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/InputBox.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Every test starts with empty queues and records in test mode; a box nobody expected fails the test.
class UiServices : public ::testing::Test
{
protected:
    // The handler set here turns any unexpected box into a test failure; allowUnexpected replaces
    // it in tests that cause such boxes on purpose.
    void SetUp() override
    {
        ui::testing::setTestMode(true);
        ui::testing::reset();
        ui::testing::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected " << description.toStdString(); });
    }
    // Test mode is turned back on so that a test which switched it off for real dialogs does not
    // leave the next test showing them.
    void TearDown() override
    {
        ui::testing::reset();
        ui::testing::setTestMode(true);
    }
    // Lets the test meet unexpected boxes without failing; they are still listed by unexpectedDialogs().
    void allowUnexpected()
    {
        ui::testing::setUnexpectedDialogHandler([](const QString&) {});
    }
};

// Runs `act` on the modal window as soon as the nested event loop shows it.
void onModal(std::function<void(QWidget*)> act)
{
    // singleShot(0) queues act to run from the event loop, which by then is the nested loop of the
    // modal dialog opened next. onModal must therefore be called before the call that shows the
    // dialog, because that call does not return until the dialog closes.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed assertion returns from the lambda only, so act is never called with null.
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

QStringList buttonTexts(QMessageBox& box)
{
    QStringList texts;
    const auto buttons = box.findChild<QDialogButtonBox*>()->buttons();
    for (QAbstractButton* button : buttons)
        texts.append(button->text());
    // Sorting makes the comparison independent of the order in which the style lays out the
    // buttons.
    texts.sort();
    return texts;
}

// Returns the first button in the window whose text matches exactly, or null when there is none.
QAbstractButton* buttonWithText(QWidget* window, const QString& text)
{
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

struct FlagCase
{
    int flags;
    QMessageBox::Icon icon;
    QStringList buttons; // button text -> answer, in pairs below
    // answers[i] is what messageBox returns when buttons[i] is clicked, so both lists have the
    // same length.
    QList<int> answers;
    // escapeAnswer is the result of Escape or closing: the cancel answer when there is a cancel
    // button, 6 for a yes/no box, and 0 for a lone OK.
    int escapeAnswer;
};

const QList<FlagCase>& flagCases()
{
    // As the rows show, a flag adds an icon value (16, 32, 48 or 64) to a button value (0, 1, 3 or
    // 4). For example, 35 is 32 + 3, a question box with three buttons, and 49 is 48 + 1, a
    // warning with OK and cancel.
    static const QList<FlagCase> cases = {
        { 0, QMessageBox::NoIcon, { "确定" }, { 0 }, 0 },
        { 1, QMessageBox::NoIcon, { "确定", "取消" }, { 0, 1 }, 1 },
        { 4, QMessageBox::NoIcon, { "是", "否" }, { 5, 6 }, 6 },
        { 16, QMessageBox::Critical, { "确定" }, { 0 }, 0 },
        { 33, QMessageBox::Question, { "确定", "取消" }, { 0, 1 }, 1 },
        { 35, QMessageBox::Question, { "是", "否", "取消" }, { 5, 6, 1 }, 1 },
        { 48, QMessageBox::Warning, { "确定" }, { 0 }, 0 },
        { 49, QMessageBox::Warning, { "确定", "取消" }, { 0, 1 }, 1 },
        { 64, QMessageBox::Information, { "确定" }, { 0 }, 0 },
    };
    return cases;
}

} // namespace

TEST_F(UiServices, MessageBoxShowsTheButtonsAndKindOfEveryFlag)
{
    for (const FlagCase& c : flagCases()) {
        // createMessageBox builds the box without showing it, so its icon, buttons, text and title
        // can be read directly.
        const auto box = ui::createMessageBox(QStringLiteral("正文"), c.flags, QStringLiteral("询问"), nullptr);
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttonTexts(*box), expected) << c.flags;
        EXPECT_EQ(box->text(), QStringLiteral("正文"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("询问"));
        EXPECT_EQ(ui::messageCancelAnswer(c.flags), c.escapeAnswer) << c.flags;
    }
}

TEST_F(UiServices, RealMessageBoxAnswersTheClickedButtonAndEscape)
{
    // Real dialogs are shown here; TearDown turns test mode back on.
    ui::testing::setTestMode(false);
    for (const FlagCase& c : flagCases()) {
        for (int i = 0; i < c.buttons.size(); ++i) {
            const QString caption = c.buttons.at(i);
            // caption is captured by value because the lambda is stored in the timer and runs
            // later.
            onModal([caption](QWidget* modal) {
                QAbstractButton* button = buttonWithText(modal, caption);
                ASSERT_NE(button, nullptr) << caption.toStdString();
                QTest::mouseClick(button, Qt::LeftButton);
            });
            EXPECT_EQ(ui::messageBox(QStringLiteral("请选择"), c.flags, QStringLiteral("提问")), c.answers.at(i))
                << c.flags << " " << caption.toStdString();
        }
        onModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        EXPECT_EQ(ui::messageBox(QStringLiteral("请选择"), c.flags), c.escapeAnswer) << c.flags;
    }
    // Every box shown is listed, the real ones too.
    int expectedCount = 0;
    for (const FlagCase& c : flagCases())
        expectedCount += c.buttons.size() + 1;
    EXPECT_EQ(ui::testing::shownMessages().size(), expectedCount);
}

TEST_F(UiServices, QueuedAnswersAreTakenInOrderAndTheBoxesListed)
{
    // Queued answers are taken first in, first out. Yes answers 5 and Cancel answers 1, as in the
    // flag table.
    ui::testing::setNextMessageAnswer(ui::answers::Yes);
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    EXPECT_EQ(ui::messageBox(QStringLiteral("要备份吗？"), 35, QStringLiteral("询问")), 5);
    EXPECT_EQ(ui::messageBox(QStringLiteral("确实要退出吗？"), 33), 1);

    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("要备份吗？"));
    EXPECT_EQ(shown[0].flags, 35);
    EXPECT_EQ(shown[0].title, QStringLiteral("询问"));
    EXPECT_EQ(shown[0].answer, 5);
    EXPECT_EQ(shown[1].title, QString()); // no title of its own
    EXPECT_EQ(shown[1].answer, 1);
    // Every box had a queued answer, so none was unexpected.
    EXPECT_TRUE(ui::testing::unexpectedDialogs().isEmpty());
}

TEST_F(UiServices, UnexpectedBoxInTestModeIsReportedAndAnswersAsClosed)
{
    // Each box below answers as if closed, which matches escapeAnswer of the flag table, for
    // example 4 gives 6 and 35 gives 1.
    allowUnexpected();
    struct Case
    {
        int flags;
        int answer;
    } cases[] = { { 0, 0 }, { 64, 0 }, { 1, 1 }, { 33, 1 }, { 49, 1 }, { 4, 6 }, { 35, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(ui::messageBox(QStringLiteral("意外"), c.flags, QStringLiteral("错误")), c.answer) << c.flags;
    const QStringList unexpected = ui::testing::unexpectedDialogs();
    // One report is made for each box.
    ASSERT_EQ(unexpected.size(), int(std::size(cases)));
    EXPECT_TRUE(unexpected.first().contains(QStringLiteral("意外")));
    EXPECT_TRUE(unexpected.first().contains(QStringLiteral("错误")));
}

TEST_F(UiServices, QtStandardButtonsReadChineseOnceTheTranslationIsInstalled)
{
    ASSERT_TRUE(ui::installQtTranslations(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

TEST_F(UiServices, InputBoxAnswersQueuedTextsAndNumbers)
{
    // Five inputs are queued in order: a text, a cancel (nullopt), and three answers for number
    // boxes. A queued answer replaces the box's initial text, and it may be negative.
    ui::testing::setNextInput(QStringLiteral("张三"));
    ui::testing::setNextInput(std::nullopt);
    ui::testing::setNextInput(QStringLiteral("120"));
    ui::testing::setNextInput(QString());
    ui::testing::setNextInput(QStringLiteral("-3"));
    EXPECT_EQ(ui::inputBox(QStringLiteral("姓名："), QStringLiteral("输入")), QStringLiteral("张三"));
    EXPECT_EQ(ui::inputBox(QStringLiteral("姓名："), QStringLiteral("输入")), std::nullopt);
    EXPECT_EQ(ui::inputWholeNumber(QStringLiteral("请输入新行高（单位0.1毫米）"), QStringLiteral("新行高")), 120);
    EXPECT_EQ(ui::inputWholeNumber(QStringLiteral("请输入表头行数:"), QStringLiteral("表头行数设置"), "0"), 0);
    EXPECT_EQ(
        ui::inputWholeNumber(QStringLiteral("请输入边距(单位0.1MM):"), QStringLiteral("单元格边距设置"), "9"), -3);

    const auto shown = ui::testing::shownInputs();
    ASSERT_EQ(shown.size(), 5);
    // wholeNumber tells number boxes from text boxes in the record.
    EXPECT_FALSE(shown[0].wholeNumber);
    EXPECT_TRUE(shown[4].wholeNumber);
    EXPECT_EQ(shown[4].prompt, QStringLiteral("请输入边距(单位0.1MM):"));
    EXPECT_EQ(shown[4].title, QStringLiteral("单元格边距设置"));
    EXPECT_EQ(shown[4].initialText, QStringLiteral("9"));
}

TEST_F(UiServices, WholeNumberBoxAcceptsOnlyDigitsAndFitsAnInt)
{
    // The dialog is built without a parent, so the unique_ptr owns it.
    std::unique_ptr<QInputDialog> dialog(
        ui::createInputDialog(QStringLiteral("请输入新列宽"), QStringLiteral("新列宽"), QString(), true, nullptr));
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // The edit keeps only the digits: "1a2.3 4" becomes "1234".
    QTest::keyClicks(edit, QStringLiteral("1a2.3 4"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    edit->clear();
    // Fourteen typed digits end as 123456789, nine digits, which always fits an int, while ten
    // digits could pass 2147483647.
    QTest::keyClicks(edit, QStringLiteral("12345678901234"));
    EXPECT_EQ(ui::wholeNumberOf(edit->text()), 123456789);

    EXPECT_EQ(ui::wholeNumberOf(QStringLiteral("abc")), std::nullopt);
    ui::testing::setNextInput(QStringLiteral("abc")); // a test answer that is no number counts as cancelled
    EXPECT_EQ(ui::inputWholeNumber(QStringLiteral("p"), QStringLiteral("t")), std::nullopt);
}

TEST_F(UiServices, RealInputBoxReturnsTheTypedNumberOrNothingWhenCancelled)
{
    ui::testing::setTestMode(false);
    // The edit starts with the initial text "9"; clearing it first makes the answer 42 rather than
    // 942.
    onModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("9"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("42"));
        // Return accepts the dialog with the typed number.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ui::inputWholeNumber(QStringLiteral("请输入边距:"), QStringLiteral("边距"), QStringLiteral("9")), 42);
    // Escape cancels, so the input box gives nullopt.
    onModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(ui::inputBox(QStringLiteral("p"), QStringLiteral("t")), std::nullopt);
}

TEST_F(UiServices, FileFiltersBecomeQtFilters)
{
    // Each "description|patterns" pair becomes one Qt entry "description(patterns)" with blanks
    // between patterns, and entries are joined by ";;". A description with no pair part stays as
    // it is, and one with no parentheses gets the patterns appended.
    struct Case
    {
        QString filter;
        QString expected;
    } cases[] = {
        { "图片(*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp", "图片(*.jpg *.gif *.bmp)" },
        { "Excel文件(*.xls)|*.xls", "Excel文件(*.xls)" },
        { "JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif|BMP文件(*.bmp)|*.bmp",
            "JPG文件(*.jpg);;GIF文件(*.gif);;BMP文件(*.bmp)" },
        { "位图文件(*.bmp)", "位图文件(*.bmp)" },
        { "表格文件|*.grd", "表格文件(*.grd)" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::qtFileFilter(c.filter), c.expected) << c.filter.toStdString();

    // The extension is added only when the file name has none. A leading dot is not doubled, a dot
    // in a folder name does not count, and an empty extension leaves the path unchanged.
    struct Extension
    {
        QString path;
        QString extension;
        QString expected;
    } extensions[] = {
        { "/tmp/a", "grd", "/tmp/a.grd" },
        { "/tmp/a", ".jpeg", "/tmp/a.jpeg" },
        { "/tmp/a.xls", "grd", "/tmp/a.xls" },
        { "/tmp/会员.d/图", "bmp", "/tmp/会员.d/图.bmp" },
        { "/tmp/a", "", "/tmp/a" },
    };
    for (const Extension& e : extensions)
        EXPECT_EQ(ui::withDefaultExtension(e.path, e.extension), e.expected) << e.path.toStdString();
}

TEST_F(UiServices, FileDialogsAnswerQueuedNamesAndListTheDialogs)
{
    // Three names are queued for the next three file dialogs, the last being a cancel.
    ui::testing::setNextFileName(QStringLiteral("/data/photo.jpg"));
    ui::testing::setNextFileName(QStringLiteral("/data/图表"));
    ui::testing::setNextFileName(std::nullopt);
    EXPECT_EQ(ui::openFileName(QStringLiteral("选择照片"), QStringLiteral("图片(*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp")),
        QStringLiteral("/data/photo.jpg"));
    // The saved name has no extension, so the default bmp is appended.
    EXPECT_EQ(
        ui::saveFileName(QStringLiteral("请选择保存位置"), QStringLiteral("位图文件(*.bmp)"), QStringLiteral("bmp")),
        QStringLiteral("/data/图表.bmp"));
    // A cancelled save gives nullopt, and no extension is added.
    EXPECT_EQ(
        ui::saveFileName(QString(), QStringLiteral("Excel文件(*.xls)|*.xls"), QStringLiteral("xls")), std::nullopt);

    const auto shown = ui::testing::shownFileDialogs();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_FALSE(shown[0].save);
    EXPECT_EQ(shown[0].title, QStringLiteral("选择照片"));
    EXPECT_TRUE(shown[1].save);
    EXPECT_EQ(shown[1].defaultExtension, QStringLiteral("bmp"));
    // The filter is recorded as given, not in its converted Qt form.
    EXPECT_EQ(shown[2].filter, QStringLiteral("Excel文件(*.xls)|*.xls"));
}

TEST_F(UiServices, RealFileDialogCarriesTitleAndFilters)
{
    ui::testing::setTestMode(false);
    // The real dialog must be a QFileDialog, and its name filters must show the three converted
    // entries.
    onModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("请输入图片文件名："));
        EXPECT_EQ(dialog->nameFilters(),
            QStringList({ QStringLiteral("JPG文件(*.jpg)"), QStringLiteral("GIF文件(*.gif)"),
                QStringLiteral("BMP文件(*.bmp)") }));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // Rejecting the dialog cancels it, so openFileName gives nullopt.
        dialog->reject();
    });
    EXPECT_EQ(ui::openFileName(QStringLiteral("请输入图片文件名："),
                  QStringLiteral("JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif|BMP文件(*.bmp)|*.bmp")),
        std::nullopt);
}

TEST_F(UiServices, UnexpectedDialogsInTestModeAnswerCancelled)
{
    allowUnexpected();
    // Four different services each report one unexpected dialog and answer as cancelled.
    EXPECT_EQ(ui::inputBox(QStringLiteral("p"), QStringLiteral("t")), std::nullopt);
    EXPECT_EQ(ui::openFileName(QStringLiteral("t"), QStringLiteral("表格文件(*.grd)|*.grd")), std::nullopt);
    EXPECT_EQ(ui::chooseColour(Qt::red), std::nullopt);
    EXPECT_EQ(ui::chooseFont(QFont()), std::nullopt);
    EXPECT_EQ(ui::testing::unexpectedDialogs().size(), 4);
}

TEST_F(UiServices, ColourAndFontDialogsAnswerQueuedChoices)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"), 14);
    font.setBold(true);
    ui::testing::setNextColour(QColor(0x12, 0x34, 0x56));
    ui::testing::setNextColour(std::nullopt);
    ui::testing::setNextFont(font);
    EXPECT_EQ(ui::chooseColour(Qt::white), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ui::chooseColour(Qt::white), std::nullopt);
    EXPECT_EQ(ui::chooseFont(QFont()), font);
    // Each chooser records its kind in the order shown, cancelled ones included.
    EXPECT_EQ(ui::testing::shownChooserDialogs(),
        QStringList({ QStringLiteral("colour"), QStringLiteral("colour"), QStringLiteral("font") }));
}

TEST_F(UiServices, BusyCursorIsRestoredOnEveryWayOut)
{
    // No override cursor may be set at the start, or the guard's own cursor could not be seen.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        ui::BusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The guard's destructor runs during stack unwinding, so an exception also restores the
    // cursor.
    try {
        ui::BusyCursor busy;
        throw std::runtime_error("failed work");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Restored early for a message, the guard does not restore a second time: an outer guard's
    // cursor stays until the outer guard ends.
    {
        ui::BusyCursor outer;
        {
            ui::BusyCursor inner;
            inner.restore();
            // Qt keeps override cursors on a stack, and inner.restore removed only the inner one,
            // so the outer guard's cursor is still set.
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(UiServices, DesktopActionsAreRecordedAndAnsweredInTestMode)
{
    // In test mode a desktop action is only recorded, and by default it answers true.
    EXPECT_TRUE(ui::openWithDesktop(QStringLiteral("/data/zszl/001张三")));
    // The next action answers false.
    ui::testing::setDesktopActionResult(false);
    EXPECT_FALSE(ui::startProgram(QStringLiteral("/opt/版式台"), {}, QStringLiteral("/data")));
    const auto actions = ui::testing::desktopActions();
    ASSERT_EQ(actions.size(), 2);
    // program is false for opening a file and true for starting a program.
    EXPECT_FALSE(actions[0].program);
    EXPECT_EQ(actions[0].target, QStringLiteral("/data/zszl/001张三"));
    EXPECT_TRUE(actions[1].program);
    EXPECT_EQ(actions[1].workingDirectory, QStringLiteral("/data"));
}

TEST_F(UiServices, StartedProgramRunsInItsFolderWithoutBeingWaitedFor)
{
    ScopedDataDirectory data;
    // The actions are really carried out here, though test mode stays on.
    ui::testing::setDesktopActionsPerformed(true);
    // The argument reaches the program as one argument, blanks and quotes included, and no shell sees it.
    const QString argument = QStringLiteral("a b'; touch injected");
    QElapsedTimer clock;
    clock.start();
    // With sh -c, the word "sh" becomes $0 and argument becomes $1, and printf %s writes it
    // without interpreting it. The script sleeps one second first, so the check right after the
    // call shows that the call did not wait. It writes into the working directory, which proves
    // the program ran in data.path().
    ASSERT_TRUE(ui::startProgram(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("sleep 1; printf %s \"$1\" > started.tmp; mv started.tmp started.txt"),
            QStringLiteral("sh"), argument },
        data.path()));
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("started.txt")))); // the call did not wait
    // started.txt appears whole, by a rename.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(data.file(QStringLiteral("started.txt"))); }, 10000));
    QFile file(data.file(QStringLiteral("started.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), argument);
    // The semicolon and quote in the argument were never run as a command.
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("injected"))));
    // A program that does not exist cannot be started, and the call answers false.
    EXPECT_FALSE(ui::startProgram(data.file(QStringLiteral("no-such-program"))));
}

TEST_F(UiServices, DialogIsHandedToTheExpectedHandlerAndAnswersItsResult)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("SortWindow"));
    bool sawLoaded = false;
    // The handler gets the shown dialog and accepts it, so loadDialog returns Accepted. While it
    // is shown the window counts as loaded under its objectName, and afterwards it no longer does.
    ui::testing::expectDialog([&sawLoaded](QWidget& shown) {
        sawLoaded = ui::isWindowLoaded(QStringLiteral("SortWindow"));
        static_cast<QDialog&>(shown).accept();
    });
    EXPECT_EQ(ui::loadDialog(dialog), QDialog::Accepted);
    EXPECT_TRUE(sawLoaded);
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("SortWindow")));
    const auto loaded = ui::testing::loadedWindows();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(loaded[0].dialog);
    EXPECT_EQ(loaded[0].objectName, QStringLiteral("SortWindow"));
}

TEST_F(UiServices, DialogThatNothingClosesIsReportedInsteadOfHanging)
{
    allowUnexpected();
    // A dialog that nothing closes is answered Rejected and reported after the watchdog time set
    // here, instead of blocking the test.
    ui::testing::setDialogWatchdog(50);
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("ForgottenWindow"));
    EXPECT_EQ(ui::loadDialog(dialog), QDialog::Rejected);
    ASSERT_EQ(ui::testing::unexpectedDialogs().size(), 1);
    EXPECT_TRUE(ui::testing::unexpectedDialogs().first().contains(QStringLiteral("ForgottenWindow")));
}

TEST_F(UiServices, IndependentWindowsWithAndWithoutOwner)
{
    // A QPointer becomes null once its widget is deleted, and the test uses this to see windows
    // destroyed.
    QPointer<QWidget> owner = new QWidget;
    owner->setObjectName(QStringLiteral("MainWindow"));
    ui::loadIndependent(owner);
    QPointer<QWidget> owned = new QWidget;
    owned->setObjectName(QStringLiteral("BatchDeleteWindow"));
    // With an owner, the window stays a top-level window whose parent is the owner, and it is not
    // modal.
    ui::loadIndependent(owned, owner);

    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("BatchDeleteWindow")));
    EXPECT_EQ(ui::findLoadedWindow(QStringLiteral("BatchDeleteWindow")), owned.data());
    EXPECT_TRUE(owned->isWindow());
    EXPECT_EQ(owned->parentWidget(), owner.data());
    EXPECT_FALSE(owned->isModal());
    const auto loaded = ui::testing::loadedWindows();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[1].ownerName, QStringLiteral("MainWindow"));
    EXPECT_FALSE(loaded[1].dialog);

    // Closing destroys the window; the owner's end takes the owned window with it.
    owned->close();
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("BatchDeleteWindow")));
    // Deletion happens later in the event loop, so the test waits for the pointer to clear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return owned.isNull(); }));
    QPointer<QWidget> second = new QWidget;
    // This window has no objectName. It goes when the owner is deleted, as Qt deletes a widget's
    // children with it.
    ui::loadIndependent(second, owner);
    owner->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.isNull(); }));
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("MainWindow")));
}

TEST_F(UiServices, EndProgramIsOnlyRecordedInTestMode)
{
    // No end is recorded until endProgram is called.
    EXPECT_EQ(ui::testing::programEndRequested(), std::nullopt);
    // In test mode the program keeps running, and only the exit code 0 is recorded.
    ui::endProgram(0);
    EXPECT_EQ(ui::testing::programEndRequested(), 0);
}

TEST_F(UiServices, FourDistinctSmallButtonIcons)
{
    const ui::ButtonIcon icons[]
        = { ui::ButtonIcon::Confirm, ui::ButtonIcon::Exit, ui::ButtonIcon::Delete, ui::ButtonIcon::Dismiss };
    QList<QImage> images;
    for (ui::ButtonIcon icon : icons) {
        const QIcon drawn = ui::buttonIcon(icon);
        ASSERT_FALSE(drawn.isNull());
        // Each icon offers exactly one size, 16 × 16.
        EXPECT_EQ(drawn.availableSizes(), QList<QSize>({ QSize(16, 16) }));
        const QImage image = drawn.pixmap(16, 16).toImage();
        // Each image is compared with all earlier ones, so all four are pairwise different.
        for (const QImage& other : images)
            EXPECT_NE(image, other);
        images.append(image);
    }
}
