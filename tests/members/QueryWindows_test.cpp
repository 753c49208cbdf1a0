/*
 * Drives the member query windows through their widgets and checks what the main window's member
 * list shows afterwards. Before each test the fixture writes three members and a two-item nation
 * list, so each query's expected cards can be traced to those rows. The tests cover the keyword
 * box below the category tree, the keyword and name query dialogs, and the combined-query panel
 * with its four field rows, its date range and its two radio buttons. After each run they read the
 * filter label, the count label and programState().listShowsQueryResult. Message boxes take their
 * answer from setNextMessageAnswer, queued before the step that shows them, and are read back
 * through shownMessages.
 */
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/CombinedQueryPanel.h"
#include "members/windows/KeywordQueryWindow.h"
#include "members/windows/MainWindow.h"
#include "members/windows/NameQueryWindow.h"
#include "tests/members/MemberFixture.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "common/ui/MessageBox.h"

#include <QDir>

namespace {

// Column names of the member table, used as keys in the rows written by SetUp; the nation name
// also names the category list written there.
const QString card = QStringLiteral("卡号");
const QString name = QStringLiteral("姓名");
const QString sex = QStringLiteral("性别");
const QString nation = QStringLiteral("民族");
const QString registered = QStringLiteral("登记时间");

// Fixture for every test here: the base set-up runs first, then the member table and the nation
// list are written, so any window opened afterwards reads these three members.
class QueryWindowTest : public MemberWindowTest
{
protected:
    void SetUp() override
    {
        MemberWindowTest::SetUp();
        // 围棋 appears in A1's hobby field and inside A3's 喜欢围棋, A2 is the only 回族 and A3 the only
        // 女; the dates 2006-05-01, 2006-05-20 and 2007-01-01 let the date test pick members by
        // range.
        writeMemberTable(datastore::dataPath(datastore::memberTable),
            {
                { { card, QStringLiteral("A1") }, { name, QStringLiteral("张三") }, { sex, QStringLiteral("男") },
                    { nation, QStringLiteral("汉族") }, { registered, QStringLiteral("2006-05-01") },
                    { QStringLiteral("爱好与特长"), QStringLiteral("围棋") } },
                { { card, QStringLiteral("A2") }, { name, QStringLiteral("张三丰") }, { sex, QStringLiteral("男") },
                    { nation, QStringLiteral("回族") }, { registered, QStringLiteral("2006-05-20") } },
                { { card, QStringLiteral("A3") }, { name, QStringLiteral("李四") }, { sex, QStringLiteral("女") },
                    { nation, QStringLiteral("汉族") }, { registered, QStringLiteral("2007-01-01") },
                    { QStringLiteral("择偶条件"), QStringLiteral("喜欢围棋") } },
            });
        // The order matters: the combined panel's category list shows 汉族 as item 0 and 回族 as item
        // 1.
        ASSERT_TRUE(datastore::writeCategoryList(nation, { QStringLiteral("汉族"), QStringLiteral("回族") }));
    }

    // Reads the card column of every row in the order the list displays it, so comparisons also
    // check order.
    static QStringList listedCards(MainWindow* w)
    {
        QStringList cards;
        for (int r = 0; r < w->memberListRowCount(); ++r)
            cards << w->memberListCellText(r, w->cardNumberColumn());
        return cards;
    }
};

// The full list as the main window shows it when no query narrows it.
const QStringList everyone { QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3") };

} // namespace

TEST_F(QueryWindowTest, KeywordPanelRunsOnEnterAndOnItsButton)
{
    MainWindow* w = openMainWindow();
    ASSERT_EQ(listedCards(w), everyone);
    // The current item is remembered and the first branch collapsed, so the test can check that a
    // query expands the branch again without moving the selection.
    QTreeWidgetItem* selected = w->categoryTree()->currentItem();
    w->categoryTree()->topLevelItem(0)->setExpanded(false);

    w->keywordBox()->insert(QStringLiteral("围棋"));
    QTest::keyClick(w->keywordBox(), Qt::Key_Return);
    // A3's value is 喜欢围棋, so a keyword that lies inside a longer text still matches.
    EXPECT_EQ(listedCards(w), (QStringList { QStringLiteral("A1"), QStringLiteral("A3") }));
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<围棋>"));
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("人数：2人"));
    // The flag is 1 while the list holds a query result; other tests check that it goes back to 0.
    EXPECT_EQ(programState().listShowsQueryResult, 1);
    // The box is emptied after each run, so the next insert starts from nothing.
    EXPECT_TRUE(w->keywordBox()->text().isEmpty());
    EXPECT_TRUE(w->categoryTree()->topLevelItem(0)->isExpanded());
    EXPECT_EQ(w->categoryTree()->currentItem(), selected);

