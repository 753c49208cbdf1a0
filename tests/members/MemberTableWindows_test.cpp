/*
 * Tests the main-window operations that change the member table or how it is listed: deleting one
 * member or a batch, sorting the stored table, and choosing which fields are shown as columns. The
 * fixture writes five members with awkward values, and each test opens the main window over that
 * table. Dialogs are driven through ui::testing::expectDialog callbacks and preset message
 * answers. Results are checked both in the stored table, read back with columnOf, and in the main
 * list. The order of stored rows matters: deletion and sorting are judged by the card, name or
 * birth-date column read back from the file.
 */
#include "common/ui/FieldCheckBoxGroup.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/BatchDeleteWindow.h"
#include "members/windows/DisplayFieldsWindow.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberDeletion.h"
#include "members/windows/SortFieldWindow.h"
#include "tests/members/MemberFixture.h"
#include "tests/support/CancelProgress.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString card = QStringLiteral("卡号");
const QString name = QStringLiteral("姓名");
const QString born = QStringLiteral("出生年月日");
const QString registered = QStringLiteral("登记时间");

QString memberPath()
{
    // Every test reads and writes the member table at its data-store path, the same file the main
    // window opens.
    return datastore::dataPath(datastore::memberTable);
}

void writeDisplayFields(const QStringList& names)
{
    // The stored display fields decide which columns the main window builds, so they must be
    // written before it opens.
    ASSERT_TRUE(writeDisplayFieldTable(names));
}

class MemberTableWindowTest : public MemberWindowTest
{
protected:
    void SetUp() override
    {
        MemberWindowTest::SetUp();
        // Card A2 appears twice and one member has no card number, so the tests can show that
        // deletion goes by card number. Birth dates include the unpadded "1990-5-3" and the
        // non-date 不详, for the sort test.
        writeMemberTable(memberPath(),
            {
                { { card, QStringLiteral("A1") }, { name, QStringLiteral("张三") },
                    { born, QStringLiteral("1990-10-01") }, { registered, QStringLiteral("2006-05-01") } },
                { { card, QStringLiteral("A2") }, { name, QStringLiteral("李四") },
                    { born, QStringLiteral("1990-5-3") }, { registered, QStringLiteral("2006-05-03") } },
                { { card, QStringLiteral("A3") }, { name, QStringLiteral("王五") }, { born, QStringLiteral("不详") },
                    { registered, QStringLiteral("2006-05-02") } },
                { { card, QStringLiteral("A2") }, { name, QStringLiteral("李四重号") },
                    { born, QStringLiteral("1985-01-01") }, { registered, QStringLiteral("2006-05-04") } },
                { { card, QString() }, { name, QStringLiteral("无卡号") }, { born, QStringLiteral("1980-01-01") },
                    { registered, QStringLiteral("2006-05-05") } },
            });
    }

