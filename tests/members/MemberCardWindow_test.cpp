/*
 * Exercises the member card window that opens over the main window's member list. The card loads
 * the selected member, moves through the list with its toolbar, and saves edits after
 * confirmation, checking for duplicate card numbers and for edits made elsewhere. It also covers
 * operator rights, photo loading and enlarging, the per-member document folder, and card printing.
 * The fixture stores three members and builds the main window before the card. The testing layer
 * records every message box and answers each from a queue, so answers must be queued before the
 * click or construction that shows the box.
 */
#include "tests/common/UnreadableFile.h"
#include "tests/members/MemberFixtures.h"
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/grid/GridPrinter.h"
#include "foundation/logic/DataStore.h"

#include <QProcess>

#include "common/settings/InstallationSettings.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/ProgramState.h"
#include "members/logic/MemberRecords.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"
#include "members/windows/MemberFormFields.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

using namespace memberfixtures;
namespace testing_ui = ui::testing;

namespace {

// Operator name that SetUp makes current, so the card is opened under a name the stored operator
// table is expected to hold.
const QString administrator = QStringLiteral("管理员");

// Writes the rights code enciphered with the installation password key into the first record of
// the operator table. The ASSERTs return early from this void helper, so a failed open leaves the
// rights as they were and marks the test failed.
void setRights(const QString& code)
{
    records::RecordTable dlmm;
    ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)));
    ASSERT_TRUE(dlmm.firstRecord());
    ASSERT_TRUE(datastore::writeEnciphered(
        dlmm, datastore::operatorRightsField, code, InstallationSettings::get().passwordKey));
}

// Collects the card number of each query-result record in table order. EXPECT is used instead of
// ASSERT because gtest's fatal assertions need a void function. An empty table ends the loop at
// once, since firstRecord fails.
QStringList queryResultCardNumbers()
{
    QStringList numbers;
    records::RecordTable shown;
    EXPECT_TRUE(shown.open(datastore::dataPath(datastore::queryResultTable)));
    for (bool more = shown.firstRecord(); more && !shown.isAfterLastRecord(); more = shown.skipRecords(1))
        numbers << shown.readField(QStringLiteral("卡号")).text();
    return numbers;
}

// Three stored members listed in the main window.
class MemberCardWindowTest : public WindowTest
{
protected:
    // C3's photo is built with an explicit length of 9 so that the leading zero byte does not cut
    // the array short. This checks that photo bytes survive storage and loading whole. C2 has no
    // photo.
    void SetUp() override
    {
        WindowTest::SetUp();
        programState().currentOperatorName = administrator;
        members = { sampleMember(QStringLiteral("C1"), QStringLiteral("甲"), QByteArray("photo-1")),
            sampleMember(QStringLiteral("C2"), QStringLiteral("乙")),
            sampleMember(QStringLiteral("C3"), QStringLiteral("丙"), QByteArray("\x00\x01photo-3", 9)) };
        for (const auto& m : members)
            addStoredMember(m);
    }
    // The card was built with pointers to the main window, so it is released before the main
    // window.
    void TearDown() override
    {
        card.reset();
        main.reset();
        WindowTest::TearDown();
    }

    // The row count of 3 matches the three members SetUp stored. A failed ASSERT here leaves only
    // this helper, not the calling test.
    void openMain()
    {
        main.reset(newMainWindow());
        main->refreshMemberList();
        ASSERT_EQ(main->memberListRowCount(), 3);
    }
    // The card over row `row` of the list; `messages` answers for the boxes its loading shows.
    void openCard(int row, int messages = 0)
    {
        // The main window is built only when absent, so a test that opened it earlier, and then
        // changed the table, keeps that list.
        if (!main)
            openMain();
        main->setSelectedMemberRow(row);
        // The constructor already loads the member and may show boxes, so their answers have to be
        // queued before the window is made.
        for (int i = 0; i < messages; ++i)
            testing_ui::setNextMessageAnswer(ui::answers::Ok);
        card = std::make_unique<MemberCardWindow>(
            main.get(), main.get(), MemberCardWindow::ReportChoiceOpener(), main.get());
        card->show();
    }
    // Looks up an entry by its caption on the toolbar named 工具条1 and returns nullptr when no
    // action carries that text.
    QAction* entry(const QString& caption) const
    {
        for (QAction* a : card->findChild<QToolBar*>(QStringLiteral("工具条1"))->actions()) {
            if (a->text() == caption)
                return a;
        }
        return nullptr;
    }
    void click(const QString& caption) { entry(caption)->trigger(); }
    // Counts every box the testing layer has recorded so far. Tests that loop compare against a
    // count taken before each case.
    int messageCount() const { return int(testing_ui::shownMessages().size()); }
    QString lastMessage() const
    {
        const auto shown = testing_ui::shownMessages();
        // Returns an empty string when no box has been shown yet.
        return shown.isEmpty() ? QString() : shown.last().text;
    }