    w->keywordBox()->insert(QStringLiteral("李"));
    QTest::mouseClick(w->keywordButton(), Qt::LeftButton);
    // 李 matches only A3's name 李四.
    EXPECT_EQ(listedCards(w), QStringList { QStringLiteral("A3") });
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<李>"));
    EXPECT_TRUE(w->keywordBox()->text().isEmpty());

    // Nobody found: an empty list and a count of 0.
    w->keywordBox()->insert(QStringLiteral("象棋"));
    // Key_Enter is the keypad key, tried alongside Key_Return above.
    QTest::keyClick(w->keywordBox(), Qt::Key_Enter);
    EXPECT_TRUE(listedCards(w).isEmpty());
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("人数：0人"));
}

TEST_F(QueryWindowTest, AFailedQueryCopySaysSoAndKeepsTheList)
{
    MainWindow* w = openMainWindow();
    const QString label = w->filterLabel()->text();
    const QString count = w->countLabel()->text();
    // A folder in the place of 打印预备库 makes the query's copy fail.
    ASSERT_TRUE(QDir().mkdir(data.file(QStringLiteral("打印预备库.edb"))));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    w->keywordBox()->insert(QStringLiteral("围棋"));
    QTest::keyClick(w->keywordBox(), Qt::Key_Return);
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("查询失败："))) << shown[0].text.toStdString();
    // This flags value differs from the 64 that the incomplete-condition message carries in the
    // combined-panel test.
    EXPECT_EQ(shown[0].flags, 16);
    EXPECT_EQ(listedCards(w), everyone);
    EXPECT_EQ(w->filterLabel()->text(), label);
    EXPECT_EQ(w->countLabel()->text(), count);
    // The flag stays 0 because the failed query never replaced the list.
    EXPECT_EQ(programState().listShowsQueryResult, 0);
}

TEST_F(QueryWindowTest, KeywordAndNameWindowsRunOnTheirButtonOnlyAndClose)
{
    MainWindow* w = openMainWindow();
    // One entry per query: how to open the window, what to type, and the cards expected; typing zs
    // finds the same two as 张三 (A1 张三 and A2 张三丰), and wang finds nobody.
    struct Case
    {
        std::function<void()> open;
        QString typed;
        QStringList cards;
    } cases[] = {
        { [w] { openKeywordQueryWindow(w); }, QStringLiteral("回族"), { QStringLiteral("A2") } },
        { [w] { openNameQueryWindow(w); }, QStringLiteral("zs"), { QStringLiteral("A1"), QStringLiteral("A2") } },
        { [w] { openNameQueryWindow(w); }, QStringLiteral("张三"), { QStringLiteral("A1"), QStringLiteral("A2") } },
        { [w] { openNameQueryWindow(w); }, QStringLiteral("wang"), {} },
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a 0 after Enter shows Enter alone ran no query.
        programState().listShowsQueryResult = 0;
        bool stayedOpenAfterEnter = false;
        // The handler is set before c.open(), which shows the dialog and then runs the handler on
        // it.
        ui::testing::expectDialog([&](QWidget& dialog) {
            auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
            box->insert(c.typed);
            QTest::keyClick(box, Qt::Key_Return);
            // Captured inside the handler, while the dialog is still open and before 按钮1 runs the
            // query.
            stayedOpenAfterEnter = dialog.isVisible() && programState().listShowsQueryResult == 0;
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
        });
        c.open();
        EXPECT_TRUE(stayedOpenAfterEnter) << c.typed.toStdString();
        EXPECT_EQ(listedCards(w), c.cards) << c.typed.toStdString();
        // The typed text appears in angle brackets, so typing 回族 gives <回族>.
        EXPECT_EQ(w->filterLabel()->text(), QLatin1Char('<') + c.typed + QLatin1Char('>'));
        EXPECT_EQ(programState().listShowsQueryResult, 1);
    }

    // 退出 runs nothing.
    const QStringList before = listedCards(w);
    // 李四 would list only A3, so an unchanged list shows that 按钮2 ran nothing.
    ui::testing::expectDialog([](QWidget& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->insert(QStringLiteral("李四"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("按钮2")), Qt::LeftButton);
    });
    openNameQueryWindow(w);
    EXPECT_EQ(listedCards(w), before);
}

