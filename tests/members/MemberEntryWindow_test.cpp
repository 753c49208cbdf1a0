/*
 * Drives MemberEntryWindow through its toolbar actions and form, checking what the confirm action
 * refuses, what it appends to the member table and what stays on the form afterwards. SetUp opens
 * a fresh window for each test. The test then types into the numbered form boxes through
 * setFieldText or setValues and triggers 确认添加. Messages and file dialogs are recorded by
 * ui::testing rather than shown, so their answers must be queued with setNextMessageAnswer or
 * setNextFileName before the action that asks. Results are read back from the stored table through
 * the memberfixtures helpers.
 */
#include "tests/members/MemberFixtures.h"
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/DateTime.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/CategoryListEditorWindow.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"
#include "members/windows/MemberEntryWindow.h"
#include "members/windows/MemberFormFields.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace memberfixtures;
namespace testing_ui = ui::testing;

namespace {

// Looks only on the toolbar named 工具条1; the first action whose text equals the caption wins, and
// null comes back when the toolbar or the caption is absent.
QAction* toolbarButton(QWidget& window, const QString& caption)
{
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("工具条1"));
    if (!bar)
        return nullptr;
    for (QAction* action : bar->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// Texts of the messages recorded so far, in the order shown, with flags and titles dropped.
QStringList messageTexts()
{
    QStringList texts;
    for (const auto& m : testing_ui::shownMessages())
        texts << m.text;
    return texts;
}

// Items from index 0 up; a combo box with no items gives an empty list.
QStringList itemsOf(QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Each test gets its own parentless entry window, shown before the test body; TearDown deletes it
// before WindowTest tears down, so the window never outlives that state.
class MemberEntryWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = std::make_unique<MemberEntryWindow>(nullptr);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        WindowTest::TearDown();
    }

    // Positions are the form's 1-based field numbers, matching the box names b1 to b31; the tests
    // use 2 for the card number and 3 for the name.
    void type(int position, const QString& text) { window->form()->setFieldText(position, text); }
    // Triggering the action runs the confirm synchronously, so its stored rows and messages can be
    // checked on the next line.
    void confirm() { toolbarButton(*window, QStringLiteral("确认添加"))->trigger(); }
    // Focus is only reported inside the active window, which is why tests that check it call
    // setActiveWindow first.
    bool hasFocus(int position) const { return window->form()->box(position)->hasFocus(); }

    std::unique_ptr<MemberEntryWindow> window;
};

TEST_F(MemberEntryWindowTest, ToolbarHasTheTwoButtonsAndFocusStartsInTheFirstBox)
{
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("工具条1"));
    ASSERT_NE(bar, nullptr);
    QStringList captions;
    for (QAction* action : bar->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList { QStringLiteral("确认添加"), QStringLiteral("取消退出") }));
    // Focus reaches a widget only in the active window, so the window is activated and then polled
    // for up to ten seconds instead of checked at once.
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasFocus(1); }, 10000));
    // One box per text field, b1 to b31, plus the picture frame 图片框1 for the photo.
    for (int position = 1; position <= 31; ++position)
        EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("b%1").arg(position)), nullptr) << position;
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("图片框1")), nullptr);
}