    // The values SetUp stored, in list order, so members[row] is what the card should show for
    // that row.
    QList<memberrecords::MemberValues> members;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<MemberCardWindow> card;
};

// The opener loads exactly one card window for a selected row and makes its number current. With
// no row selected, it shows the select-first message and loads no further window. expectDialog
// closes the card as soon as it appears.
TEST_F(MemberCardWindowTest, OpenerShowsTheCardOnlyForAStoredMember)
{
    openMain();
    main->setSelectedMemberRow(1);
    testing_ui::expectDialog([](QWidget& dialog) { dialog.close(); });
    openMemberCardWindow(main.get());
    ASSERT_EQ(testing_ui::loadedWindows().size(), 1);
    EXPECT_EQ(testing_ui::loadedWindows()[0].objectName, QStringLiteral("MemberCardWindow"));
    EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C2"));

    main->memberList()->setCurrentItem(nullptr);
    ASSERT_EQ(main->selectedMemberRow(), -1);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    openMemberCardWindow(main.get());
    EXPECT_EQ(lastMessage(), QStringLiteral("请先在会员列表中选择一个会员！"));
    EXPECT_EQ(testing_ui::loadedWindows().size(), 1) << "no empty card";
}

// Row 2 is C3, whose photo starts with zero bytes. The form must give back those exact values, set
// the hint on the photo box, and show no message.
TEST_F(MemberCardWindowTest, ShowsTheSelectedMemberWithPhotoAndHint)
{
    openCard(2);
    EXPECT_EQ(card->form()->values(), members[2]);
    EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C3"));
    EXPECT_EQ(card->form()->photoBox()->toolTip(), QStringLiteral("双击可以放大和还原图片"));
    EXPECT_EQ(messageCount(), 0);
}

// With 登记时间 listed first, the card number sits in column 1. The card must read it from there and
// still load C2 for row 1.
TEST_F(MemberCardWindowTest, TakesTheCardNumberFromColumnOneWhenRegistrationDateComesFirst)
{
    setDisplayFields({ QStringLiteral("登记时间"), QStringLiteral("卡号"), QStringLiteral("姓名") });
    openCard(1);
    EXPECT_EQ(main->cardNumberColumn(), 1);
    EXPECT_EQ(card->form()->values(), members[1]);
}

// Separators are written as "-" so that their places are checked too. Counting from zero, the
// entries run: 0 "-", 1 首记录, 2 上一记录, 3 下一记录, 4 尾记录, 5 "-", 6 预览卡片, 7 打印卡片, 8 打印报表, 9 "-", 10 保存修改,
// 11 "-", 12 退出, 13 "-". That is why toolbarEntry(10) is 保存修改.
TEST_F(MemberCardWindowTest, ToolbarHasItsFourteenEntriesInOrder)
{
    openCard(0);
    const auto actions = card->findChild<QToolBar*>(QStringLiteral("工具条1"))->actions();
    QStringList captions;
    for (QAction* a : actions)
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions.join(QLatin1Char(' ')),
        QStringLiteral("- 首记录 上一记录 下一记录 尾记录 - 预览卡片 打印卡片 打印报表 - 保存修改 - 退出 -"));
    EXPECT_EQ(card->toolbarEntry(10)->text(), QStringLiteral("保存修改"));
}

// Starting from row 1, the steps go next to 2, first to 0, next to 1, previous to 0 and last to 2.
// After each step the list row, the loaded values and the current card number must agree. text(2)
// is the card-number field.
TEST_F(MemberCardWindowTest, NavigationMovesTheListRowAndReloads)
{
    openCard(1);
    const struct
    {
        QString caption;
        int row;
    } steps[] = {
        { QStringLiteral("下一记录"), 2 },
        { QStringLiteral("首记录"), 0 },
        { QStringLiteral("下一记录"), 1 },
        { QStringLiteral("上一记录"), 0 },
        { QStringLiteral("尾记录"), 2 },
    };
    for (const auto& step : steps) {
        click(step.caption);
        EXPECT_EQ(main->selectedMemberRow(), step.row) << step.caption.toStdString();
        EXPECT_EQ(card->form()->values(), members[step.row]) << step.caption.toStdString();
        // text(2) is compared here because position 2 holds the card number, as the tests that
        // edit field 2 show.
        EXPECT_EQ(programState().currentCardNumber, members[step.row].text(2));
    }
    // Successful moves show no message at all.
    EXPECT_EQ(messageCount(), 0);
}