namespace {

CombinedQueryPanel* openPanel(MainWindow* w)
{
    // Opens the panel through the main window and then looks it up by its loader name; the cast
    // gives null when no such window is loaded, which the tests ASSERT against.
    openCombinedQueryPanel(w);
    return qobject_cast<CombinedQueryPanel*>(ui::findLoadedWindow(QStringLiteral("CombinedQueryPanel")));
}

// Chooses item `index` of a drop-down as the operator does.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex does not emit activated, which Qt reserves for user choices, so the test
    // raises that signal by hand to reach the panel's handlers.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

template <typename T> T* control(QWidget* w, const char* name)
{
    // Finds a descendant by object name; returns null when it is missing or of another type.
    return w->findChild<T*>(QString::fromUtf8(name));
}

} // namespace

TEST_F(QueryWindowTest, CombinedPanelPlaceAndInitialState)
{
    MainWindow* w = openMainWindow();
    CombinedQueryPanel* panel = openPanel(w);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), w);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("查询条件"));
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    const QTreeWidget* tree = w->categoryTree();
    // The width follows the category tree but is never below 148; the height covers the tree, the
    // keyword row's container and 4 more.
    EXPECT_EQ(panel->width(), std::max(148, tree->width()));
    EXPECT_EQ(panel->height(), tree->height() + w->keywordBox()->parentWidget()->height() + 4);

    ASSERT_EQ(panel->fieldBox(0)->count(), 22);
    EXPECT_EQ(panel->fieldBox(0)->itemText(0), QStringLiteral("卡号"));
    EXPECT_EQ(panel->fieldBox(0)->itemText(21), QStringLiteral("年薪"));
    // Every row starts with no field chosen, and only row 0's field box is enabled because rows
    // open one after another.
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(panel->fieldBox(r)->currentIndex(), -1);
        EXPECT_EQ(panel->fieldBox(r)->isEnabled(), r == 0) << r;
        EXPECT_FALSE(panel->valueList(r)->isEnabled());
        EXPECT_FALSE(panel->valueBox(r)->isEnabled());
    }
    // z16 is enabled from the start, while s1, s2 and both pickers wait until a date field is
    // chosen, as the date test shows.
    EXPECT_TRUE(control<QComboBox>(panel, "z16")->isEnabled());
    for (const char* name : { "s1", "s2", "日期框1", "日期框2" })
        EXPECT_FALSE(control<QWidget>(panel, name)->isEnabled()) << name;
    EXPECT_TRUE(control<QRadioButton>(panel, "单选框1")->isChecked());
    // The value box lies over its list's text part, leaving the list's button visible beside it.
    EXPECT_EQ(panel->valueBox(0)->geometry().topLeft(), panel->valueList(0)->geometry().topLeft());
    EXPECT_LT(panel->valueBox(0)->width(), panel->valueList(0)->width());
}

