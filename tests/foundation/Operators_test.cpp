/*
 * Drives the three operator windows (password change, account list and rights) through their named
 * child controls, and checks both the message boxes they raise and what lands in the operator
 * table dlmm. Each test starts from the WindowTest fixture with the administrator as the current
 * operator. Answers to message boxes are queued before the action that raises them, and a box with
 * no queued answer fails the test through the handler that resetRecords installs. Stored state is
 * read back through the operators and datastore functions rather than through the windows, so what
 * a window shows and what the table holds are checked apart.
 */
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/ChangePasswordWindow.h"
#include "foundation/windows/OperatorAccountsWindow.h"
#include "foundation/windows/OperatorRightsWindow.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using records::RecordTable;
using records::Value;
namespace testing_ui = ui::testing;

namespace {

// The only operator in a fresh data directory: the accounts list and operatorNames start with this
// name alone.
const QString admin = QStringLiteral("管理员");
// The administrator's password in a fresh data directory; while no change succeeds,
// passwordIs(admin, adminPassword) stays true.
const QString adminPassword = QStringLiteral("574");
// Title expected on every information box these windows raise; the delete confirmation box is
// checked to have an empty title instead.
const QString infoTitle = QStringLiteral("提示信息：");

// Forgets what was shown and answered; an unanswered box still fails the test.
void resetRecords()
{
    // Clearing the record lets each loop case compare only the boxes it raised itself.
    testing_ui::reset();
    // The handler is set again after the reset, so each case keeps the rule that an unanswered box
    // is a test failure.
    testing_ui::setUnexpectedDialogHandler(
        [](const QString& description) { ADD_FAILURE() << "unexpected dialog: " << description.toStdString(); });
}

// Answers the next `count` boxes with OK.
void answerOk(int count = 1)
{
    // One queued answer per expected box; count 0 queues nothing, so any box at all then fails the
    // test.
    for (int i = 0; i < count; ++i)
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
}

// Keeps the order in which the boxes were shown, so comparing with a list also checks their order.
QStringList shownTexts()
{
    QStringList texts;
    for (const auto& message : testing_ui::shownMessages())
        texts << message.text;
    return texts;
}

template <typename T> T* child(QWidget& window, const char* name)
{
    // Looks the control up by object name; a wrong name records a failure naming it and yields
    // nullptr.
    T* widget = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

bool passwordIs(const QString& name, const QString& password)
{
    // An empty optional fails the test and counts as no match, so a table that cannot be read
    // never passes as a wrong password.
    const std::optional<bool> matches = operators::passwordMatches(name, password);
    EXPECT_TRUE(matches.has_value());
    return matches.value_or(false);
}

QString storedCode(const QString& name)
{
    // A text no operator can hold, so a comparison against a real code fails and shows that no
    // code could be read.
    return operators::permissionCode(name).value_or(QStringLiteral("<damaged>"));
}

// The raw bytes of every field of dlmm, to show a password never lies there in clear.
QByteArray operatorTableBytes()
{
    QByteArray bytes;
    // Both files of the table, so a password is searched for in whichever of them holds the field
    // data.
    for (const QString& file : { QStringLiteral("dlmm.edb"), QStringLiteral("dlmm.edt") }) {
        QFile f(datastore::dataPath(file));
        // A file that cannot be opened adds nothing; the search then covers only the other file.
        if (f.open(QIODevice::ReadOnly))
            bytes += f.readAll();
    }
    return bytes;
}

// The window is destroyed on return, so the new operator exists only in the table, as each later
// window sees it when it is created.
void addOperatorThroughWindow(const QString& name, const QString& password)
{
    // ASSERT_TRUE in this void helper returns from it at once, so no text is typed into a window
    // that failed to create.
    OperatorAccountsWindow window;
    ASSERT_TRUE(window.create());
    child<QLineEdit>(window, "编辑框1")->setText(name);
    child<QLineEdit>(window, "编辑框2")->setText(password);
    child<QPushButton>(window, "超级按钮1")->click();
}

class Operators : public WindowTest
{
protected:
    // The password window changes the password of programState's current operator; the tests then
    // check admin's stored password.
    void SetUp() override
    {
        WindowTest::SetUp();
        // Set after WindowTest::SetUp so the base fixture's own setup runs first.
        programState().currentOperatorName = admin;
    }
};

} // namespace

TEST_F(Operators, ChangingThePasswordChecksTheOldOneAndTheRepetition)
{
    // One row per attempt: the three typed texts, the boxes expected in order, and whether the
    // stored password changed.
    struct Case
    {
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        QStringList messages;
        bool changed;
    } cases[] = {
        { "574", "9xy", "9xy", { QStringLiteral("恭喜,密码修改成功！") }, true },
        { "574", "", "", { QStringLiteral("恭喜,密码修改成功！") }, true },
        { "57", "9xy", "9xy", { QStringLiteral("原密码输入错误！") }, false },
        { "574", "9xy", "9xY", { QStringLiteral("两次输入不一致！") }, false },
        { "", "9xy", "9x", { QStringLiteral("原密码输入错误！"), QStringLiteral("两次输入不一致！") }, false },
        // Compared exactly: a trailing blank is another password.
        { "574 ", "9xy", "9xy", { QStringLiteral("原密码输入错误！") }, false },
    };
    // The fifth case shows that both checks run when both fail: a wrong old password and a
    // different repetition raise two boxes, in that order.
    for (const Case& c : cases) {
        // Joins the three texts with "|" so a failing case names its input even when a text is
        // empty.
        SCOPED_TRACE(c.oldPassword + std::string("|") + c.newPassword + "|" + c.repeated);
        // Each case gets its own data directory, so the administrator's password is adminPassword
        // again and earlier cases leave nothing behind.
        ScopedDataDirectory fresh(true);
        resetRecords();
        ChangePasswordWindow window;
        auto* oldBox = child<QLineEdit>(window, "编辑框1");
        auto* newBox = child<QLineEdit>(window, "编辑框2");
        auto* repeatBox = child<QLineEdit>(window, "编辑框3");
        for (QLineEdit* box : { oldBox, newBox, repeatBox })
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        oldBox->setText(QString::fromUtf8(c.oldPassword));
        newBox->setText(QString::fromUtf8(c.newPassword));
        repeatBox->setText(QString::fromUtf8(c.repeated));
        // Shown before the click, so that closing on success can be seen as isVisible() turning
        // false.
        window.show();
        // Exactly as many OK answers as boxes expected: a missing box leaves one answer unused, an
        // extra box fails through the handler.
        answerOk(int(c.messages.size()));
        child<QPushButton>(window, "超级按钮1")->click();

        EXPECT_EQ(shownTexts(), c.messages);
        for (const auto& message : testing_ui::shownMessages()) {
            EXPECT_EQ(message.flags, 64);
            EXPECT_EQ(message.title, infoTitle);
        }
        // With changed true the new text must match and the old must not; for example "574","",""
        // stores the empty password and "574" stops matching.
        EXPECT_EQ(passwordIs(admin, QString::fromUtf8(c.newPassword)), c.changed);
        // Exactly one of old and new matches after each case, so a partial write that keeps both
        // would fail.
        EXPECT_EQ(passwordIs(admin, adminPassword), !c.changed);
        // The window closes only after a change; a wrong old password empties its box.
        EXPECT_EQ(window.isVisible(), !c.changed);
        // The old-password box is checked only in cases whose messages include the
        // wrong-old-password box.
        if (c.messages.contains(QStringLiteral("原密码输入错误！"))) {
            EXPECT_TRUE(oldBox->text().isEmpty());
        }
    }
}

// Shows that after a change the clear text appears neither in the table files nor in any box;
// passwordMatches still accepts it.
TEST_F(Operators, AChangedPasswordIsStoredAsAHashOnly)
{
    ChangePasswordWindow window;
    child<QLineEdit>(window, "编辑框1")->setText(adminPassword);
    child<QLineEdit>(window, "编辑框2")->setText(QStringLiteral("secret-Zq81"));
    child<QLineEdit>(window, "编辑框3")->setText(QStringLiteral("secret-Zq81"));
    answerOk();
    // confirm() is called directly and the window is never shown, so only the stored result is
    // checked here.
    window.confirm();
    ASSERT_TRUE(passwordIs(admin, QStringLiteral("secret-Zq81")));
    // QByteArray::contains with an ASCII literal searches raw bytes; the password is plain ASCII,
    // so its stored bytes would show up whatever the text encoding.
    EXPECT_FALSE(operatorTableBytes().contains("secret-Zq81"));
    for (const auto& message : testing_ui::shownMessages())
        EXPECT_FALSE(message.text.contains(QStringLiteral("secret-Zq81")));
}

TEST_F(Operators, AccountsWindowListsTheOperatorsAndAddsWithBrowseOnly)
{
    OperatorAccountsWindow window;
    // create() must succeed before the controls are looked up; it fills the list from the table.
    ASSERT_TRUE(window.create());
    auto* list = child<QListWidget>(window, "列表框1");
    // A fresh data directory lists only the administrator.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), admin);
    EXPECT_EQ(child<QLineEdit>(window, "编辑框2")->echoMode(), QLineEdit::Password);

    child<QLineEdit>(window, "编辑框1")->setText(QStringLiteral("张三"));
    child<QLineEdit>(window, "编辑框2")->setText(QStringLiteral("zs1"));
    // A successful add raises no box, grows the list, empties both boxes and appends the name
    // after the existing ones in the table.
    window.addOperator();
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(child<QLineEdit>(window, "编辑框1")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(window, "编辑框2")->text().isEmpty());
    EXPECT_EQ(operators::operatorNames().value_or(QStringList()), (QStringList { admin, QStringLiteral("张三") }));
    EXPECT_TRUE(passwordIs(QStringLiteral("张三"), QStringLiteral("zs1")));
    // A new operator gets the code 否, the lowest level in the rights window's radio buttons.
    EXPECT_EQ(storedCode(QStringLiteral("张三")), QStringLiteral("否"));
    // The new password is absent from the table files in clear.
    EXPECT_FALSE(operatorTableBytes().contains("zs1"));

    // The same name again is refused; with a trailing blank it is another operator.
    struct Case
    {
        // Cases run one after another on the same window, so an accepted case stays in the list
        // for the next ones.
        QString name;
        QString password;
        // An empty message means the add is accepted with no box.
        QString message; // empty: accepted
    } cases[] = {
        { QStringLiteral("张三"), QStringLiteral("x"), QStringLiteral("用户名不能重复！") },
        { QStringLiteral("张三 "), QStringLiteral("x"), QString() },
        { QStringLiteral("李四"), QString(), QStringLiteral("操作员资料填写不全！") },
        { QString(), QStringLiteral("x"), QStringLiteral("操作员资料填写不全！") },
        // The name of the first record is also checked against the list first.
        { admin, QString(), QStringLiteral("用户名不能重复！") },
    };
    // Order of checks, from the cases: a duplicate name is refused even when the password is
    // empty, so the duplicate check comes before the completeness check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        resetRecords();
        // Counted before each case because accepted cases make the list grow.
        const int before = list->count();
        child<QLineEdit>(window, "编辑框1")->setText(c.name);
        child<QLineEdit>(window, "编辑框2")->setText(c.password);
        // An accepted case queues no answer, so any box it raised would fail the test.
        answerOk(c.message.isEmpty() ? 0 : 1);
        window.addOperator();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
            EXPECT_EQ(list->count(), before + 1);
        } else {
            ASSERT_EQ(testing_ui::shownMessages().size(), 1);
            EXPECT_EQ(testing_ui::shownMessages()[0].text, c.message);
            EXPECT_EQ(testing_ui::shownMessages()[0].flags, 64);
            EXPECT_EQ(testing_ui::shownMessages()[0].title, infoTitle);
            EXPECT_EQ(list->count(), before);
        }
    }
    // After all cases the list and the table agree: admin, 张三 and "张三 " make three names.
    EXPECT_EQ(operators::operatorNames().value_or(QStringList()).size(), list->count());
}