// Beyond the ends the row stays and the card keeps what it shows.
TEST_F(MemberCardWindowTest, NavigationBeyondTheEndsIsRefused)
{
    // At row 0 the previous entry is refused, and at row 2 the next entry is refused. Field 14 is
    // edited first so the test can see that the refused move does not reload the card and drop the
    // unsaved text.
    const struct
    {
        int row;
        QString caption;
        QString message;
    } cases[] = {
        { 0, QStringLiteral("上一记录"), QStringLiteral("已经是第一条记录！") },
        { 2, QStringLiteral("下一记录"), QStringLiteral("已经是最后一条记录！") },
    };
    // Each case rebuilds the card over the same main window; openCard only builds the main window
    // when it is absent.
    for (const auto& c : cases) {
        openCard(c.row);
        card->form()->setFieldText(14, QStringLiteral("未保存的修改"));
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        click(c.caption);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(main->selectedMemberRow(), c.row);
        EXPECT_EQ(card->form()->fieldText(14), QStringLiteral("未保存的修改"));
        EXPECT_EQ(programState().currentCardNumber, members[c.row].text(2));
    }
}

// The member table is emptied before the main window is built, so the list has no rows. Building
// the card then shows the select-first message at once, and the card holds no member.
TEST_F(MemberCardWindowTest, AnEmptyListRefusesFirstAndLast)
{
    records::RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable)));
    ASSERT_TRUE(table.removeAllRecords());
    table.close();
    main.reset(newMainWindow());
    main->refreshMemberList();
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    card = std::make_unique<MemberCardWindow>(
        main.get(), main.get(), MemberCardWindow::ReportChoiceOpener(), main.get());
    EXPECT_EQ(lastMessage(), QStringLiteral("请先在会员列表中选择一个会员！"));
    EXPECT_FALSE(card->hasMember());
    // First and last are refused with their own message on an empty list. Previous and next are
    // not tried here.
    for (const QString& caption : { QStringLiteral("首记录"), QStringLiteral("尾记录") }) {
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        click(caption);
        EXPECT_EQ(lastMessage(), QStringLiteral("列表中没有会员！"));
    }
    // Saving with no member loaded is refused, and nothing is added to the store.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(lastMessage(), QStringLiteral("卡片上没有会员档案，无法保存！"));
    EXPECT_TRUE(storedMembers().isEmpty());
}

// A listed row whose member was deleted meanwhile: nothing of it shows, nothing can be saved over another.
TEST_F(MemberCardWindowTest, ARowNamingNoStoredMemberShowsNothingAndSavesNothing)
{
    // The main window is opened first, so the list still shows C2 at row 1 after its record goes.
    // firstRecord then skipRecords(1) positions on the second record, C2, which is deleted and
    // purged.
    openMain();
    records::RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable)));
    ASSERT_TRUE(table.firstRecord() && table.skipRecords(1));
    ASSERT_TRUE(table.deleteRecords() && table.purgeDeletedRecords());
    table.close();

    // One answer is queued for the not-found box that loading shows.
    openCard(1, 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("没有找到卡号为<C2>的会员档案！"));
    EXPECT_FALSE(card->hasMember());
    // Positions 1 to 31 are checked, so no field from an earlier or other member is left on the
    // card.
    for (int position = 1; position <= 31; ++position)
        EXPECT_TRUE(card->form()->fieldText(position).isEmpty()) << position;

    // Even with values typed in, including a new card number, the save is refused. The store keeps
    // only C1 and C3.
    card->form()->setValues(sampleMember(QStringLiteral("C9"), QStringLiteral("新")));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(lastMessage(), QStringLiteral("卡片上没有会员档案，无法保存！"));
    EXPECT_EQ(storedMembers(), (QList<memberrecords::MemberValues> { members[0], members[2] }));
}

// The first Cancel must write nothing. The second save, answered Ok, raises the total to 2, so no
// extra box confirms the write. The name with spaces at both ends is stored exactly as typed.
TEST_F(MemberCardWindowTest, SaveAsksAndWritesEveryFieldOnOk)
{
    openCard(1);
    memberrecords::MemberValues edited = sampleMember(QStringLiteral("C2"), QStringLiteral(" 乙 二 "), "new-photo");
    // texts is indexed from zero, so texts[13] is field position 14.
    edited.texts[13] = QStringLiteral("新单位");
    card->form()->setValues(edited);

    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    click(QStringLiteral("保存修改"));
    ASSERT_EQ(messageCount(), 1);
    EXPECT_EQ(testing_ui::shownMessages()[0].text, QStringLiteral("您确定要修改<C2>的资料吗？"));
    // The recorded box flags and the empty title are compared as the card passes them.
    EXPECT_EQ(testing_ui::shownMessages()[0].flags, 33);
    EXPECT_TRUE(testing_ui::shownMessages()[0].title.isEmpty());
    EXPECT_EQ(storedMembers()[1], members[1]) << "declining writes nothing";

    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(messageCount(), 2) << "no message confirms the save";
    EXPECT_EQ(storedMembers(), (QList<memberrecords::MemberValues> { members[0], edited, members[2] }))
        << "the name is stored as typed";
    EXPECT_TRUE(card->isVisible());
}