// The checks run in this order, each refusing alone and writing nothing.
TEST_F(MemberEntryWindowTest, RefusesMissingCardNumberThenMissingNameThenCardNumberInUse)
{
    // A stored A100 makes the last two cases collide on card number; because the name check runs
    // first, A100 with no name still reports the name.
    addStoredMember(sampleMember(QStringLiteral("A100"), QStringLiteral("王五")));
    // A name made only of ordinary and ideographic spaces counts as missing, so the name check
    // ignores both kinds of space.
    const struct
    {
        QString card;
        QString name;
        QString message;
        int focus;
    } cases[] = {
        { {}, {}, QStringLiteral("卡号必须输入！"), 2 },
        { {}, QStringLiteral("李四"), QStringLiteral("卡号必须输入！"), 2 },
        { QStringLiteral("A200"), {}, QStringLiteral("姓名必须输入！"), 3 },
        { QStringLiteral("A200"), QStringLiteral("  \u3000 "), QStringLiteral("姓名必须输入！"), 3 },
        { QStringLiteral("A100"), {}, QStringLiteral("姓名必须输入！"), 3 },
        { QStringLiteral("A100"), QStringLiteral("李四"), QStringLiteral("当前卡号已经被使用，卡号不能重复！"), 2 },
    };
    QApplication::setActiveWindow(window.get());
    for (const auto& c : cases) {
        // The record of shown messages grows across the loop, so only those added in this
        // iteration are compared.
        const int seen = int(testing_ui::shownMessages().size());
        // Each refusal shows one message that waits for an answer, so one Ok is queued per case.
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        type(2, c.card);
        type(3, c.name);
        // Field 7 gets a marker text that must survive the refusal, proving the form is not
        // cleared.
        type(7, QStringLiteral("中国"));
        confirm();
        const auto shown = testing_ui::shownMessages().mid(seen);
        ASSERT_EQ(shown.size(), 1) << c.card.toStdString() << "/" << c.name.toStdString();
        EXPECT_EQ(shown[0].text, c.message);
        // Refusals carry flag value 64 and an empty title, unlike the overlong-field error below,
        // which carries 16.
        EXPECT_EQ(shown[0].flags, 64);
        EXPECT_TRUE(shown[0].title.isEmpty());
        // Focus moves to the box at fault: 2 for both card number problems, 3 for the name.
        EXPECT_TRUE(QTest::qWaitFor([&] { return hasFocus(c.focus); }, 10000)) << c.message.toStdString();
        EXPECT_EQ(window->form()->fieldText(7), QStringLiteral("中国")) << "the form keeps its contents";
        // After every refusal the table still holds only the A100 record.
        EXPECT_EQ(storedCardNumbers(), QStringList { QStringLiteral("A100") });
    }
}

TEST_F(MemberEntryWindowTest, AppendsOneMemberInFieldOrderAndEmptiesTheForm)
{
    // The photo bytes hold embedded zero bytes and are not a readable picture; the explicit length
    // 14 keeps the first zero inside the literal, and the append must still keep every byte.
    QByteArray photo("GIF89a\x01\x00\x01\x00\x00\xff\x00,", 14);
    photo.append('\0').append("not really a picture");
    // Card and name are typed with leading and trailing spaces, and the name also has inner
    // ordinary and ideographic spaces.
    memberrecords::MemberValues typed = sampleMember(QStringLiteral(" 007 "), QStringLiteral(" 张 三\u3000丰 "), photo);
    window->form()->setValues(typed);
    confirm();
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty()) << "no message confirms the append";

    const auto stored = storedMembers();
    ASSERT_EQ(stored.size(), 1);
    memberrecords::MemberValues expected = typed;
    // texts is 0-based, so index 2 is field 3: only the name changes on storing, losing every
    // space, while the card number keeps its spaces.
    expected.texts[2] = QStringLiteral("张三丰");
    EXPECT_EQ(stored[0], expected) << "card number as typed, name without spaces, photo bytes unchanged";

    // A successful append empties all 31 boxes and the photo, but the sex list keeps its two fixed
    // items.
    for (int position = 1; position <= 31; ++position)
        EXPECT_TRUE(window->form()->fieldText(position).isEmpty()) << position;
    EXPECT_TRUE(window->form()->photo().isEmpty());
    EXPECT_TRUE(window->isVisible()) << "the window stays open for the next member";
    EXPECT_EQ(itemsOf(window->form()->list(4)), (QStringList { QStringLiteral("男"), QStringLiteral("女") }));

    // Confirming the now empty form is refused with the card number message and adds nothing,
    // showing the form really was cleared.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    confirm();
    EXPECT_EQ(messageTexts(), QStringList { QStringLiteral("卡号必须输入！") });
    EXPECT_EQ(storedMembers().size(), 1);
}