// Names that hold a path separator, are "." or "..", or hold a tab or a NUL are refused with a box
// whose text starts with 用户名不能含有, and none reaches the table.
TEST_F(Operators, ANameThatCouldLeaveTheOperatorFoldersIsRefused)
{
    OperatorAccountsWindow window;
    ASSERT_TRUE(window.create());
    // The last name begins with a NUL character, built with QChar(0) since a literal would end at
    // it.
    const QString names[]
        = { QStringLiteral("../逃出"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral(".."),
              QStringLiteral("."), QStringLiteral("tab\there"), QString(QChar(0)) + QStringLiteral("x") };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        resetRecords();
        child<QLineEdit>(window, "编辑框1")->setText(name);
        child<QLineEdit>(window, "编辑框2")->setText(QStringLiteral("pw"));
        answerOk();
        // Each name has a password, so no other refusal can come first.
        window.addOperator();
        ASSERT_EQ(testing_ui::shownMessages().size(), 1);
        EXPECT_TRUE(testing_ui::shownMessages()[0].text.startsWith(QStringLiteral("用户名不能含有")));
        // The list stays at the administrator alone after every refused name.
        EXPECT_EQ(child<QListWidget>(window, "列表框1")->count(), 1);
    }
    EXPECT_EQ(operators::operatorNames().value_or(QStringList()), QStringList { admin });
    // Dots inside a name lead nowhere and are accepted.
    EXPECT_TRUE(operators::isSafeOperatorName(QStringLiteral("王.五..")));
}