// February 30 in field 5 does not read as a date. Cancelling the date question skips the save
// question, leaves the store unchanged and moves focus back to box 5.
TEST_F(MemberCardWindowTest, SaveAsksBeforeStoringADateThatReadsAsNoDate)
{
    openCard(1);
    card->form()->setFieldText(5, QStringLiteral("1990-02-30"));
    card->form()->setFieldText(14, QStringLiteral("新单位"));
    // Focus can only move into the box of an active window, so the card is made active first.
    QApplication::setActiveWindow(card.get());

    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    click(QStringLiteral("保存修改"));
    ASSERT_EQ(messageCount(), 1) << "no save question after going back";
    EXPECT_EQ(lastMessage(), QStringLiteral("出生年月日“1990-02-30”不是有效的日期，仍要按原样保存吗？"));
    EXPECT_EQ(storedMembers()[1], members[1]);
    // qWaitFor is used because the focus change arrives through the event loop, not during the
    // click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->form()->box(5)->hasFocus(); }, 1000));

    // Two answers are queued: Ok to keep the date as typed, then Ok to the save question. This
    // gives 3 boxes in all and stores both texts unchanged.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    ASSERT_EQ(messageCount(), 3);
    EXPECT_EQ(lastMessage(), QStringLiteral("您确定要修改<C2>的资料吗？"));
    EXPECT_EQ(storedMembers()[1].text(5), QStringLiteral("1990-02-30"));
    EXPECT_EQ(storedMembers()[1].text(14), QStringLiteral("新单位"));
}