TEST_F(QueryWindowTest, CombinedPanelRowsOpenOneAfterAnotherAndQuery)
{
    MainWindow* w = openMainWindow();
    CombinedQueryPanel* panel = openPanel(w);
    ASSERT_TRUE(panel);

    choose(panel->fieldBox(0), 2); // 性别: picked from 男 / 女 only
    EXPECT_FALSE(panel->valueBox(0)->isEnabled());
    ASSERT_EQ(panel->valueList(0)->count(), 2);
    // Row 1 stays closed until row 0 has a value, not just a field.
    EXPECT_FALSE(panel->fieldBox(1)->isEnabled());
    choose(panel->valueList(0), 0);
    EXPECT_EQ(panel->valueBox(0)->text(), QStringLiteral("男"));
    EXPECT_TRUE(panel->fieldBox(1)->isEnabled());

    // runCombinedQuery returns true when a query ran; 男 gives A1 and A2.
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_EQ(listedCards(w), (QStringList { QStringLiteral("A1"), QStringLiteral("A2") }));
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<组合查询>"));
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("人数：2人"));
    EXPECT_EQ(programState().listShowsQueryResult, 1);

    // A category row takes its values from the category's list file.
    choose(panel->fieldBox(1), 3);
    EXPECT_FALSE(panel->valueBox(1)->isEnabled());
    ASSERT_EQ(panel->valueList(1)->count(), 2);
    EXPECT_EQ(panel->valueList(1)->itemText(1), QStringLiteral("回族"));

    // A chosen row without a value: the message only, the list as it was.
    ui::testing::setNextMessageAnswer(0);
    // Row 1 has a field but no value, so the query does not run and false is returned.
    EXPECT_FALSE(panel->runCombinedQuery());
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages()[0].text, QStringLiteral("查询条件填写不全！"));
    EXPECT_EQ(ui::testing::shownMessages()[0].flags, 64);
    EXPECT_EQ(ui::testing::shownMessages()[0].title, QStringLiteral("提示信息："));
    EXPECT_EQ(listedCards(w), (QStringList { QStringLiteral("A1"), QStringLiteral("A2") }));

    // With 单选框1 both conditions must hold: 男 and 汉族 leave only A1.
    choose(panel->valueList(1), 0); // 汉族
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_EQ(listedCards(w), QStringList { QStringLiteral("A1") });
    // With 单选框2 either condition is enough: 男 gives A1 and A2, 汉族 gives A1 and A3, so everyone is
    // listed.
    control<QRadioButton>(panel, "单选框2")->setChecked(true);
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_EQ(listedCards(w), everyone);

    // Choosing another field empties the row's value and refills its list.
    choose(panel->fieldBox(0), 1); // 姓名: typed
    EXPECT_TRUE(panel->valueBox(0)->isEnabled());
    EXPECT_TRUE(panel->valueBox(0)->text().isEmpty());
    EXPECT_EQ(panel->valueList(0)->count(), 0);
    panel->valueBox(0)->insert(QStringLiteral("李四"));
    control<QRadioButton>(panel, "单选框1")->setChecked(true);
    // Row 1 still holds 汉族, and A3 is 汉族, so 李四 and 汉族 together give A3.
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_EQ(listedCards(w), QStringList { QStringLiteral("A3") });

    // 清除条件: back to the initial state; a run then lists everyone.
    QTest::mouseClick(control<QPushButton>(panel, "按钮2"), Qt::LeftButton);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(panel->fieldBox(r)->currentIndex(), -1);
        EXPECT_EQ(panel->fieldBox(r)->isEnabled(), r == 0) << r;
        EXPECT_TRUE(panel->valueBox(r)->text().isEmpty());
        EXPECT_FALSE(panel->valueBox(r)->isEnabled());
    }
    // With no row chosen, a run lists everyone and the label still reads <组合查询>.
    QTest::mouseClick(control<QPushButton>(panel, "按钮1"), Qt::LeftButton);
    EXPECT_EQ(listedCards(w), everyone);
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<组合查询>"));
}