// A password typed into the accounts window matches at once through passwordMatches, with no
// window of its own still open.
TEST_F(Operators, ANewOperatorCanAtOnceBeFoundWithHisPassword)
{
    addOperatorThroughWindow(QStringLiteral("新人"), QStringLiteral("n1"));
    EXPECT_TRUE(passwordIs(QStringLiteral("新人"), QStringLiteral("n1")));
    EXPECT_FALSE(passwordIs(QStringLiteral("新人"), QStringLiteral("n2")));
    // An unknown name gives a definite no rather than an empty optional, since passwordIs fails
    // the test on an empty one.
    EXPECT_FALSE(passwordIs(QStringLiteral("无此人"), QStringLiteral("n1")));
}

// Deleting an operator removes his files in 记事本, 通讯录 and 通讯录备份, both .edb and .edt, and leaves
// other operators' files and record alone.
TEST_F(Operators, DeletingAnOperatorRemovesHisDiaryAndAddressBooks)
{
    addOperatorThroughWindow(QStringLiteral("张三"), QStringLiteral("1"));
    addOperatorThroughWindow(QStringLiteral("李四"), QStringLiteral("2"));
    // The backup folder is created here before files are written into it.
    QDir().mkpath(data.file("通讯录备份"));
    const QStringList hisFiles { QStringLiteral("记事本/张三.edb"), QStringLiteral("记事本/张三.edt"),
        QStringLiteral("通讯录/张三.edb"), QStringLiteral("通讯录备份/张三.edb") };
    const QStringList othersFiles { QStringLiteral("记事本/李四.edb"), QStringLiteral("通讯录/李四.edb") };
    for (const QString& file : hisFiles + othersFiles) {
        // Opened write-only only to create an empty file; what the files hold does not matter,
        // only whether they exist.
        QFile f(data.file(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }

    OperatorAccountsWindow window;
    ASSERT_TRUE(window.create());
    auto* list = child<QListWidget>(window, "列表框1");
    // Listed in table order: admin at row 0, 张三 at row 1, 李四 at row 2.
    ASSERT_EQ(list->count(), 3);

    // Nothing selected; then the administrator, refused before the question.
    answerOk(2);
    window.deleteOperator();
    list->setCurrentRow(0);
    window.deleteOperator();
    EXPECT_EQ(
        shownTexts(), (QStringList { QStringLiteral("请选择要删除的项目！"), QStringLiteral("管理员不能删除！") }));

    // Cancel keeps everything.
    resetRecords();
    list->setCurrentRow(1);
    // Cancel on the confirmation question ends the delete with nothing removed.
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    window.deleteOperator();
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    EXPECT_EQ(testing_ui::shownMessages()[0].text,
        QStringLiteral("删除操作员后，与之相对应的通讯录和记事本信息也将一同删除，您确认删除吗？"));
    // The question box uses different flags from the information boxes and an empty title.
    EXPECT_EQ(testing_ui::shownMessages()[0].flags, 33);
    EXPECT_TRUE(testing_ui::shownMessages()[0].title.isEmpty());
    EXPECT_EQ(list->count(), 3);
    for (const QString& file : hisFiles)
        EXPECT_TRUE(QFile::exists(data.file(file)));

    resetRecords();
    // Row 1 is still selected from the cancelled attempt, so this delete acts on 张三.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    window.deleteOperator();
    // Every one of his four files is gone, including the .edt file and the copy in the backup
    // folder.
    for (const QString& file : hisFiles)
        EXPECT_FALSE(QFile::exists(data.file(file))) << file.toStdString();
    for (const QString& file : othersFiles)
        EXPECT_TRUE(QFile::exists(data.file(file))) << file.toStdString();
    EXPECT_EQ(operators::operatorNames().value_or(QStringList()), (QStringList { admin, QStringLiteral("李四") }));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("李四"));
    // After a delete no row stays selected, so a second click cannot remove the next operator by
    // accident.
    EXPECT_TRUE(list->selectedItems().isEmpty());

    // An operator who never had a diary or an address book is deleted all the same.
    resetRecords();
    // Row 1 is now 李四, the row below the deleted one having moved up.
    list->setCurrentRow(1);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    // With his diary and address book removed first, the delete has no file of his to remove.
    QFile::remove(data.file("记事本/李四.edb"));
    QFile::remove(data.file("通讯录/李四.edb"));
    window.deleteOperator();
    EXPECT_EQ(operators::operatorNames().value_or(QStringList()), QStringList { admin });
}

// The rights window shows each operator's stored code on the radio buttons, saves only the
// selected operator's level, and refuses to change the administrator's level.
TEST_F(Operators, RightsWindowShowsStoresAndProtectsTheLevels)
{
    addOperatorThroughWindow(QStringLiteral("张三"), QStringLiteral("1"));
    addOperatorThroughWindow(QStringLiteral("李四"), QStringLiteral("2"));
    // Written directly, so the window starts with three different codes: 是 for admin, 否 for 张三 and
    // 半 for 李四.
    ASSERT_TRUE(operators::writePermissionCode(QStringLiteral("李四"), QStringLiteral("半")));

    OperatorRightsWindow window;
    ASSERT_TRUE(window.create());
    auto* list = child<QListWidget>(window, "列表框1");
    // The code each button stands for, from the checks below: 单选框3 gives 是, 单选框2 gives 半, 单选框1
    // gives 否.
    auto* all = child<QRadioButton>(window, "单选框3");
    auto* half = child<QRadioButton>(window, "单选框2");
    auto* browse = child<QRadioButton>(window, "单选框1");
    EXPECT_EQ(all->text(), QStringLiteral("全部操作"));
    EXPECT_EQ(half->text(), QStringLiteral("除录入、修改、删除外的所有操作"));
    EXPECT_EQ(browse->text(), QStringLiteral("只允许浏览当前在职职工资料"));
    // Row 0 is selected on creation, so the administrator's code is shown at once.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(window.chosenPermissionCode(), QStringLiteral("是"));

    // Selecting a row reads that operator's stored code again and checks its button.
    list->setCurrentRow(1);
    EXPECT_TRUE(browse->isChecked());
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(window.chosenPermissionCode(), QStringLiteral("否"));
    list->setCurrentRow(2);
    EXPECT_TRUE(half->isChecked());
    EXPECT_EQ(window.chosenPermissionCode(), QStringLiteral("半"));

    // A level clicked but not saved is lost when another operator is selected.
    all->click();
    // chosenPermissionCode follows the checked button, not the stored code.
    EXPECT_EQ(window.chosenPermissionCode(), QStringLiteral("是"));
    list->setCurrentRow(1);
    list->setCurrentRow(2);
    EXPECT_TRUE(half->isChecked());
    EXPECT_EQ(storedCode(QStringLiteral("李四")), QStringLiteral("半"));

    // Saving one operator's level.
    list->setCurrentRow(1);
    // Setting 张三 to 半 and saving writes only his record; 李四 keeps his own 半.
    half->click();
    answerOk();
    // The save button raises one box confirming the save.
    child<QPushButton>(window, "超级按钮1")->click();
    EXPECT_EQ(shownTexts(), QStringList { QStringLiteral("已经保存设置！") });
    EXPECT_EQ(storedCode(QStringLiteral("张三")), QStringLiteral("半"));
    EXPECT_EQ(storedCode(QStringLiteral("李四")), QStringLiteral("半"));

    // The administrator's level cannot be changed: the radio buttons go back to 全部操作.
    resetRecords();
    // Row 0 is the administrator; choosing a lower button for him is undone on save.
    list->setCurrentRow(0);
    browse->click();
    answerOk();
    window.saveLevel();
    EXPECT_EQ(shownTexts(), QStringList { QStringLiteral("管理员权限不能修改！") });
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(browse->isChecked());
    EXPECT_EQ(window.chosenPermissionCode(), QStringLiteral("是"));
    EXPECT_EQ(storedCode(admin), QStringLiteral("是"));
}

TEST_F(Operators, AStoredTextThatIsNoLevelLeavesTheChoiceAsItWas)
{
    addOperatorThroughWindow(QStringLiteral("张三"), QStringLiteral("1"));
    // 全部 is not one of the three codes 是, 半 and 否, so no button matches it.
    ASSERT_TRUE(operators::writePermissionCode(QStringLiteral("张三"), QStringLiteral("全部")));
    OperatorRightsWindow window;
    ASSERT_TRUE(window.create());
    // Clicking 单选框2 first shows that selecting the operator with the unmatched code leaves that
    // choice untouched rather than clearing all buttons.
    child<QRadioButton>(window, "单选框2")->click();
    // Row 1 is 张三, whose record holds the unmatched text.
    child<QListWidget>(window, "列表框1")->setCurrentRow(1);
    EXPECT_TRUE(child<QRadioButton>(window, "单选框2")->isChecked());
    EXPECT_EQ(window.chosenPermissionCode(), QStringLiteral("半"));
}

// A rights field that cannot be deciphered raises an error box and asks the program to end with
// code 1 as soon as that operator is selected.
TEST_F(Operators, ADamagedLevelIsReportedAndEndsTheProgram)
{
    addOperatorThroughWindow(QStringLiteral("张三"), QStringLiteral("1"));
    {
        // Scoped so the table is closed before the window opens it.
        RecordTable dlmm;
        ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)));
        // Record 2 is 张三's, added after the administrator's.
        ASSERT_TRUE(dlmm.gotoRecord(2));
        // Enciphered under another key: it does not decipher.
        ASSERT_TRUE(datastore::writeEnciphered(dlmm, datastore::operatorRightsField, QStringLiteral("是"),
            InstallationSettings::get().passwordKey + QStringLiteral("x")));
    }
    OperatorRightsWindow window;
    ASSERT_TRUE(window.create());
    // The error box needs a queued answer or the handler fails the test.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    child<QListWidget>(window, "列表框1")->setCurrentRow(1);
    ASSERT_EQ(testing_ui::shownMessages().size(), 1);
    // A different flag value from the information boxes.
    EXPECT_EQ(testing_ui::shownMessages()[0].flags, 16);
    // programEndRequested records the exit code asked for; 1 here.
    EXPECT_EQ(testing_ui::programEndRequested(), std::optional<int>(1));
}