// Renaming C1 must update the stored record, the current card number and the query-result table
// together.
TEST_F(MemberCardWindowTest, ChangedCardNumberIsSavedListedAndBecomesCurrent)
{
    openCard(0);
    card->form()->setFieldText(2, QStringLiteral("C1-新"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(
        storedCardNumbers(), (QStringList { QStringLiteral("C1-新"), QStringLiteral("C2"), QStringLiteral("C3") }));
    EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C1-新"));
    EXPECT_TRUE(queryResultCardNumbers().contains(QStringLiteral("C1-新")));

    // A second save finds the member under its new number.
    card->form()->setFieldText(8, QStringLiteral("上海"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(storedMembers()[0].text(8), QStringLiteral("上海"));
    EXPECT_EQ(storedMembers().size(), 3);
}

// The save refreshes the list; the browsing goes on from the saved member's row.
TEST_F(MemberCardWindowTest, NavigationAfterASaveGoesOnFromTheSavedMember)
{
    openCard(1);
    card->form()->setFieldText(2, QStringLiteral("C2-新"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(main->selectedMemberRow(), 1);
    click(QStringLiteral("下一记录"));
    EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C3"));
    click(QStringLiteral("上一记录"));
    click(QStringLiteral("上一记录"));
    EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C1"));
    EXPECT_EQ(messageCount(), 1);
}

// The duplicate test compares both the number without its spaces and the text that will be stored.
TEST_F(MemberCardWindowTest, SaveRefusesACardNumberAnotherMemberHolds)
{
    // A fourth member, " C5" with a leading space, is added so that exact stored text can be
    // compared against typed text.
    members << sampleMember(QStringLiteral(" C5"), QStringLiteral("戊"));
    // Worked cases: "C 3" without spaces is "C3", which C3 holds, so it is refused. " C5" equals
    // the stored text, so it is refused. "C5" equals neither " C5" nor its text without spaces
    // compared against stored " C5", so it is accepted. "C2 " without spaces is the member's own
    // number, so it is stored with the space.
    const struct
    {
        QString typed;
        bool refused;
    } cases[] = {
        { QStringLiteral("C3"), true },
        { QStringLiteral("C 3"), true }, // C3 once the spaces are gone
        { QStringLiteral(" C5"), true }, // exactly what another member has stored
        { QStringLiteral("C5"), false },
        { QStringLiteral("C2 "), false }, // only spaces added to its own number: stored with them
        { QStringLiteral("C2"), false },
    };
    for (const auto& c : cases) {
        // The windows of the previous case are dropped, and the table is recreated and refilled,
        // so each case starts from the same four members.
        card.reset();
        main.reset();
        ASSERT_TRUE(
            records::RecordTable::createTable(datastore::dataPath(datastore::memberTable), member::fieldDefinitions()));
        for (const auto& m : members)
            addStoredMember(m);
        main.reset(newMainWindow());
        main->refreshMemberList();
        openCard(1);
        ASSERT_EQ(programState().currentCardNumber, QStringLiteral("C2"));
        const int seen = messageCount();
        card->form()->setFieldText(2, c.typed);
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        // A refused save shows the save question first and then the duplicate warning, so two
        // answers are needed. An accepted save shows only the question.
        if (c.refused)
            testing_ui::setNextMessageAnswer(ui::answers::Ok);
        click(QStringLiteral("保存修改"));
        if (c.refused) {
            ASSERT_EQ(messageCount(), seen + 2) << c.typed.toStdString();
            EXPECT_EQ(lastMessage(), QStringLiteral("当前记录中的<卡号>有重复，请修改卡号！"));
            EXPECT_EQ(testing_ui::shownMessages().last().flags, 64);
            EXPECT_EQ(storedMembers(), members) << c.typed.toStdString();
            EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C2"));
            // After the refusal the typed number stays in the box for correction, and the current
            // number stays C2.
            EXPECT_EQ(card->form()->fieldText(2), c.typed) << "the boxes keep the edits";
        } else {
            EXPECT_EQ(messageCount(), seen + 1) << c.typed.toStdString();
            EXPECT_EQ(storedMembers()[1].text(2), c.typed);
            EXPECT_EQ(programState().currentCardNumber, c.typed);
        }
        // Whatever the case, no two stored card numbers may be equal. Building a set from the list
        // shows this when its size matches the list's.
        const QStringList numbers = storedCardNumbers();
        EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size())
            << "no two stored numbers alike";
    }
}

// C2 is removed after the card has loaded it. The save question is answered Ok, then the not-found
// box appears. No record is written or added, so only C1 and C3 remain.
TEST_F(MemberCardWindowTest, SaveOfAMemberDeletedMeanwhileWritesNothing)
{
    openCard(1);
    records::RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable)));
    ASSERT_TRUE(table.firstRecord() && table.skipRecords(1));
    ASSERT_TRUE(table.deleteRecords() && table.purgeDeletedRecords());
    table.close();

    card->form()->setFieldText(14, QStringLiteral("改"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(lastMessage(), QStringLiteral("没有找到卡号为<C2>的会员档案，修改没有保存！"));
    EXPECT_EQ(storedMembers(), (QList<memberrecords::MemberValues> { members[0], members[2] }));
}

// Another program (版式台's table view, say) writes field `position` of the member with card number `card`.
void writeElsewhere(const QString& card, int position, const QString& text)
{
    // Goes straight to the member table, finds the record by its card number and overwrites one
    // field, bypassing the card.
    records::RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable)));
    table.firstRecord();
    ASSERT_TRUE(table.findRecord(records::RecordFilter::fieldEquals(member::cardNumberPosition, card)));
    ASSERT_TRUE(table.writeField(position, records::Value(text)));
}

// Only 体重 is edited on the card, while 身高 changed in the table. The save writes 体重, keeps the
// outside 175cm and shows it on the card afterwards, so the card reloads after saving.
TEST_F(MemberCardWindowTest, AFieldChangedElsewhereAndLeftAloneIsKeptBySaveAndShownAfterIt)
{
    openCard(1);
    writeElsewhere(QStringLiteral("C2"), member::fieldPosition(QStringLiteral("身高")), QStringLiteral("175cm"));
    card->form()->setFieldText(member::fieldPosition(QStringLiteral("体重")), QStringLiteral("80kg"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(messageCount(), 1) << "only the save's own question";
    const memberrecords::MemberValues stored = storedMembers()[1];
    EXPECT_EQ(stored.text(member::fieldPosition(QStringLiteral("身高"))), QStringLiteral("175cm"));
    EXPECT_EQ(stored.text(member::fieldPosition(QStringLiteral("体重"))), QStringLiteral("80kg"));
    EXPECT_EQ(card->form()->values().text(member::fieldPosition(QStringLiteral("身高"))), QStringLiteral("175cm"));
    // A second save writes nothing back over it either.
    writeElsewhere(QStringLiteral("C2"), member::fieldPosition(QStringLiteral("身高")), QStringLiteral("176cm"));
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(storedMembers()[1].text(member::fieldPosition(QStringLiteral("身高"))), QStringLiteral("176cm"));
}

// 身高 differs on the card and in the table. The second box lists the stored, loaded and typed
// values. Cancel keeps 175cm.
TEST_F(MemberCardWindowTest, AFieldChangedBothElsewhereAndOnTheCardIsOverwrittenOnlyWhenTheUserAgrees)
{
    openCard(1);
    const int height = member::fieldPosition(QStringLiteral("身高"));
    const QString loaded = members[1].text(height);
    writeElsewhere(QStringLiteral("C2"), height, QStringLiteral("175cm"));
    card->form()->setFieldText(height, QStringLiteral("180cm"));

    testing_ui::setNextMessageAnswer(ui::answers::Ok); // 您确定要修改…
    testing_ui::setNextMessageAnswer(ui::answers::Cancel); // keep what the other program stored
    click(QStringLiteral("保存修改"));
    ASSERT_EQ(messageCount(), 2);
    const auto question = testing_ui::shownMessages()[1];
    EXPECT_EQ(question.flags, 33);
    EXPECT_TRUE(
        question.text.contains(QStringLiteral("身高：现在存的是“175cm”，卡片上原来是“%1”，您改为“180cm”").arg(loaded)))
        << question.text.toStdString();
    EXPECT_EQ(storedMembers()[1].text(height), QStringLiteral("175cm"));

    // The card still differs from the stored 175cm, so the conflict box appears again. Two Oks
    // give 4 boxes in all and write 180cm.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(messageCount(), 4);
    EXPECT_EQ(storedMembers()[1].text(height), QStringLiteral("180cm"));
}

// The pure save: 查询库 gets the new number before any list refresh.
TEST_F(MemberCardWindowTest, SaveReplacesAChangedNumberInTheQueryResult)
{
    openMain();
    main.reset();
    ASSERT_EQ(
        queryResultCardNumbers(), (QStringList { QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3") }));
    memberrecords::MemberValues values = members[1];
    values.texts[1] = QStringLiteral("C2 ");
    EXPECT_EQ(
        memberrecords::saveMember(QStringLiteral("C2"), members[1], values).outcome, memberrecords::SaveOutcome::Saved);
    // "C2 " replaces C2 in the same place in the query result, and loading by the old number now
    // finds nothing.
    EXPECT_EQ(
        queryResultCardNumbers(), (QStringList { QStringLiteral("C1"), QStringLiteral("C2 "), QStringLiteral("C3") }));
    EXPECT_EQ(memberrecords::loadMember(QStringLiteral("C2 ")).values, values);
    EXPECT_EQ(memberrecords::loadMember(QStringLiteral("C2")).outcome, memberrecords::LoadOutcome::NotFound);
}

// Worked codes: 是 allows everything, and 半 drops saving and the folder button but keeps preview
// and print. 否 drops all three, and an unlisted code such as 其他 behaves like 是. Navigation, exit
// and the two photo buttons stay usable under every code.
TEST_F(MemberCardWindowTest, PermissionCodeWithholdsSavingAndTheFolderButton)
{
    const struct
    {
        QString code;
        bool save;
        bool folder;
        bool output;
    } cases[] = {
        { QStringLiteral("是"), true, true, true },
        { QStringLiteral("半"), false, false, true },
        { QStringLiteral("否"), false, false, false },
        { QStringLiteral("其他"), true, true, true },
    };
    for (const auto& c : cases) {
        setRights(c.code);
        openCard(0);
        EXPECT_EQ(entry(QStringLiteral("保存修改"))->isEnabled(), c.save) << c.code.toStdString();
        EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("按钮400"))->isVisible(), c.folder)
            << c.code.toStdString();
        EXPECT_EQ(entry(QStringLiteral("预览卡片"))->isEnabled(), c.output) << c.code.toStdString();
        EXPECT_EQ(entry(QStringLiteral("打印卡片"))->isEnabled(), c.output) << c.code.toStdString();
        for (const QString& caption : { QStringLiteral("首记录"), QStringLiteral("上一记录"),
                 QStringLiteral("下一记录"), QStringLiteral("尾记录"), QStringLiteral("退出") })
            EXPECT_TRUE(entry(caption)->isEnabled()) << c.code.toStdString() << caption.toStdString();
        for (const QString& name : { QStringLiteral("按钮100"), QStringLiteral("按钮200") }) {
            auto* button = card->findChild<QPushButton*>(name);
            EXPECT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
        }
        // The card is released at the end of each case, so the next openCard builds it under the
        // new rights. The main window is kept.
        card.reset();
    }
}

// With an operator name not found, the card allows browsing only: save is disabled and the folder
// button hidden.
TEST_F(MemberCardWindowTest, AnOperatorNoLongerListedMayOnlyBrowse)
{
    programState().currentOperatorName = QStringLiteral("已删除的操作员");
    openCard(0);
    EXPECT_FALSE(entry(QStringLiteral("保存修改"))->isEnabled());
    EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("按钮400"))->isVisible());
}

// The size checks wait for the resize to settle into the 87 by 104 photo box. A double click
// enlarges it to 301 by 360, keeping its top and right edges, so it grows left and down. A second
// double click restores the exact geometry.
TEST_F(MemberCardWindowTest, DoubleClickEnlargesAndRestoresThePhoto)
{
    openCard(0);
    card->resize(900, 700);
    QLabel* photo = card->form()->photoBox();
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->size() == QSize(900, 700) && photo->size() == QSize(87, 104); }));
    const QRect normal = photo->geometry();
    EXPECT_EQ(normal.size(), QSize(87, 104));
    QTest::mouseDClick(photo, Qt::LeftButton);
    EXPECT_EQ(photo->size(), QSize(301, 360));
    EXPECT_EQ(photo->geometry().top(), normal.top());
    EXPECT_EQ(photo->geometry().right(), normal.right());
    QTest::mouseDClick(photo, Qt::LeftButton);
    EXPECT_EQ(photo->geometry(), normal);
}