    // Clicks row `row` of the member list.
    static void clickRow(MainWindow* w, int row)
    {
        QTreeWidget* list = w->memberList();
        // The click goes to the centre of the row's rectangle on the viewport, so the list's own
        // click handling runs as it would for a user.
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

} // namespace

TEST_F(MemberTableWindowTest, SingleDeleteAsksThenDeletesEveryMemberOfTheCardNumber)
{
    MainWindow* w = openMainWindow();
    // Row 1 is A2 李四. Cancel on the question leaves all five stored members in place.
    w->setSelectedMemberRow(1);
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    deleteSelectedMember(w);
    EXPECT_EQ(columnOf(memberPath(), card).size(), 5);

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    deleteSelectedMember(w);
    ASSERT_EQ(ui::testing::shownMessages().size(), 2);
    // The second question names the card and the first A2 member. Answering OK deletes both A2
    // rows, which leaves A1, A3 and the member with no card number.
    EXPECT_EQ(ui::testing::shownMessages()[1].text, QStringLiteral("您确定要删除卡号为<A2>的会员<李四>吗？"));
    EXPECT_EQ(ui::testing::shownMessages()[1].flags, 33);
    EXPECT_TRUE(ui::testing::shownMessages()[1].title.isEmpty());
    EXPECT_EQ(columnOf(memberPath(), card), (QStringList { QStringLiteral("A1"), QStringLiteral("A3"), QString() }));
    EXPECT_EQ(w->memberListRowCount(), 3);
}

TEST_F(MemberTableWindowTest, SingleDeleteWithoutASelectedRowDeletesNothing)
{
    MainWindow* w = openMainWindow();
    w->memberList()->setCurrentItem(nullptr);
    // With no current item the selected row is -1, the case the delete must refuse.
    ASSERT_EQ(w->selectedMemberRow(), -1);
    // No question of deleting anyone: the operator is told to choose a member first, as the card does.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    deleteSelectedMember(w);
    EXPECT_EQ(shownTexts(), QStringList { QStringLiteral("请先在会员列表中选择一个会员！") });
    // Counting by name shows that the member with an empty card number was not deleted as a match
    // for "no card number".
    EXPECT_EQ(columnOf(memberPath(), name).size(), 5) << "the member without a card number is still there";
}

TEST_F(MemberTableWindowTest, CardNumberAndNameFollowTheRegistrationDateColumn)
{
    // With 登记时间 shown first, the card number and name are no longer in the first two columns. The
    // question must still name A1 张三.
    writeDisplayFields({ registered, card, name });
    MainWindow* w = openMainWindow();
    w->setSelectedMemberRow(0);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    deleteSelectedMember(w);
    EXPECT_EQ(shownTexts(), QStringList { QStringLiteral("您确定要删除卡号为<A1>的会员<张三>吗？") });
    EXPECT_FALSE(columnOf(memberPath(), card).contains(QStringLiteral("A1")));
}

TEST_F(MemberTableWindowTest, BatchDeleteCollectsClickedRowsAndDeletesThemTogether)
{
    MainWindow* w = openMainWindow();
    // Before the batch window opens, a row click must not collect anything.
    clickRow(w, 0); // no batch window yet: nothing happens
    openBatchDeleteWindow(w);
    auto* batch = qobject_cast<BatchDeleteWindow*>(ui::findLoadedWindow(QStringLiteral("BatchDeleteWindow")));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->parentWidget(), w);
    EXPECT_EQ(batch->windowTitle(), QStringLiteral("批量删除员工资料"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window opens at the right edge of the primary screen, with its bottom 50 pixels above
    // the screen's bottom.
    EXPECT_EQ(batch->x(), screen.width() - batch->width());
    EXPECT_EQ(batch->y(), screen.height() - batch->height() - 50);
    EXPECT_TRUE(batch->names().isEmpty());
    EXPECT_FALSE(batch->findChild<QListWidget*>(QStringLiteral("列表框2"))->isVisible());

    clickRow(w, 0);
    clickRow(w, 2);
    clickRow(w, 0);
    clickRow(w, 4);
    // Every click appends, so a row clicked twice appears twice. The member without a card number
    // is collected with an empty card number.
    EXPECT_EQ(batch->names(),
        (QStringList {
            QStringLiteral("张三"), QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("无卡号") }));
    EXPECT_EQ(batch->cardNumbers(),
        (QStringList { QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("A1"), QString() }));

    // A double-click on a name removes it together with its card number.
    auto* names = batch->findChild<QListWidget*>(QStringLiteral("列表框1"));
    // Row 3 is the 无卡号 entry, and removing it also drops its empty card number from the parallel
    // list.
    names->setCurrentRow(3);
    emit names->itemDoubleClicked(names->item(3));
    EXPECT_EQ(batch->cardNumbers(), (QStringList { QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("A1") }));

    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    batch->runBatchDelete();
    EXPECT_EQ(columnOf(memberPath(), card).size(), 5);

    // Two OK answers are queued: one for the confirmation question and one for the success report.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    QTest::mouseClick(batch->findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    // mid(1) skips the question that was cancelled earlier.
    EXPECT_EQ(shownTexts().mid(1),
        (QStringList { QStringLiteral("您确定要删除列表框中的会员吗？"), QStringLiteral("删除成功！") }));
    EXPECT_EQ(ui::testing::shownMessages().last().flags, 64);
    // Deleting A1 twice and A3 leaves both A2 members and the member without a card number. The
    // window stays open with its lists emptied.
    EXPECT_EQ(columnOf(memberPath(), card), (QStringList { QStringLiteral("A2"), QStringLiteral("A2"), QString() }));
    EXPECT_TRUE(batch->names().isEmpty());
    EXPECT_TRUE(batch->cardNumbers().isEmpty());
    EXPECT_TRUE(batch->isVisible());
    EXPECT_EQ(w->memberListRowCount(), 3);

    // An empty batch still asks and reports success.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    batch->runBatchDelete();
    EXPECT_EQ(shownTexts().last(), QStringLiteral("删除成功！"));
}

TEST_F(MemberTableWindowTest, SortWindowOffersTwentyFiveFieldsAndSortsTheTable)
{
    MainWindow* w = openMainWindow();
    // The flag is set before sorting so the test can see that the sort clears it.
    programState().listShowsQueryResult = 1;
    QStringList offered;
    ui::testing::expectDialog([&](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("列表框3"));
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // Item 4 is 出生年月日. The click on it selects the field and starts the sort without any
        // further button.
        const QRect rect = list->visualItemRect(list->item(4)); // 出生年月日
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    });
    openSortFieldWindow(w);
    ASSERT_EQ(offered.size(), 25);
    EXPECT_EQ(offered[0], registered);
    EXPECT_EQ(offered[4], born);
    EXPECT_EQ(offered.last(), QStringLiteral("年薪"));
    // None of these six fields is offered for sorting, while 家庭地址 is.
    for (const char* absent : { "工作单位", "邮政编码", "联系电话一", "联系电话二", "家庭成员", "照片" })
        EXPECT_FALSE(offered.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(offered.contains(QStringLiteral("家庭地址")));

    // By date value, latest first (1990-5-3 is earlier than 1990-10-01 though its text sorts after it);
    // a text that is no date goes last.
    EXPECT_EQ(columnOf(memberPath(), born),
        (QStringList { QStringLiteral("1990-10-01"), QStringLiteral("1990-5-3"), QStringLiteral("1985-01-01"),
            QStringLiteral("1980-01-01"), QStringLiteral("不详") }));
    // After the sort the list no longer reflects a query result, and its first row shows A1, whose
    // birth date 1990-10-01 is the latest.
    EXPECT_EQ(programState().listShowsQueryResult, 0);
    EXPECT_EQ(w->memberListCellText(0, w->cardNumberColumn()), QStringLiteral("A1"));
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("SortFieldWindow")));