// The date boxes stay free text, but a text that reads as no date is stored only when the operator says so.
TEST_F(MemberEntryWindowTest, ADateThatReadsAsNoDateIsStoredOnlyAfterTheQuestion)
{
    // Each case changes one date box, field 1 or field 5, of an otherwise valid member; the cases
    // with no question include an unpadded date, a written Chinese date and an empty box.
    const struct
    {
        int position;
        const char* text;
        const char* question; // nothing: stored without a question
    } cases[] = {
        { 1, "2023-02-30", "登记时间“2023-02-30”不是有效的日期，仍要按原样保存吗？" },
        { 5, "去年春天", "出生年月日“去年春天”不是有效的日期，仍要按原样保存吗？" },
        { 5, "1980-2-29", nullptr },
        { 5, "1980年2月9日", nullptr },
        { 1, "", nullptr },
    };
    QApplication::setActiveWindow(window.get());
    int card = 0;
    for (const auto& c : cases) {
        // A new card number per case keeps the cases from tripping the in-use check.
        const QString number = QStringLiteral("D%1").arg(++card);
        memberrecords::MemberValues typed = sampleMember(number, QStringLiteral("赵六"));
        typed.texts[c.position - 1] = QString::fromUtf8(c.text);
        const int seen = int(testing_ui::shownMessages().size());
        if (c.question) {
            // Cancel goes back to the box; nothing is stored and the form keeps what was typed.
            window->form()->setValues(typed);
            // Cancel on the question returns to the form without storing anything.
            testing_ui::setNextMessageAnswer(ui::answers::Cancel);
            confirm();
            const auto shown = testing_ui::shownMessages().mid(seen);
            ASSERT_EQ(shown.size(), 1) << c.text;
            EXPECT_EQ(shown[0].text, QString::fromUtf8(c.question));
            // The question combines Question with OkCancel, unlike the single-answer refusal
            // messages.
            EXPECT_EQ(shown[0].flags, ui::messageflags::Question | ui::messageflags::OkCancel);
            EXPECT_FALSE(storedCardNumbers().contains(number)) << c.text;
            EXPECT_EQ(window->form()->fieldText(c.position), QString::fromUtf8(c.text));
            EXPECT_TRUE(QTest::qWaitFor([&] { return hasFocus(c.position); }, 1000)) << c.text;
            // Ok is queued for the second confirm, which asks again and this time stores.
            testing_ui::setNextMessageAnswer(ui::answers::Ok);
        }
        // For the questioned cases this refills the values the cancel left in place; for the
        // others it is the first fill.
        window->form()->setValues(typed);
        confirm();
        // A questioned case adds exactly two messages, the cancelled one and the accepted one; the
        // other cases add none.
        EXPECT_EQ(testing_ui::shownMessages().size(), seen + (c.question ? 2 : 0)) << c.text;
        ASSERT_TRUE(storedCardNumbers().contains(number)) << c.text;
        // The date text is stored exactly as typed, never rewritten into a normal date form.
        EXPECT_EQ(storedMembers().last().text(c.position), QString::fromUtf8(c.text)) << "stored as typed";
    }
}

TEST_F(MemberEntryWindowTest, CardNumbersDifferingBySpacesAreDifferentMembers)
{
    // Card numbers keep their spaces, so these three differ and none is refused as already in use.
    for (const QString& card : { QStringLiteral(" 8"), QStringLiteral("8"), QStringLiteral("8 ") }) {
        type(2, card);
        type(3, QStringLiteral("赵六"));
        confirm();
    }
    EXPECT_TRUE(testing_ui::shownMessages().isEmpty());
    EXPECT_EQ(storedCardNumbers(), (QStringList { QStringLiteral(" 8"), QStringLiteral("8"), QStringLiteral("8 ") }));
}

TEST_F(MemberEntryWindowTest, AnOverlongFieldIsReportedAndTheFormKept)
{
    type(2, QStringLiteral("9"));
    type(3, QStringLiteral("钱七"));
    type(4, QStringLiteral("男男男男男")); // 10 bytes where the field holds 4
    // The Ok answers the error message about the overlong field.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    confirm();
    const auto shown = testing_ui::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].flags, 16);
    // The message names the field by its name, 性别, rather than by its position.
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("性别"))) << shown[0].text.toStdString();
    EXPECT_TRUE(storedMembers().isEmpty());
    EXPECT_EQ(window->form()->fieldText(3), QStringLiteral("钱七"));
}