// setNextFileName answers the file dialog. 按钮100 puts the file's bytes on the form without a box,
// and the store keeps the old photo until 保存修改.
TEST_F(MemberCardWindowTest, PhotoButtonsChangeThePhotoOnlyUntilSaved)
{
    openCard(0);
    const QString path = data.file(QStringLiteral("新照片.jpg"));
    const QByteArray jpeg = pictureBytes("JPG");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    testing_ui::setNextFileName(path);
    card->findChild<QPushButton*>(QStringLiteral("按钮100"))->click();
    EXPECT_EQ(card->form()->photo(), jpeg);
    EXPECT_EQ(messageCount(), 0);
    ASSERT_EQ(testing_ui::shownFileDialogs().size(), 1);
    EXPECT_TRUE(testing_ui::shownFileDialogs()[0].title.isEmpty());
    EXPECT_EQ(testing_ui::shownFileDialogs()[0].filter, QStringLiteral("图片(*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp"));
    EXPECT_EQ(storedMembers()[0].photo, members[0].photo) << "stored only by 保存修改";

    // 按钮200 clears the photo on the form, and saving then stores the empty photo.
    card->findChild<QPushButton*>(QStringLiteral("按钮200"))->click();
    EXPECT_TRUE(card->form()->photo().isEmpty());
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_TRUE(storedMembers()[0].photo.isEmpty());
}