    // Other fields by their text (GBK order of the names: 李 before 王 before 张).
    QString error;
    ASSERT_TRUE(sortMemberTable(name, &error)) << error.toStdString();
    EXPECT_EQ(columnOf(memberPath(), name),
        (QStringList { QStringLiteral("李四"), QStringLiteral("李四重号"), QStringLiteral("王五"),
            QStringLiteral("无卡号"), QStringLiteral("张三") }));
    // An unknown field name fails and leaves all five members stored.
    EXPECT_FALSE(sortMemberTable(QStringLiteral("没有的字段"), &error));
    EXPECT_EQ(columnOf(memberPath(), name).size(), 5);
}

TEST_F(MemberTableWindowTest, ASortCancelledInItsProgressWindowLeavesTheMembersAsTheyWere)
{
    // Enough members for the sort to take a while.
    QList<MemberFields> many;
    for (int i = 0; i < 3000; ++i)
        many.append({ { card, QStringLiteral("C%1").arg(i) }, { name, QStringLiteral("会员%1").arg(2999 - i) } });
    writeMemberTable(memberPath(), many);
    const QStringList before = columnOf(memberPath(), name);
    MainWindow* w = openMainWindow();
    ui::testing::expectDialog([&](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("列表框3"));
        const QList<QListWidgetItem*> byName = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(byName.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(byName[0]).center());
    });
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    // CancelProgress presses cancel in the sort's progress window. The test then expects exactly
    // one press.
    CancelProgress cancel;
    openSortFieldWindow(w);
    EXPECT_EQ(cancel.presses(), 1);
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages()[0].text, QStringLiteral("排序已取消，会员资料未改变。"));
    EXPECT_EQ(columnOf(memberPath(), name), before);
    // A cancelled sort also clears the override cursor, so the application is not left showing a
    // busy cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MemberTableWindowTest, DisplayFieldsTickTheShownFieldsAndSaveRebuildsTheColumns)
{
    // 家庭成员 is in the stored display list, yet it is not ticked when the window opens.
    writeDisplayFields({ card, name, QStringLiteral("家庭成员"), born });
    MainWindow* w = openMainWindow();
    ASSERT_EQ(w->memberList()->columnCount(), 4);

    QStringList tickedAtStart;
    QStringList afterSelectAll;
    bool stayedOpen = false;
    ui::testing::expectDialog([&](QWidget& dialog) {
        auto* window = static_cast<DisplayFieldsWindow*>(&dialog);
        FieldCheckBoxGroup* group = window->fieldBoxes();
        tickedAtStart = group->tickedFieldNames();
        // Boxes 2 and 3 cannot be changed. After everything is unticked, 卡号 and 姓名 are still saved
        // behind box 1's 登记时间.
        EXPECT_FALSE(group->box(2)->isEnabled());
        EXPECT_FALSE(group->box(3)->isEnabled());
        EXPECT_EQ(group->box(29)->text(), QStringLiteral("年薪"));
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("d29")));
        // d32 ticks all 29 field boxes, and a second click unticks them again.
        QCheckBox* all = dialog.findChild<QCheckBox*>(QStringLiteral("d32"));
        QTest::mouseClick(all, Qt::LeftButton);
        afterSelectAll = group->tickedFieldNames();
        QTest::mouseClick(all, Qt::LeftButton);
        group->box(1)->setChecked(true);
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        // Saving with 按钮1 reports success and keeps the window open. 按钮2 then closes it, and the
        // callback reads the visibility before that.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        dialog.findChild<QPushButton*>(QStringLiteral("按钮2"))->click();
    });
    openDisplayFieldsWindow(w);
    EXPECT_EQ(tickedAtStart, (QStringList { card, name, born }));
    EXPECT_EQ(afterSelectAll.size(), 29);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownTexts(), QStringList { QStringLiteral("保存成功！") });

    const QStringList saved { registered, card, name };
    EXPECT_EQ(
        columnOf(datastore::dataPath(datastore::displayFieldTable), datastore::displayFieldFields()[0].name), saved);
    EXPECT_EQ(programState().displayFieldNames, saved);
    ASSERT_EQ(w->memberList()->columnCount(), 3);
    EXPECT_EQ(w->memberList()->headerItem()->text(0), registered);
    // Rebuilt columns follow the saved order, so the card number moves to column 1.
    EXPECT_EQ(w->cardNumberColumn(), 1);
    EXPECT_EQ(w->memberListCellText(0, 1), QStringLiteral("A1"));
}