TEST_F(QueryWindowTest, CombinedPanelDateRangeAndClosing)
{
    MainWindow* w = openMainWindow();
    CombinedQueryPanel* panel = openPanel(w);
    ASSERT_TRUE(panel);
    auto* dateField = control<QComboBox>(panel, "z16");
    auto* from = control<QLineEdit>(panel, "s1");
    auto* to = control<QLineEdit>(panel, "s2");
    // Choosing a date field enables both bound boxes and both pickers.
    choose(dateField, 0);
    EXPECT_TRUE(from->isEnabled());
    EXPECT_TRUE(control<QToolButton>(panel, "日期框2")->isEnabled());

    // One bound empty: incomplete. A bound that is no date is named, and the list stays as it was.
    from->setText(QStringLiteral("2006-05-20"));
    ui::testing::setNextMessageAnswer(0);
    EXPECT_FALSE(panel->runCombinedQuery());
    // Taken after the failed run, so each wrong-bound attempt below is compared with this list.
    const QStringList listedBefore = listedCards(w);
    // 2023-02-30 and month 13 are not real dates; when both bounds are wrong, the start date is
    // the one named, as the second entry expects.
    const struct
    {
        const char* from;
        const char* to;
        const char* message;
    } wrongBounds[] = {
        { "2006-05-20", "不知道", "终止日期“不知道”不是有效的日期，请重新填写！" },
        { "2023-02-30", "2023-02-30", "起始日期“2023-02-30”不是有效的日期，请重新填写！" },
        { "2006-05-20", "2023-02-30", "终止日期“2023-02-30”不是有效的日期，请重新填写！" },
        { "2006-13-01", "2006-05-20", "起始日期“2006-13-01”不是有效的日期，请重新填写！" },
    };
    QStringList expectedTexts { QStringLiteral("查询条件填写不全！") };
    for (const auto& bounds : wrongBounds) {
        from->setText(QString::fromUtf8(bounds.from));
        to->setText(QString::fromUtf8(bounds.to));
        ui::testing::setNextMessageAnswer(0);
        EXPECT_FALSE(panel->runCombinedQuery()) << bounds.message;
        expectedTexts << QString::fromUtf8(bounds.message);
        EXPECT_EQ(ui::testing::shownMessages().last().title, QStringLiteral("提示信息："));
        EXPECT_EQ(listedCards(w), listedBefore);
    }
    // Every message in the order shown: the incomplete one first, then one for each wrong-bound
    // entry.
    EXPECT_EQ(shownTexts(), expectedTexts);
    from->setText(QStringLiteral("2006-05-20"));

    // Bounds in either order, both included; typed dates are read as dates.
    to->setText(QStringLiteral("2006/5/1"));
    // The bounds are reversed (2006-05-20 to 2006/5/1), yet A1 on 05-01 and A2 on 05-20 are both
    // listed, so order is ignored and both ends count.
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_EQ(listedCards(w), (QStringList { QStringLiteral("A1"), QStringLiteral("A2") }));
    choose(panel->fieldBox(0), 2);
    choose(panel->valueList(0), 1); // 女
    // A3 is the only 女 but registered in 2007, outside the range, so requiring both conditions
    // leaves nobody.
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_TRUE(listedCards(w).isEmpty());
    control<QRadioButton>(panel, "单选框2")->setChecked(true);
    // Either condition is enough: A1 and A2 are in range and A3 is 女.
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_EQ(listedCards(w), everyone);

    // A date picked in either picker, by a click or by Enter, goes into its box in the stored date form;
    // equal bounds take that day.
    const auto calendarOf = [panel](const char* picker) {
        QMenu* menu = control<QToolButton>(panel, picker)->menu();
        return menu ? menu->findChild<QCalendarWidget*>() : nullptr;
    };
    ASSERT_TRUE(calendarOf("日期框1"));
    ASSERT_TRUE(calendarOf("日期框2"));
    // The first picker is fed through its clicked signal, the second by Enter on its calendar's
    // view after a date is selected.
    emit calendarOf("日期框1")->clicked(QDate(2006, 5, 20));
    calendarOf("日期框2")->setSelectedDate(QDate(2006, 5, 20));
    QTest::keyClick(calendarOf("日期框2")->findChild<QAbstractItemView*>(), Qt::Key_Return);
    EXPECT_EQ(from->text(), QStringLiteral("2006-05-20"));
    EXPECT_EQ(to->text(), QStringLiteral("2006-05-20"));
    control<QRadioButton>(panel, "单选框1")->setChecked(true);
    choose(panel->valueList(0), 0); // 男
    // The range is the single day 2006-05-20, and with 男 only A2 matches.
    EXPECT_TRUE(panel->runCombinedQuery());
    EXPECT_EQ(listedCards(w), QStringList { QStringLiteral("A2") });

    // Closing gives the list back to the tree's selection.
    panel->close();
    // Posted deferred deletions are delivered now, so the panel's teardown has run before the
    // checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(programState().listShowsQueryResult, 0);
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<全部会员>"));
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("CombinedQueryPanel")));

    // A new panel starts from the initial state.
    CombinedQueryPanel* again = openPanel(w);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->fieldBox(0)->currentIndex(), -1);
    EXPECT_TRUE(control<QRadioButton>(again, "单选框1")->isChecked());
}