// A chosen picture that cannot be read, or is no picture, leaves the card's photo and says why in Chinese.
TEST_F(MemberCardWindowTest, AChosenPhotoThatCannotBeReadIsRefusedWithItsReason)
{
    openCard(0);
    const QString locked = data.file(QStringLiteral("锁住的照片.jpg"));
    writeBytes(locked, pictureBytes("JPG"));
    const QString damaged = data.file(QStringLiteral("坏照片.jpg"));
    writeBytes(damaged, pictureBytes("JPG").left(200));
    const QString missing = data.file(QStringLiteral("已删除的照片.jpg"));
    UnreadableFile unreadable(locked);
    if (!unreadable.active())
        GTEST_SKIP() << "the file cannot be made unreadable here";
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        { locked, QStringLiteral("无法读取文件 %1：没有访问权限").arg(locked) },
        { missing, QStringLiteral("文件 %1 不存在。").arg(missing) },
        { damaged, QStringLiteral("文件 %1 不是图片，不能作为照片。").arg(damaged) },
    };
    // Each case shows one warning and leaves the form photo as C1 loaded it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int seen = messageCount();
        testing_ui::setNextFileName(c.path);
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        card->findChild<QPushButton*>(QStringLiteral("按钮100"))->click();
        ASSERT_EQ(messageCount(), seen + 1);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(testing_ui::shownMessages().last().flags, ui::messageflags::Warning);
        EXPECT_EQ(card->form()->photo(), members[0].photo);
    }
}

// A camera picture of about 10 MB is stored whole and shows in the box at either size.
TEST_F(MemberCardWindowTest, ALargePictureIsStoredWholeAndShown)
{
    openCard(0);
    card->resize(900, 700);
    const QByteArray large = pictureBytes("BMP", QSize(1900, 1800));
    ASSERT_GT(large.size(), 10'000'000);
    const QString path = data.file(QStringLiteral("大照片.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(large);
    file.close();
    testing_ui::setNextFileName(path);
    card->findChild<QPushButton*>(QStringLiteral("按钮100"))->click();
    EXPECT_EQ(messageCount(), 0);
    EXPECT_EQ(card->form()->photo(), large);

    QLabel* photo = card->form()->photoBox();
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->size() == QSize(900, 700) && photo->size() == QSize(87, 104); }));
    // The first pass checks the normal box and its double click enlarges it; the second checks the
    // enlarged box and its double click restores it. Each time the pixmap must fit the contents
    // and keep a ratio near 1900/1800, about 1.056.
    for (int i = 0; i < 2; ++i) {
        const QPixmap shown = photo->pixmap();
        ASSERT_FALSE(shown.isNull());
        EXPECT_LE(shown.width(), photo->contentsRect().width());
        EXPECT_LE(shown.height(), photo->contentsRect().height());
        // The picture keeps its proportions (1900 by 1800) at either size.
        EXPECT_NEAR(double(shown.width()) / shown.height(), 1900.0 / 1800.0, 0.05);
        QTest::mouseDClick(photo, Qt::LeftButton);
    }

    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    click(QStringLiteral("保存修改"));
    EXPECT_EQ(storedMembers()[0].photo, large);
}