TEST_F(MemberEntryWindowTest, PhotoButtonsReadTheChosenFileWholeAndClear)
{
    // A picture with bytes behind it that no viewer needs: stored all the same, unchanged.
    const QByteArray bytes = pictureBytes("BMP") + QByteArray(1, '\0') + "tail";
    // The picture is written under a .bmp name so that the open-file dialog can be answered with
    // that path.
    QFile file(data.file(QStringLiteral("照片.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    auto* add = window->findChild<QPushButton*>(QStringLiteral("超级按钮1"));
    auto* clear = window->findChild<QPushButton*>(QStringLiteral("超级按钮2"));
    ASSERT_TRUE(add && clear);
    EXPECT_EQ(add->text(), QStringLiteral("加入照片"));
    EXPECT_EQ(clear->text(), QStringLiteral("清除照片"));
    EXPECT_FALSE(add->icon().isNull());

    // The next open-file dialog is answered with this path, and its title, filter and open mode
    // are recorded.
    testing_ui::setNextFileName(file.fileName());
    add->click();
    EXPECT_EQ(window->form()->photo(), bytes);
    const auto dialogs = testing_ui::shownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("选择照片"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("图片(*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp"));

    // nullopt answers the dialog as cancelled.
    testing_ui::setNextFileName(std::nullopt);
    add->click();
    EXPECT_EQ(window->form()->photo(), bytes) << "a cancelled dialog leaves the photo";

    // A path that does not exist yields one message, answered Ok, and keeps the photo from the
    // first pick.
    testing_ui::setNextFileName(data.file(QStringLiteral("没有这个文件.jpg")));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    add->click();
    EXPECT_EQ(window->form()->photo(), bytes) << "an unreadable file leaves the photo";
    EXPECT_EQ(testing_ui::shownMessages().size(), 1);

    // A file that holds no picture, whatever its name says, is refused with a message.
    for (const QByteArray& notAPicture :
        { QByteArray("BM") + QByteArray(300, '\x7f'), QByteArray("\xff\xd8\xff\xe0 not a whole jpeg"), QByteArray() }) {
        QFile fake(data.file(QStringLiteral("假照片.jpg")));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write(notAPicture);
        fake.close();
        // Messages are counted from here so that each refused file adds exactly one.
        const int seen = int(testing_ui::shownMessages().size());
        testing_ui::setNextFileName(fake.fileName());
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        add->click();
        EXPECT_EQ(window->form()->photo(), bytes) << notAPicture.toStdString();
        ASSERT_EQ(testing_ui::shownMessages().size(), seen + 1);
        EXPECT_EQ(testing_ui::shownMessages().last().text,
            QStringLiteral("文件 %1 不是图片，不能作为照片。").arg(fake.fileName()));
    }

    // The photo still held from the first pick is stored with the member, unchanged and with its
    // trailing bytes.
    type(2, QStringLiteral("P1"));
    type(3, QStringLiteral("孙八"));
    confirm();
    ASSERT_EQ(storedMembers().size(), 1);
    EXPECT_EQ(storedMembers()[0].photo, bytes);

    // The photo is filled again before clearing, because the append just above already emptied the
    // form.
    window->form()->setPhoto(bytes);
    clear->click();
    EXPECT_TRUE(window->form()->photo().isEmpty());
}

// Both ways out refresh the main list; until then a new member is not listed.
TEST_F(MemberEntryWindowTest, ClosingRefreshesTheMemberListBothWays)
{
    // The fixture's parentless window is dropped; each entry window here is built with the main
    // window for both constructor arguments.
    window.reset();
    const std::unique_ptr<MainWindow> main(newMainWindow());
    // The first pass leaves by 取消退出 and the second by the title-bar close; the second pass starts
    // with T1 already listed, so before is 1.
    for (const bool byTitleBar : { false, true }) {
        MemberEntryWindow entry(main.get(), main.get());
        entry.show();
        const QString card = byTitleBar ? QStringLiteral("T2") : QStringLiteral("T1");
        entry.form()->setFieldText(2, card);
        entry.form()->setFieldText(3, QStringLiteral("周九"));
        toolbarButton(entry, QStringLiteral("确认添加"))->trigger();
        // The confirm has stored the member, but the main list is not refreshed yet.
        const int before = main->memberListRowCount();
        EXPECT_EQ(before, byTitleBar ? 1 : 0) << "listed only after the window closes";
        if (byTitleBar)
            entry.close();
        else
            toolbarButton(entry, QStringLiteral("取消退出"))->trigger();
        EXPECT_FALSE(entry.isVisible());
        // Either way out refreshes the list, adding exactly the new row, whose card number column
        // shows the typed number.
        EXPECT_EQ(main->memberListRowCount(), before + 1);
        EXPECT_EQ(main->memberListCellText(before, main->cardNumberColumn()), card);
    }
}

} // namespace