// zszl is removed if present and empty, so the button has to create it. With an empty card number
// the button does nothing and creates no folder.
TEST_F(MemberCardWindowTest, MemberPhotoOpensTheDocumentFolderCreatingIt)
{
    openCard(0);
    QDir(data.path()).rmdir(QStringLiteral("zszl"));
    auto* button = card->findChild<QPushButton*>(QStringLiteral("按钮400"));

    card->form()->setFieldText(2, QString());
    button->click();
    EXPECT_TRUE(testing_ui::desktopActions().isEmpty()) << "an empty card number does nothing";
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("zszl"))));

    // The folder is named from the card's card number and name, here C1 and 甲. A second click
    // reopens the existing folder and records a second desktop action, which points at the folder
    // and has its program flag false.
    card->form()->setFieldText(2, QStringLiteral("C1"));
    for (int i = 0; i < 2; ++i) {
        button->click();
        const QString folder = data.file(QStringLiteral("zszl/C1甲"));
        EXPECT_TRUE(QFileInfo(folder).isDir());
        ASSERT_EQ(testing_ui::desktopActions().size(), i + 1);
        EXPECT_EQ(QFileInfo(testing_ui::desktopActions()[i].target).canonicalFilePath(),
            QFileInfo(folder).canonicalFilePath());
        EXPECT_FALSE(testing_ui::desktopActions()[i].program);
    }
}

// Whatever the card number and the name hold, the folder is a direct child of zszl.
TEST(MemberDocumentFolder, StaysInsideItsFolder)
{
    ScopedDataDirectory dir;
    const struct
    {
        QString card;
        QString name;
    } cases[] = {
        { QStringLiteral("C1"), QStringLiteral("张三") },
        { QStringLiteral("../"), QStringLiteral("外面") },
        { QStringLiteral(".."), QString() },
        { QStringLiteral("."), QString() },
        { QStringLiteral("."), QStringLiteral(".") },
        { QStringLiteral("..."), QString() },
        { QStringLiteral("/etc"), QStringLiteral("passwd") },
        { QStringLiteral("a/../../b"), QStringLiteral("c") },
        { QStringLiteral("..\\..\\"), QStringLiteral("x") },
        { QStringLiteral("2006/01"), QStringLiteral("李四") },
        { QStringLiteral("a"), QStringLiteral("b\nc\0d") },
        { QStringLiteral("~"), QStringLiteral("root") },
    };
    const QString root = QFileInfo(dir.file(QStringLiteral("zszl"))).absoluteFilePath();
    for (const auto& c : cases) {
        const QString folder = memberrecords::memberDocumentFolder(c.card, c.name);
        QString error;
        ASSERT_TRUE(memberrecords::ensureMemberDocumentFolder(folder, &error)) << error.toStdString();
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir()) << c.card.toStdString();
        EXPECT_EQ(QFileInfo(info.canonicalFilePath()).absolutePath(), QFileInfo(root).canonicalFilePath())
            << c.card.toStdString() << c.name.toStdString();
    }
    // An empty card number gives an empty path. A plain card number and name are joined with
    // nothing between them, for example C1 and 张三 give C1张三.
    EXPECT_EQ(memberrecords::memberDocumentFolder(QString(), QStringLiteral("名")), QString());
    EXPECT_EQ(QFileInfo(memberrecords::memberDocumentFolder(QStringLiteral("C1"), QStringLiteral("张三"))).fileName(),
        QStringLiteral("C1张三"));
}

// A regular file named zszl stands where the folder must go, so creation fails and the error text
// is filled in.
TEST(MemberDocumentFolder, AFolderThatCannotBeMadeIsReported)
{
    ScopedDataDirectory dir;
    QFile blocker(dir.file(QStringLiteral("zszl")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    QString error;
    EXPECT_FALSE(memberrecords::ensureMemberDocumentFolder(
        memberrecords::memberDocumentFolder(QStringLiteral("C1"), QStringLiteral("甲")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Printing is sent to a PDF file, and 备注字段选择 is stored as 否 before the card opens. Preview and
// print each raise their counter by one.
TEST_F(MemberCardWindowTest, PreviewAndPrintOutputTheShownMember)
{
    const QString pdf = data.file(QStringLiteral("card.pdf"));
    GridPrinter::setTestOutput(pdf);
    ASSERT_TRUE(
        datastore::writeSetting(QStringLiteral("打印选择"), QStringLiteral("备注字段选择"), QStringLiteral("否")));
    openCard(1);
    const int previews = GridPrinter::previewCount();
    const int prints = GridPrinter::printCount();
    click(QStringLiteral("预览卡片"));
    EXPECT_EQ(GridPrinter::previewCount(), previews + 1);
    click(QStringLiteral("打印卡片"));
    EXPECT_EQ(GridPrinter::printCount(), prints + 1);
    // The external pdftotext tool extracts the PDF's text, which must contain C2's card number and
    // name.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("C2"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("乙")));
    // The test output path is cleared so later tests print normally.
    GridPrinter::setTestOutput(QString());
}

} // namespace
