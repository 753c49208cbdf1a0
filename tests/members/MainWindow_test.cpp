/*
 * Drives the members' main window through its public helpers and simulated input, and checks what
 * it builds and how it reacts: the status bar, the category tree, the menus and toolbar with their
 * permission-based disabling, the paged member list and its separate scroll bar, the saved layout,
 * the birthday reminder, the launchers and the exit question. Each test first fills the member
 * table, display fields or settings through RecordTable and datastore, then opens the window as
 * the login does, since the window reads them while it is built or first activated. Commands and
 * child windows are swapped for counters through connectCommand and connectWindow. Message boxes
 * are answered ahead of time, and their texts read back afterwards, through ui::testing.
 */
#include "app/CommandWiring.h"
#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/text/TextRoutines.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/logic/ResultSet.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberEntryWindow.h"
#include "members/windows/MemberFormFields.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using records::RecordTable;
using records::Value;

namespace {

// Operator set before each test; the status bar shows it after 用户：.
const QString administrator = QStringLiteral("管理员");
// Expected both as the window title and as the first part of the status bar.
const QString agencyName = QStringLiteral("禾岫鸿雁婚姻介绍服务中心");

// One member: card number, name, sex, birth date and the tree's category fields by name.
struct Member
{
    QString card;
    QString name;
    // Defaults let a brace list give only card and name, or card, name and sex.
    QString sex = QStringLiteral("男");
    QString birth = QStringLiteral("1990-06-01");
    // Any further field, keyed by the name member::fieldName gives it; a field not present here is
    // written as empty text.
    QHash<QString, QString> other;
};

// Builds one value per field position, 1 to member::fieldCount in order, so the list lines up with
// the table's fields: an empty byte array for the photo, empty memo values for the family-members
// and partner-wishes positions, the Member's own values for card, name, sex and birth, and text
// for the rest.
QList<Value> recordOf(const Member& m)
{
    QList<Value> values;
    for (int p = 1; p <= member::fieldCount; ++p) {
        const QString field = member::fieldName(p);
        if (p == member::photoPosition)
            values << Value(QByteArray());
        else if (p == member::familyMembersPosition || p == member::partnerWishesPosition)
            values << Value::memo(QString());
        else if (p == member::cardNumberPosition)
            values << Value(m.card);
        else if (p == member::namePosition)
            values << Value(m.name);
        else if (p == member::sexPosition)
            values << Value(m.sex);
        else if (p == member::birthDatePosition)
            values << Value(m.birth);
        else
            values << Value(m.other.value(field));
    }
    return values;
}

// Adds every member inside one transaction and reports the table's error text on failure. ASSERT_*
// returns only from this helper, so a calling test goes on after a failure unless it checks for
// fatal failures.
void addMembers(const QList<Member>& members)
{
    RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable))) << table.errorString().toStdString();
    ASSERT_TRUE(table.beginTransaction());
    for (const Member& m : members)
        ASSERT_TRUE(table.addRecord(recordOf(m))) << table.errorString().toStdString();
    ASSERT_TRUE(table.commitTransaction());
}

// `count` members numbered from 1: card "K00001", alternately men and women.
void addNumberedMembers(int count)
{
    QList<Member> members;
    // Cards are zero-padded to five digits, so their text order is their number order up to 99999,
    // which the card comparison in QueryResultGoesThroughThePrintPreparationTable relies on; odd
    // numbers are men, even numbers women.
    for (int i = 1; i <= count; ++i) {
        members << Member { QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
            i % 2 ? QStringLiteral("男") : QStringLiteral("女") };
    }
    addMembers(members);
}

// Same card text addNumberedMembers writes for member i; 7 gives K00007.
QString cardOf(int i)
{
    return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Replaces every record of the display-field table with one record per name, in the given order;
// the list's columns and header follow this order, as CardNumberColumnFollowsRegistrationTime
// expects.
void writeDisplayFields(const QStringList& names)
{
    RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::displayFieldTable)));
    ASSERT_TRUE(table.removeAllRecords());
    for (const QString& name : names)
        ASSERT_TRUE(table.addRecord({ Value(name) }));
}

// EXPECT_TRUE rather than ASSERT_TRUE, because ASSERT_* cannot be used in a function that returns
// a value. An empty table gives an empty list, since firstRecord then returns false.
QStringList defaultDisplayFields()
{
    QStringList names;
    RecordTable table;
    EXPECT_TRUE(table.open(datastore::dataPath(datastore::displayFieldTable)));
    for (bool more = table.firstRecord(); more; more = table.skipRecords(1))
        names << table.readField(1).text();
    return names;
}

// Adds an operator with password 1 and the given rights code, written enciphered with the
// installation's password key; both writes are given the table right after the new record is
// added.
void addOperator(const QString& name, const QString& code)
{
    RecordTable dlmm;
    ASSERT_TRUE(dlmm.open(datastore::dataPath(datastore::operatorTable)));
    ASSERT_TRUE(dlmm.addRecord({ Value(name) }));
    ASSERT_TRUE(datastore::writeOperatorPassword(dlmm, QStringLiteral("1")));
    ASSERT_TRUE(datastore::writeEnciphered(
        dlmm, datastore::operatorRightsField, code, InstallationSettings::get().passwordKey));
}

// Record count of a data table, or -1 when it cannot be opened, so a missing table is told apart
// from an empty one.
int tableCount(const QString& name)
{
    RecordTable table;
    if (!table.open(datastore::dataPath(name)))
        return -1;
    return table.recordCount();
}

// Follows path from the root item 全部会员, matching each step's text exactly among the current item's
// children. An empty path gives the root; a step that matches nothing gives nullptr, which then
// stays nullptr for the rest of the path. An empty step matches a value item with empty text.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (const QString& step : path) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; item && i < item->childCount(); ++i) {
            if (item->child(i)->text(0) == step) {
                next = item->child(i);
                break;
            }
        }
        item = next;
    }
    return item;
}

// Position of the item in a pre-order walk of all items, expanded or not, with the root at 0; -1
// when absent. With 性别 first: root 0, 性别 1, 男 2, 女 3, 民族 4. This is the index saved as 保证显示 and
// kept in highlightedTreeItem.
int treeIndex(QTreeWidget* tree, QTreeWidgetItem* item)
{
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
        if (*it == item)
            return index;
    }
    return -1;
}

// Width of the primary screen's full geometry, the value the layout is saved against as 屏幕宽度.
int screenWidth()
{
    return QGuiApplication::primaryScreen()->geometry().width();
}

QString layoutKey(const QString& key)
{
    return datastore::readSetting(QStringLiteral("主窗口布局"), key, QStringLiteral("<none>"));
}

// A move of the paged list's scroll bar and the generated member the list's first row then shows.
struct ScrollStep
{
    // Moves the separate scroll bar 纵向滚动条1, by setValue or triggerAction.
    std::function<void()> move;
    // Number of the generated member, as cardOf takes it, expected in row 0, column 0 after the
    // move.
    int first;
};

// Steps run in order and each starts from where the last one left the bar, since paging tells a
// step from a jump by the previous position.
void expectFirstRows(MainWindow* w, const QList<ScrollStep>& steps)
{
    for (const ScrollStep& step : steps) {
        step.move();
        EXPECT_EQ(w->memberListCellText(0, 0), cardOf(step.first)) << step.first;
    }
}

// Each test starts with the administrator as current operator and has helpers that open the
// window, read its list and reach its pager.
class MainWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Set before any window is built, so the window created afterwards shows this operator.
        programState().currentOperatorName = administrator;
    }

    // Opens the window as the login does and lets its first activation run.
    MainWindow* openWindow()
    {
        auto* window = newMainWindow();
        ui::loadIndependent(window);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // A window the first activation opens (the birthday reminder) may take the activation over.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window) || QApplication::activeWindow());
        // Lets the events posted by the activation run before the test looks at the window.
        QCoreApplication::processEvents();
        return window;
    }

    // Turns the birthday reminder on, `daysAhead` days ahead, opens the window as the login does and
    // counts in `reminders` the reminder windows its first activation opens.
    void openWithBirthdayReminder(const char* daysAhead, int* reminders)
    {
        // Turns the reminder on and sets how many days ahead it looks; both must be in the
        // settings before the window's first activation.
        ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("生日提醒"), "是"));
        ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("生日提醒提前天数"), daysAhead));
        auto* w = newMainWindow();
        // Registered before loading, so the reminder window the first activation opens is counted
        // instead of shown.
        w->connectWindow(QStringLiteral("BirthdayReminderWindow"), [reminders] { ++*reminders; });
        ui::loadIndependent(w);
        QApplication::setActiveWindow(w);
        // ASSERT_* here returns only from this helper; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so a failure stops the test too.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // The list's own paging bar, a separate widget from the tree widget's built-in vertical scroll
    // bar.
    QScrollBar* scrollBar(MainWindow* w) { return w->findChild<QScrollBar*>(QStringLiteral("纵向滚动条1")); }
    // The interface style of a fresh installation hides the optional buttons, and a hidden action
    // reads as disabled.
    void showAllButtons(MainWindow* w)
    {
        for (QAction* action : w->mainToolBar()->actions())
            action->setVisible(true);
    }
    // Card number of every row shown, read from whichever column holds it for the current display
    // fields.
    QStringList firstColumn(MainWindow* w)
    {
        QStringList cells;
        for (int r = 0; r < w->memberListRowCount(); ++r)
            cells << w->memberListCellText(r, w->cardNumberColumn());
        return cells;
    }
};

TEST_F(MainWindowTest, CreationShowsAgencyOperatorClockAndKeywordPanel)
{
    MainWindow* w = openWindow();
    EXPECT_EQ(w->windowTitle(), agencyName);
    // Only direct label children count, so labels nested deeper in the status bar are not taken as
    // parts.
    const QList<QLabel*> parts = w->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0]->text(), agencyName);
    EXPECT_EQ(parts[1]->text(), QStringLiteral("用户：管理员"));
    EXPECT_TRUE(parts[2]->text().isEmpty());
    // The clock shows the time at its first tick, a second after the window opened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !parts[3]->text().isEmpty(); }, 10000));
    EXPECT_TRUE(datetime::toDateTime(parts[3]->text()).has_value()) << parts[3]->text().toStdString();
    // The agency part is sized from the screen: 40 % of its width less 8 pixels, so a 1920-pixel
    // screen gives 768 − 8 = 760.
    EXPECT_EQ(parts[0]->width(), int(screenWidth() * 0.4) - 8);

    auto* panel = w->findChild<QFrame*>(QStringLiteral("外形框1"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("标签2"))->text(), QStringLiteral("按关键字超级查询："));
    EXPECT_EQ(w->keywordButton()->text(), QStringLiteral("查  询"));
    EXPECT_EQ(w->keywordBox()->objectName(), QStringLiteral("编辑框1"));
    // A freshly built window shows no query result.
    EXPECT_EQ(programState().listShowsQueryResult, 0);

    // The windows its commands open work on this window: the member typed into the entry window that
    // 添加记录 opens is listed here once that window closes.
    ASSERT_EQ(w->memberListRowCount(), 0);
    // Registered before the trigger; when the entry window is shown it fills card N1 and a name,
    // adds the member and closes with reject.
    ui::testing::expectDialog([](QWidget& entry) {
        auto* form = entry.findChild<MemberFormFields*>();
        ASSERT_TRUE(form);
        form->setFieldText(member::cardNumberPosition, QStringLiteral("N1"));
        form->setFieldText(member::namePosition, QStringLiteral("新会员"));
        static_cast<MemberEntryWindow&>(entry).confirmAdd();
        static_cast<MemberEntryWindow&>(entry).reject();
    });
    w->menuAction(QStringLiteral("添加记录"))->trigger();
    ASSERT_EQ(w->memberListRowCount(), 1);
    EXPECT_EQ(w->memberListCellText(0, w->cardNumberColumn()), QStringLiteral("N1"));
}

TEST_F(MainWindowTest, TreeHoldsTheDesignItemsAndTheCategoryValuesEmptyLinesIncluded)
{
    // An empty line in the list file becomes an empty value item, kept in its place between the
    // others.
    ASSERT_TRUE(datastore::writeCategoryList(
        QStringLiteral("民族"), { QStringLiteral("汉族"), QString(), QStringLiteral("回族") }));
    // With its list file removed, 子女情况 still shows, without values, and the file exists again
    // afterwards.
    QFile::remove(datastore::categoryListPath(QStringLiteral("子女情况")));
    MainWindow* w = openWindow();
    QTreeWidget* tree = w->categoryTree();

    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("全部会员"));
    QStringList nodes;
    for (int i = 0; i < root->childCount(); ++i)
        nodes << root->child(i)->text(0);
    const QStringList expectedNodes = { QStringLiteral("性别"), QStringLiteral("民族"), QStringLiteral("国籍"),
        QStringLiteral("健康状况"), QStringLiteral("学历"), QStringLiteral("婚姻情况"), QStringLiteral("住房情况"),
        QStringLiteral("子女情况") };
    EXPECT_EQ(nodes, expectedNodes);
    // From index 1 the program state's category names match the nodes from 民族 on; its index 0 is
    // not checked.
    EXPECT_EQ(programState().treeCategoryNames.mid(1, 7), expectedNodes.mid(1));

    QTreeWidgetItem* sex = root->child(0);
    ASSERT_EQ(sex->childCount(), 2);
    EXPECT_EQ(sex->child(0)->text(0), QStringLiteral("男"));
    EXPECT_EQ(sex->child(1)->text(0), QStringLiteral("女"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(sex->isExpanded());

    QTreeWidgetItem* nation = root->child(1);
    ASSERT_EQ(nation->childCount(), 3);
    EXPECT_EQ(nation->child(0)->text(0), QStringLiteral("汉族"));
    EXPECT_EQ(nation->child(1)->text(0), QString());
    EXPECT_EQ(nation->child(2)->text(0), QStringLiteral("回族"));
    // Design indices in display order: 民族 is item 4, its values follow it.
    EXPECT_EQ(treeIndex(tree, nation), 4);
    // 国籍 is 8: 民族 at 4 plus its three values at 5, 6 and 7.
    EXPECT_EQ(treeIndex(tree, root->child(2)), 8);

    EXPECT_EQ(root->child(7)->childCount(), 0);
    EXPECT_TRUE(QFile::exists(datastore::categoryListPath(QStringLiteral("子女情况"))));
    // Every value item shares its category's icon, compared by cache key; 性别, at child 0, is left
    // out of the loop.
    for (int i = 1; i < root->childCount(); ++i)
        for (int j = 0; j < root->child(i)->childCount(); ++j)
            EXPECT_EQ(root->child(i)->child(j)->icon(0).cacheKey(), root->child(i)->icon(0).cacheKey());
}

TEST_F(MainWindowTest, RefreshMemberListForEachKindOfTreeItem)
{
    ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("民族"), { QStringLiteral("汉族"), QString() }));
    ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("子女情况"), {}));
    const QString nation = QStringLiteral("民族");
    // Birth is left at its default for each member; only sex and 民族 decide what the tree's items
    // select.
    addMembers({
        { QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("男"), {},
            { { nation, QStringLiteral("汉族") } } },
        { QStringLiteral("A2"), QStringLiteral("乙"), QStringLiteral("男"), {},
            { { nation, QStringLiteral("汉族") } } },
        { QStringLiteral("A3"), QStringLiteral("丙"), QStringLiteral("女"), {},
            { { nation, QStringLiteral("汉族") } } },
        { QStringLiteral("A4"), QStringLiteral("丁"), QStringLiteral("女"), {},
            { { nation, QStringLiteral("回族") } } },
        { QStringLiteral("A5"), QStringLiteral("戊"), QStringLiteral("男 "), {}, { { nation, QString() } } },
    });
    MainWindow* w = openWindow();
    QTreeWidget* tree = w->categoryTree();

    struct Case
    {
        QStringList path; // below 全部会员
        QStringList cards;
        QString filter;
        QString count;
    };
    // In this order: a node without values leaves what the previous selection showed.
    const QList<Case> cases = {
        { { QStringLiteral("性别"), QStringLiteral("男") }, { "A1", "A2" }, "<男>", "人数：2人" },
        { { nation, QStringLiteral("汉族") }, { "A1", "A2", "A3" }, "<汉族>", "人数：3人" },
        { { QStringLiteral("子女情况") }, { "A1", "A2", "A3" }, "<汉族>", "人数：3人" },
        { { nation, QString() }, { "A5" }, "<>", "人数：1人" },
        { {}, { "A1", "A2", "A3", "A4", "A5" }, "<全部会员>", "人数：5人" },
        { { QStringLiteral("性别") }, {}, "", "" },
        { { nation }, {}, "", "" },
    };
    // Tree index of the previous case's item, to tell whether the selection changed.
    int previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join(QLatin1Char('/')).toStdString());
        QTreeWidgetItem* item = treeItem(tree, c.path);
        ASSERT_TRUE(item);
        // Set to 1 before each selection so the check below shows whether the selection cleared
        // it.
        programState().listShowsQueryResult = 1;
        tree->setCurrentItem(item);
        // Worked through the data: 男 matches A1 and A2 only, because A5's sex 男 with a trailing
        // space matches neither value; the empty 民族 value matches A5 alone, A4's 回族 having no
        // item; a category that has values shows an empty list and empty labels.
        EXPECT_EQ(firstColumn(w), c.cards);
        EXPECT_EQ(w->filterLabel()->text(), c.filter);
        EXPECT_EQ(w->countLabel()->text(), c.count);
        const int index = treeIndex(tree, item);
        // The selected item's tree index is saved at once as 保证显示.
        EXPECT_EQ(layoutKey(QStringLiteral("保证显示")), text::toText(index));
        EXPECT_EQ(programState().highlightedTreeItem, index);
        EXPECT_TRUE(item->font(0).bold());
        if (previous != index) {
            // After a change of selection the root may stay bold only when it is the item now
            // selected.
            EXPECT_FALSE(treeItem(tree, {})->font(0).bold() && index != 0);
        }
        previous = index;
        // A node without values leaves the flag as the query left it.
        if (c.path != QStringList { QStringLiteral("子女情况") }) {
            EXPECT_EQ(programState().listShowsQueryResult, 0);
        }
    }
    // The last case, a category with values, leaves the list empty, and the query-result table
    // behind it holds no records.
    EXPECT_EQ(tableCount(datastore::queryResultTable), 0);
}

TEST_F(MainWindowTest, RefreshDoesNothingWhileTheTreeIsRebuilt)
{
    addNumberedMembers(3);
    MainWindow* w = openWindow();
    // In the mode 不执行 a selection change filters nothing and saves nothing: the label reads <未知项目>
    // and 保证显示 stays unwritten.
    programState().treeSelectionMode = QStringLiteral("不执行");
    w->categoryTree()->setCurrentItem(treeItem(w->categoryTree(), { QStringLiteral("性别"), QStringLiteral("女") }));
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<未知项目>"));
    EXPECT_EQ(layoutKey(QStringLiteral("保证显示")), QStringLiteral("<none>"));
}

TEST_F(MainWindowTest, CountLabelAndListComeFromTheKeptResultTable)
{
    addNumberedMembers(1200);
    // Fills the result table from all members with the installed display fields before the window
    // exists, so construction alone must show them.
    ASSERT_TRUE(resultset::copyMembersToResult({}, defaultDisplayFields()));
    // Neither loaded nor activated: the count and the first row come from construction.
    auto* w = newMainWindow();
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("人数：1200人"));
    EXPECT_EQ(w->memberListCellText(0, 0), cardOf(1));
    delete w;
}

TEST_F(MainWindowTest, WithoutSettingsTheWholeListIsSelectedAndBold)
{
    // Without the settings file no tree item is saved, so the root is selected and bold and no
    // birthday reminder opens.
    QFile::remove(datastore::iniPath());
    MainWindow* w = openWindow();
    QTreeWidgetItem* root = w->categoryTree()->topLevelItem(0);
    EXPECT_EQ(w->categoryTree()->currentItem(), root);
    EXPECT_TRUE(root->font(0).bold());
    EXPECT_EQ(programState().highlightedTreeItem, 0);
    EXPECT_TRUE(ui::testing::loadedWindows().size() == 1); // the main window alone: no birthday reminder
}

TEST_F(MainWindowTest, SavedTreeItemIsSelectedAgainAndBold)
{
    addNumberedMembers(7);
    // Index 3 in the pre-order walk is 女: root 0, 性别 1, 男 2, 女 3.
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("主窗口布局"), QStringLiteral("保证显示"), "3"));
    MainWindow* w = openWindow();
    QTreeWidgetItem* women = treeItem(w->categoryTree(), { QStringLiteral("性别"), QStringLiteral("女") });
    EXPECT_EQ(w->categoryTree()->currentItem(), women);
    EXPECT_TRUE(women->font(0).bold());
    EXPECT_FALSE(w->categoryTree()->topLevelItem(0)->font(0).bold());
    EXPECT_EQ(programState().highlightedTreeItem, 3);
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<女>"));
    // Of seven members the even numbers are women: 2, 4 and 6.
    EXPECT_EQ(firstColumn(w), (QStringList { cardOf(2), cardOf(4), cardOf(6) }));
}

TEST_F(MainWindowTest, PermissionCodesDisableMenuItemsAndToolbarButtons)
{
    // Withheld for both 否 and 半.
    const QStringList withheldFromBoth
        = { "民族设置", "国籍设置", "健康状况设置", "所学专业设置", "职务设置", "学历设置", "职称设置", "婚姻情况设置",
              "住房情况设置", "子女情况设置", "月收入设置", "年薪设置", "添加和删除操作员", "操作员权限设置",
              "数据合并", "数据恢复", "初始化", "其它设置", "添加记录", "修改记录", "删除记录", "批量删除记录" };
    // Withheld only for 否.
    const QStringList withheldFromNoOnly = { "数据导出", "数据备份", "打印列表" };
    const QStringList neverWithheld = { "显示项目设置", "记录排序", "密码设置", "界面风格设置", "档案卡", "组合查询",
        "数据统计", "版式台", "通讯录", "关于" };
    struct Case
    {
        QString code;
        QStringList disabledItems;
        QStringList enabledItems;
        bool processingMenuShown;
        QList<int> disabledButtons;
    };
    // Any code other than 否 and 半, 其它 included, gives the same full rights as 是. Toolbar indices
    // count separators, in the order MenusAndToolbarHoldEveryEntryInOrder lists: for 否 entries 1,
    // 2, 3, 8, 9 and 13 (添加, 修改, 删除, 导出, 备份, 显示项) are disabled, for 半 only 1, 2 and 3.
    const QList<Case> cases = {
        { "否", withheldFromBoth + withheldFromNoOnly, neverWithheld, false, { 1, 2, 3, 8, 9, 13 } },
        { "半", withheldFromBoth, neverWithheld + withheldFromNoOnly, true, { 1, 2, 3 } },
        { "是", {}, neverWithheld + withheldFromNoOnly + withheldFromBoth, true, {} },
        { "其它", {}, neverWithheld + withheldFromNoOnly + withheldFromBoth, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QString name = QStringLiteral("操作员") + c.code;
        // Each case adds its own operator, named after its code, and makes it current before the
        // window is built.
        addOperator(name, c.code);
        programState().currentOperatorName = name;
        auto* w = newMainWindow();
        // Every command wired, so that only the permission disables.
        for (QMenu* menu : w->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->menu())
                    w->connectCommand(action->text(), [] {});
        // 打印 is wired by its own name, since no menu item carries that text.
        w->connectCommand(QStringLiteral("打印"), [] {});
        ui::loadIndependent(w);
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        showAllButtons(w);

        for (const QString& item : c.disabledItems) {
            ASSERT_TRUE(w->menuAction(item)) << item.toStdString();
            EXPECT_FALSE(w->menuAction(item)->isEnabled()) << item.toStdString();
        }
        for (const QString& item : c.enabledItems)
            EXPECT_TRUE(w->menuAction(item)->isEnabled()) << item.toStdString();
        // For 否 the whole data-processing menu is hidden, not only its items disabled.
        EXPECT_EQ(w->menuAction(QStringLiteral("&F.数据处理"))->isVisible(), c.processingMenuShown);
        const QList<QAction*> entries = w->mainToolBar()->actions();
        // 26 entries, separators included; separators are left out of the check.
        ASSERT_EQ(entries.size(), 26);
        for (int i = 0; i < entries.size(); ++i) {
            if (!entries[i]->isSeparator()) {
                EXPECT_EQ(entries[i]->isEnabled(), !c.disabledButtons.contains(i)) << i;
            }
        }
        // Wiring a command later does not give back what the code withholds.
        w->connectCommand(QStringLiteral("添加"), [] {});
        // Afterwards 添加 is enabled only where the code withholds no button.
        EXPECT_EQ(w->toolbarAction(QStringLiteral("添加"))->isEnabled(), c.disabledButtons.isEmpty());
        // Deleted before the next case builds a window for another operator.
        delete w;
    }
}

TEST_F(MainWindowTest, MenusAndToolbarHoldEveryEntryInOrder)
{
    MainWindow* w = openWindow();
    QStringList titles;
    for (QAction* a : w->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList { "&A.档案操作", "&B.查询", "&E.设置", "&F.数据处理", "&G.常用工具", "&H.帮助" }));
    const auto itemsOf = [](QMenu* menu) {
        QStringList items;
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return items;
    };
    const QList<QAction*> menus = w->menuBar()->actions();
    EXPECT_EQ(itemsOf(menus[0]->menu()),
        (QStringList { "添加记录", "修改记录", "删除记录", "批量删除记录", "-", "记录排序", "档案卡", "-", "打印列表",
            "-", "退出系统" }));
    EXPECT_EQ(itemsOf(menus[1]->menu()), (QStringList { "按姓名模糊查询", "按关键字超级查询", "组合查询" }));
    EXPECT_EQ(itemsOf(menus[2]->menu()),
        (QStringList { "民族设置", "国籍设置", "健康状况设置", "所学专业设置", "职务设置", "学历设置", "职称设置",
            "婚姻情况设置", "住房情况设置", "子女情况设置", "月收入设置", "年薪设置", "-", "密码设置", "操作员管理",
            "-", "界面风格设置", "显示项目设置", "-", "其它设置" }));
    // Action 14 of the settings menu, separators counted, is 操作员管理, whose submenu holds the two
    // operator commands.
    EXPECT_EQ(itemsOf(menus[2]->menu()->actions()[14]->menu()), (QStringList { "添加和删除操作员", "操作员权限设置" }));
    EXPECT_EQ(itemsOf(menus[3]->menu()),
        (QStringList { "版式台", "自定义报表", "-", "数据统计", "-", "数据导出", "数据合并", "-", "导入Excel数据", "-",
            "数据备份", "数据恢复", "-", "初始化" }));
    EXPECT_EQ(itemsOf(menus[4]->menu()),
        (QStringList { "计算器", "通讯录", "日记本", "万年历", "区号\\邮编", "-", "照相机" }));
    EXPECT_EQ(itemsOf(menus[5]->menu()), (QStringList { "帮助主题", "-", "关于" }));

    QStringList toolbar;
    for (QAction* a : w->mainToolBar()->actions())
        toolbar << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(toolbar,
        (QStringList { "-", "添加", "修改", "删除", "-", "查询", "排序", "统计", "导出", "备份", "-", "档案卡", "-",
            "显示项", "打印", "-", "报表", "计算器", "通讯录", "日记本", "万年历", "区号", "照相机", "-", "退出",
            "-" }));
    EXPECT_EQ(
        w->toolbarAction(QStringLiteral("档案卡"))->toolTip(), QStringLiteral("在表格上单击鼠标右键也可以打开档案卡"));
    EXPECT_EQ(w->toolbarAction(QStringLiteral("区号"))->toolTip(), QStringLiteral("区号、邮政编码查询"));
    EXPECT_EQ(w->toolbarAction(QStringLiteral("报表"))->toolTip(), QStringLiteral("打开版式台"));

    // Every command has its window now, 关于 included.
    showAllButtons(w);
    EXPECT_TRUE(w->menuAction(QStringLiteral("关于"))->isEnabled());
    EXPECT_TRUE(w->menuAction(QStringLiteral("数据统计"))->isEnabled());
    EXPECT_TRUE(w->toolbarAction(QStringLiteral("统计"))->isEnabled());
    EXPECT_TRUE(w->menuAction(QStringLiteral("版式台"))->isEnabled());
    EXPECT_TRUE(w->toolbarAction(QStringLiteral("报表"))->isEnabled());
}

TEST_F(MainWindowTest, ToolbarRunsTheCommandOfTheButtonsCaption)
{
    MainWindow* w = openWindow();
    QStringList ran;
    // Commands are wired by their menu text; the captions 查询, 添加, 区号 and 显示项 must reach 组合查询,
    // 添加记录, 区号\\邮编 and 显示项目设置. Each lambda captures command, a pointer to a string literal that
    // lives for the whole test.
    for (const char* command : { "添加记录", "组合查询", "数据统计", "显示项目设置", "打印", "区号\\邮编" })
        w->connectCommand(command, [&ran, command] { ran << command; });
    w->toolbarAction(QStringLiteral("查询"))->trigger();
    w->toolbarAction(QStringLiteral("添加"))->trigger();
    w->menuAction(QStringLiteral("添加记录"))->trigger();
    // A button hidden by the interface style keeps its caption and its command.
    w->toolbarAction(QStringLiteral("区号"))->setVisible(false);
    w->toolbarAction(QStringLiteral("区号"))->trigger();
    w->toolbarAction(QStringLiteral("显示项"))->trigger();
    w->toolbarAction(QStringLiteral("打印"))->trigger();
    w->mainToolBar()->actions()[0]->trigger(); // a separator runs nothing
    EXPECT_EQ(ran, (QStringList { "组合查询", "添加记录", "添加记录", "区号\\邮编", "显示项目设置", "打印" }));
    // The caption decides, not the position.
    w->toolbarAction(QStringLiteral("统计"))->setText(QStringLiteral("查询"));
    ran.clear();
    w->mainToolBar()->actions()[7]->trigger();
    EXPECT_EQ(ran, (QStringList { "组合查询" }));
}

TEST_F(MainWindowTest, MemberCardOpensFromDoubleClickAndRightButton)
{
    addNumberedMembers(3);
    MainWindow* w = openWindow();
    int cards = 0;
    w->connectCommand(QStringLiteral("档案卡"), [&cards] { ++cards; });
    QTreeWidget* list = w->memberList();
    ASSERT_EQ(list->topLevelItemCount(), 0); // 查询库 of the installation is empty
    w->refreshMemberList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QPoint row = list->visualItemRect(list->topLevelItem(1)).center();
    // The press first selects row 1, so the double click and the context menu that follow act on
    // that row.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(w->selectedMemberRow(), 1);
    // The signal is emitted directly, as a right click on the list would emit it.
    emit list->customContextMenuRequested(row);
    EXPECT_EQ(cards, 2);
}

TEST_F(MainWindowTest, LaunchersStartTheReportEditorCalculatorAndHelp)
{
    MainWindow* w = openWindow();
    // Nothing is reported when the report editor does not start; the calculator and the help say so.
    ui::testing::setDesktopActionResult(false);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    w->menuAction(QStringLiteral("版式台"))->trigger();
    w->toolbarAction(QStringLiteral("报表"))->trigger();
    w->toolbarAction(QStringLiteral("计算器"))->trigger();
    w->menuAction(QStringLiteral("帮助主题"))->trigger();
    const auto actions = ui::testing::desktopActions();
    ASSERT_EQ(actions.size(), 4);
    for (int i : { 0, 1 }) {
        EXPECT_TRUE(actions[i].program);
        // Both report-editor starts run the program beside the executable, without arguments, in
        // the data directory.
        EXPECT_EQ(actions[i].target, QCoreApplication::applicationDirPath() + QStringLiteral("/版式台"));
        EXPECT_TRUE(actions[i].arguments.isEmpty());
        EXPECT_EQ(QDir(actions[i].workingDirectory).canonicalPath(), QDir(data.path()).canonicalPath());
    }
    EXPECT_TRUE(actions[2].program);
    EXPECT_EQ(QDir::cleanPath(actions[2].target), QDir::cleanPath(data.file(QStringLiteral("计算器"))));
    EXPECT_FALSE(actions[3].program);
    EXPECT_EQ(QDir::cleanPath(actions[3].target), QDir::cleanPath(data.file(QStringLiteral("帮助.html"))));
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("无法打开计算器。"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("无法打开帮助主题。"))) << shown[1].text.toStdString();
    EXPECT_EQ(shown[1].flags, ui::messageflags::Warning);
    // Afterwards the process's current directory is the data directory.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(data.path()).canonicalPath());
}

// On a desktop without a calculator or a program for web pages, the real launchers fail and the operator
// is told so; a help file gone from the data directory is told as well.
TEST_F(MainWindowTest, CalculatorAndHelpSayWhenNothingCouldBeOpened)
{
    MainWindow* w = openWindow();
    // A second scratch directory holds an xdg-open script, and PATH is set to that directory
    // alone, so every launcher finds only this script and no calculator program.
    ScopedDataDirectory programs;
    // xdg-open as it answers where no program opens the file.
    writeBytes(programs.file(QStringLiteral("xdg-open")),
        "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    // Read and execute for the owner are enough for the shell to run the script.
    QFile::setPermissions(programs.file(QStringLiteral("xdg-open")), QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", programs.path().toLocal8Bit());
    QDir::setCurrent(data.path());
    // Launchers now really run instead of being recorded, so the failures come from the script and
    // the empty PATH.
    ui::testing::setDesktopActionsPerformed(true);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    w->toolbarAction(QStringLiteral("计算器"))->trigger();
    // The failure is told once the launch has failed, so the count is awaited rather than checked
    // at once.
    EXPECT_EVENTUALLY_EQ(ui::testing::shownMessages().size(), 1);
    w->menuAction(QStringLiteral("帮助主题"))->trigger();
    EXPECT_EVENTUALLY_EQ(ui::testing::shownMessages().size(), 2);
    // With the help file gone the third message names the missing file instead of the missing
    // program.
    ASSERT_TRUE(QFile::remove(data.file(QStringLiteral("帮助.html"))));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    w->menuAction(QStringLiteral("帮助主题"))->trigger();
    // PATH and real launching are put back before the checks, since ASSERT_EQ below could return
    // from the test first.
    qputenv("PATH", path);
    ui::testing::setDesktopActionsPerformed(false);

    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].text, QStringLiteral("无法打开计算器。\n本机没有找到计算器程序（gnome-calculator、kcalc、galculator 等）。"));
    EXPECT_EQ(shown[1].text,
        QStringLiteral("无法打开帮助主题。\n本机没有可以打开帮助文件（网页）的程序，请安装一个网页浏览器。"));
    EXPECT_EQ(shown[2].text, QStringLiteral("无法打开帮助主题。\n数据目录中没有帮助文件 帮助.html。"));
    for (const auto& m : shown) {
        EXPECT_EQ(m.flags, ui::messageflags::Warning);
        EXPECT_TRUE(m.title.isEmpty());
    }
}

TEST_F(MainWindowTest, InitialisationAsksFirst)
{
    MainWindow* w = openWindow();
    int initialised = 0;
    // The creation wires the real window; the test puts its own in its place.
    w->connectWindow(QStringLiteral("InitialiseWindow"), [&initialised] { ++initialised; });
    ASSERT_TRUE(w->menuAction(QStringLiteral("初始化"))->isEnabled());

    // Cancel leaves the initialise window unopened; Ok then opens it once.
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    w->menuAction(QStringLiteral("初始化"))->trigger();
    EXPECT_EQ(initialised, 0);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    w->menuAction(QStringLiteral("初始化"))->trigger();
    EXPECT_EQ(initialised, 1);
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(
        shown[0].text, QStringLiteral("真的要进行初始化吗？此操作将删除所有职工资料！但是不会删除各种设置信息。"));
    EXPECT_EQ(shown[0].flags, 49);
    // The question carries its own title, unlike the launcher messages.
    EXPECT_EQ(shown[0].title, QStringLiteral("提示信息："));
}

TEST_F(MainWindowTest, DiaryOpensBehindItsPasswordOnlyForTrue)
{
    MainWindow* w = openWindow();
    QStringList opened;
    showAllButtons(w);
    w->connectWindow(QStringLiteral("DiaryWindow"), [&opened] { opened << "DiaryWindow"; });
    w->connectWindow(QStringLiteral("DiaryPasswordWindow"), [&opened] { opened << "DiaryPasswordWindow"; });
    EXPECT_TRUE(w->toolbarAction(QStringLiteral("日记本"))->isEnabled());
    // Only the exact text 真 asks for the password; 假, empty text and 真 with a trailing space all
    // open the diary directly.
    for (const char* setting : { "真", "假", "", "真 " }) {
        RecordTable settings;
        ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
        settings.firstRecord();
        ASSERT_TRUE(settings.writeField(datastore::diaryPasswordField, Value(setting)));
        // Closed before the trigger so the write is finished when the window opens the table
        // itself.
        settings.close();
        w->menuAction(QStringLiteral("日记本"))->trigger();
    }
    EXPECT_EQ(opened, (QStringList { "DiaryPasswordWindow", "DiaryWindow", "DiaryWindow", "DiaryWindow" }));

    // 基本设置 without its record asks for nothing, as its blank record would; a damaged one is told.
    {
        RecordTable settings;
        ASSERT_TRUE(settings.open(datastore::dataPath(datastore::basicSettingsTable)));
        ASSERT_TRUE(settings.removeAllRecords());
    }
    opened.clear();
    w->menuAction(QStringLiteral("日记本"))->trigger();
    EXPECT_EQ(opened, QStringList { "DiaryWindow" });
    EXPECT_TRUE(ui::testing::shownMessages().isEmpty());
}

TEST_F(MainWindowTest, CategorySettingsPresetTheCategoryForTheEditor)
{
    MainWindow* w = openWindow();
    QStringList edited;
    w->connectWindow(
        QStringLiteral("CategoryListEditorWindow"), [&edited] { edited << programState().presetCategoryName; });
    w->menuAction(QStringLiteral("婚姻情况设置"))->trigger();
    w->menuAction(QStringLiteral("年薪设置"))->trigger();
    // Called directly, it works as the menu items do, with the category named without 设置.
    w->editCategoryList(QStringLiteral("职称"));
    EXPECT_EQ(edited, (QStringList { "婚姻情况", "年薪", "职称" }));
    // The preset keeps the last category named.
    EXPECT_EQ(programState().presetCategoryName, QStringLiteral("职称"));
}

TEST_F(MainWindowTest, BirthdayReminderListsTheComingDays)
{
    // Today as the stored date-time text reads it, taken through the text form and back.
    const double today = datetime::toDateTime(datetime::dateTimeToText(datetime::currentDateTime())).value();
    // A birth date 30 years before the day days from today, so only month and day decide whether
    // it is due.
    const auto birthIn = [today](double days) {
        QDate date = datetime::toQDateTime(today + days).date().addYears(-30);
        return datetime::dateTimeToText(datetime::fromDate(date.year(), date.month(), date.day()));
    };
    // With 5 days ahead B1 (day 0) and B2 (day 5) are due; B3 (day 6), B4 (yesterday) and B5,
    // whose birth is the text 不详, are not.
    addMembers({
        { "B1", "今天", "男", birthIn(0) },
        { "B2", "五天后", "女", birthIn(5) },
        { "B3", "六天后", "女", birthIn(6) },
        { "B4", "昨天", "男", birthIn(-1) },
        { "B5", "无日期", "男", "不详" },
    });
    int reminders = 0;
    ASSERT_NO_FATAL_FAILURE(openWithBirthdayReminder("5", &reminders));
    // One reminder window lists every due member.
    EXPECT_EQ(reminders, 1);

    RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(resultset::birthdayTable)));
    // The birthday table holds card, name and birth date, in that order, one record per due
    // member.
    ASSERT_EQ(table.fieldCount(), 3);
    EXPECT_EQ(table.fieldName(1), QStringLiteral("卡号"));
    EXPECT_EQ(table.fieldName(2), QStringLiteral("姓名"));
    EXPECT_EQ(table.fieldName(3), QStringLiteral("出生年月日"));
    QStringList cards;
    for (bool more = table.firstRecord(); more; more = table.skipRecords(1))
        cards << table.readField(1).text();
    EXPECT_EQ(cards, (QStringList { "B1", "B2" }));
}

TEST_F(MainWindowTest, NoBirthdayGivesNoReminderWindow)
{
    addMembers({ { "B1", "远", "男", "1990-01-01" } });
    int reminders = 0;
    ASSERT_NO_FATAL_FAILURE(openWithBirthdayReminder("0", &reminders));
    // On 1 January the 1990-01-01 birthday is due with 0 days ahead, so one reminder is then
    // expected.
    const bool januaryFirst = QDate::currentDate().month() == 1 && QDate::currentDate().day() == 1;
    EXPECT_EQ(reminders, januaryFirst ? 1 : 0);
}

TEST_F(MainWindowTest, ListPagesAboveFiveHundredRecords)
{
    addNumberedMembers(1200);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    QScrollBar* bar = scrollBar(w);
    QTreeWidget* list = w->memberList();
    ASSERT_TRUE(bar->isVisible());
    // Positions run from 1, one per record: 1 to 1200.
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 1200);
    const int rows = w->memberListRowCount();
    ASSERT_GT(rows, 5);
    // A page holds only the rows that fit, far fewer than the records.
    ASSERT_LT(rows, 200);
    // A page fills the list without a scroll bar of its own.
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_LE(list->visualItemRect(list->topLevelItem(rows - 1)).bottom(), list->viewport()->height());
    // The page leaves less than two rows of empty space below its last row.
    EXPECT_GT(list->visualItemRect(list->topLevelItem(rows - 1)).bottom()
            + 2 * list->visualItemRect(list->topLevelItem(0)).height(),
        list->viewport()->height());
    // The paging bar lies right beside the list, starting no further than the first pixel past the
    // list's right edge.
    EXPECT_LE(bar->geometry().left(), list->geometry().right() + 1);
    EXPECT_EQ(w->memberListCellText(0, 0), cardOf(1));

    const QList<ScrollStep> steps = {
        { [bar] { bar->setValue(100); }, 100 },
        { [bar] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 101 },
        { [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 111 },
        { [bar] { bar->setValue(1200); }, 1200 },
        { [bar] { bar->setValue(1); }, 1 },
    };
    // Single step adds 1 record and page step 10: 100, 101, 111; then 1200 and 1 jump to their
    // records.
    expectFirstRows(w, steps);
    // Moving the bar refills the same number of rows.
    EXPECT_EQ(w->memberListRowCount(), rows);

    // Down on the last row scrolls one record under the selection; up on row 0 scrolls back.
    w->setSelectedMemberRow(rows - 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(w->memberListCellText(0, 0), cardOf(2));
    EXPECT_EQ(w->selectedMemberRow(), rows - 1);
    // Row 0 now shows member 2, so the last row shows member rows + 1.
    EXPECT_EQ(w->memberListCellText(rows - 1, 0), cardOf(rows + 1));
    EXPECT_EQ(bar->value(), 2);
    w->setSelectedMemberRow(0);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(w->memberListCellText(0, 0), cardOf(1));
    EXPECT_EQ(w->selectedMemberRow(), 0);
    // Up on row 0 at record 1 has nowhere to go: the list and the bar stay at the start.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(w->memberListCellText(0, 0), cardOf(1));
    EXPECT_EQ(bar->value(), 1);
}

TEST_F(MainWindowTest, AboveThirtyTwoThousandRecordsPositionsStandForProportionalRecords)
{
    addNumberedMembers(32001);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    QScrollBar* bar = scrollBar(w);
    ASSERT_TRUE(bar->isVisible());
    // 32001 records exceed 32000, so the range is held at 10000.
    EXPECT_EQ(bar->maximum(), 10000);
    const int rows = w->memberListRowCount();
    EXPECT_LT(rows, 200); // one page, however large 查询库 is
    // 32001 / 10000 × 5000 = 16000.5, truncated; steps of 1 and 10 move by records, a jump is proportional.
    const QList<ScrollStep> steps = {
        { [bar] { bar->setValue(5000); }, 16000 },
        { [bar] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 16001 },
        { [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 16011 },
        { [bar] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }, 16001 },
        { [bar] { bar->setValue(5003); }, 16010 },
        { [bar] { bar->setValue(10000); }, 32001 },
        { [bar] { bar->setValue(1); }, 1 },
    };
    // 5003 comes two positions after 5001, a jump rather than a step, so it is proportional: 32001
    // / 10000 × 5003 = 16010.1, truncated to 16010; 10000 shows the last record, 32001.
    expectFirstRows(w, steps);
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("人数：32001人"));
}

TEST_F(MainWindowTest, ColumnsWiderThanTheListLeaveRoomForTheHorizontalScrollBar)
{
    addNumberedMembers(800);
    // 29 display fields make the columns wider than the list, so its horizontal scroll bar shows.
    writeDisplayFields(member::fieldNames().mid(0, 29));
    MainWindow* w = openWindow();
    w->refreshMemberList();
    QTreeWidget* list = w->memberList();
    QScrollBar* bar = scrollBar(w);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(list->horizontalScrollBar()->isVisible());
    // The paging bar stops above the list's horizontal scroll bar: its height is the list's less
    // one scroll-bar extent.
    EXPECT_EQ(bar->height(), list->height() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    const int rows = w->memberListRowCount();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_LE(list->visualItemRect(list->topLevelItem(rows - 1)).bottom(), list->viewport()->height());
    // With these display fields the card number is in column 1.
    EXPECT_EQ(w->memberListCellText(0, 1), cardOf(1));
}

TEST_F(MainWindowTest, FiveHundredRecordsAreAllRowsWithoutPaging)
{
    addNumberedMembers(500);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    // At exactly 500 records the list is not paged: all 500 are rows.
    EXPECT_EQ(w->memberListRowCount(), 500);
    EXPECT_FALSE(scrollBar(w)->isVisible());
    EXPECT_EQ(w->memberListCellText(499, 0), cardOf(500));
    // The list covers the scroll bar's place.
    EXPECT_EQ(w->memberList()->geometry().right(), scrollBar(w)->geometry().right());
}

TEST_F(MainWindowTest, RowImagesFollowTheSex)
{
    // C3's sex 未知 is neither 男 nor 女; it is expected to share C2's image, not the man's.
    addMembers({ { "C1", "甲", "男" }, { "C2", "乙", "女" }, { "C3", "丙", "未知" } });
    MainWindow* w = openWindow();
    w->refreshMemberList();
    QTreeWidget* list = w->memberList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const qint64 male = list->topLevelItem(0)->icon(0).cacheKey();
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_NE(list->topLevelItem(1)->icon(0).cacheKey(), male);
    EXPECT_EQ(list->topLevelItem(1)->icon(0).cacheKey(), list->topLevelItem(2)->icon(0).cacheKey());

    // Without a 性别 column the rows have no image.
    writeDisplayFields({ QStringLiteral("卡号"), QStringLiteral("姓名") });
    // Rebuilt so the window reads the new display fields.
    delete w;
    w = openWindow();
    w->refreshMemberList();
    ASSERT_EQ(w->memberList()->topLevelItemCount(), 3);
    EXPECT_TRUE(w->memberList()->topLevelItem(0)->icon(0).isNull());
}

TEST_F(MainWindowTest, CardNumberColumnFollowsRegistrationTime)
{
    addMembers({ { "D1", "甲" } });
    MainWindow* w = openWindow();
    w->refreshMemberList();
    EXPECT_EQ(w->cardNumberColumn(), 0);
    EXPECT_EQ(w->memberListCellText(0, w->cardNumberColumn()), QStringLiteral("D1"));
    delete w;

    writeDisplayFields({ QStringLiteral("登记时间"), QStringLiteral("卡号"), QStringLiteral("姓名") });
    w = openWindow();
    // 查询库 was built with the former fields: the new column shows empty cells until a refresh.
    EXPECT_EQ(w->memberListCellText(0, 0), QString());
    EXPECT_EQ(w->memberListCellText(0, 1), QStringLiteral("D1"));
    w->refreshMemberList();
    EXPECT_EQ(w->cardNumberColumn(), 1);
    EXPECT_EQ(w->memberListCellText(0, 1), QStringLiteral("D1"));
    EXPECT_EQ(w->memberListCellText(0, 2), QStringLiteral("甲"));
    EXPECT_EQ(w->memberList()->headerItem()->text(0), QStringLiteral("登记时间"));
    // Columns are sized from the declared field sizes.
    EXPECT_EQ(w->memberList()->columnWidth(2), member::fieldDefinitions()[2].size * 8 + 28);
}

TEST_F(MainWindowTest, SavedLayoutCountsOnlyAtTheSameScreenWidth)
{
    const QString section = QStringLiteral("主窗口布局");
    ASSERT_TRUE(datastore::writeSetting(section, QStringLiteral("分割条左边"), "246"));
    ASSERT_TRUE(datastore::writeSetting(section, QStringLiteral("超级列表框左边"), "253"));
    ASSERT_TRUE(datastore::writeSetting(section, QStringLiteral("树型框宽度"), "242"));
    ASSERT_TRUE(datastore::writeSetting(section, QStringLiteral("超级列表框宽度"), "300"));
    // The saved screen width is one more than the real one, so none of the saved positions are
    // used.
    ASSERT_TRUE(datastore::writeSetting(section, QStringLiteral("屏幕宽度"), text::toText(screenWidth() + 1)));
    MainWindow* w = openWindow();
    auto* tree = w->categoryTree();
    EXPECT_EQ(tree->width(), 142);
    EXPECT_EQ(w->memberList()->x(), 153);
    // Defaults then apply: tree 142 wide, list at 153, list width the screen width less 153 and
    // 25, plus 16 for the paging bar's place the unpaged list covers.
    EXPECT_EQ(w->memberList()->width(), screenWidth() - 153 - 25 + 16);
    delete w;

    // Matching width: the saved values are used as they stand.
    ASSERT_TRUE(datastore::writeSetting(section, QStringLiteral("屏幕宽度"), text::toText(screenWidth())));
    w = openWindow();
    EXPECT_EQ(w->categoryTree()->width(), 242);
    EXPECT_EQ(w->findChild<QFrame*>(QStringLiteral("外形框1"))->width(), 242);
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("分隔条1"))->x(), 246);
    EXPECT_EQ(w->memberList()->x(), 253);
    EXPECT_EQ(w->memberList()->width(), 300 + 16); // no paging: the list covers the scroll bar's place
}

TEST_F(MainWindowTest, DraggingTheSplitterSavesTheLayout)
{
    MainWindow* w = openWindow();
    QWidget* splitter = w->findChild<QWidget*>(QStringLiteral("分隔条1"));
    ASSERT_TRUE(splitter);
    const int listRight = w->memberList()->geometry().right();
    // Dragging from x 3 to x 43 moves the splitter 40 pixels right: the tree goes from 142 to 182,
    // the splitter to 186, the list to 193, with its right edge unchanged.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(3, 20));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(43, 20));
    EXPECT_EQ(w->categoryTree()->width(), 182);
    EXPECT_EQ(splitter->x(), 186);
    EXPECT_EQ(w->memberList()->x(), 193);
    EXPECT_EQ(w->memberList()->geometry().right(), listRight);
    EXPECT_EQ(w->findChild<QFrame*>(QStringLiteral("外形框1"))->width(), 182);
    EXPECT_EQ(layoutKey(QStringLiteral("分割条左边")), QStringLiteral("186"));
    EXPECT_EQ(layoutKey(QStringLiteral("超级列表框左边")), QStringLiteral("193"));
    EXPECT_EQ(layoutKey(QStringLiteral("树型框宽度")), QStringLiteral("182"));
    // The saved list width is the screen width less the tree width 182 and 30.
    EXPECT_EQ(layoutKey(QStringLiteral("超级列表框宽度")), text::toText(screenWidth() - 182 - 30));
    EXPECT_EQ(layoutKey(QStringLiteral("屏幕宽度")), text::toText(screenWidth()));
}

TEST_F(MainWindowTest, QueryResultGoesThroughThePrintPreparationTable)
{
    addNumberedMembers(6);
    // 保证显示 2 is 男, so the window opens filtered to the three men.
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("主窗口布局"), QStringLiteral("保证显示"), "2"));
    MainWindow* w = openWindow();
    ASSERT_EQ(w->filterLabel()->text(), QStringLiteral("<男>"));
    // Card text compares as text; the zero padding makes K00004 and later exactly members 4 to 6.
    const records::RecordFilter lastThree
        = [](const RecordTable& t) { return t.readField(member::cardNumberPosition).text() >= cardOf(4); };
    ASSERT_TRUE(w->showQueryResult(lastThree, QStringLiteral("组合查询")));
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<组合查询>"));
    EXPECT_EQ(w->countLabel()->text(), QStringLiteral("人数：3人"));
    EXPECT_EQ(firstColumn(w), (QStringList { cardOf(4), cardOf(5), cardOf(6) }));
    EXPECT_EQ(programState().listShowsQueryResult, 1);
    RecordTable prepared;
    ASSERT_TRUE(prepared.open(datastore::dataPath(resultset::printPreparationTable)));
    // The print-preparation table gets the matching members with every member field, not only the
    // displayed ones.
    EXPECT_EQ(prepared.recordCount(), 3);
    EXPECT_EQ(prepared.fieldCount(), member::fieldCount);
    // The tree keeps its selection and mark.
    EXPECT_EQ(w->categoryTree()->currentItem()->text(0), QStringLiteral("男"));
    EXPECT_EQ(programState().highlightedTreeItem, 2);

    // A refresh brings back the tree's category.
    w->refreshMemberList();
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<男>"));
    EXPECT_EQ(programState().listShowsQueryResult, 0);
}

TEST_F(MainWindowTest, ExitFromMenuToolbarAndTitleBarRunsTheExitProcedure)
{
    // With the backup reminder off, exiting asks only the one question.
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("备份提示"), "否"));
    MainWindow* w = openWindow();
    showAllButtons(w);
    const QList<std::function<void()>> ways = {
        [w] { w->menuAction(QStringLiteral("退出系统"))->trigger(); },
        [w] { w->toolbarAction(QStringLiteral("退出"))->trigger(); },
        [w] { w->close(); },
    };
    for (const auto& way : ways) {
        // Each way starts with a fresh record of messages, and any other dialog fails the test.
        ui::testing::reset();
        ui::testing::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected dialog: " << description.toStdString(); });
        ui::testing::setNextMessageAnswer(ui::answers::Cancel);
        way();
        ASSERT_EQ(ui::testing::shownMessages().size(), 1);
        EXPECT_EQ(ui::testing::shownMessages()[0].text, QStringLiteral("真的要退出吗？"));
        EXPECT_TRUE(w->isVisible());
        // Cancel keeps the window shown and requests no program end.
        EXPECT_FALSE(ui::testing::programEndRequested().has_value());
    }
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    w->toolbarAction(QStringLiteral("退出"))->trigger();
    // Ok requests the program end with code 0.
    EXPECT_EQ(ui::testing::programEndRequested(), 0);
}

TEST_F(MainWindowTest, BirthdayReminderWindowOpensBesideTheMainWindow)
{
    // Born now, so the member is due today with any number of days ahead.
    addMembers({ { "B1", "今天", "男", datetime::dateTimeToText(datetime::currentDateTime()) } });
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("生日提醒"), "是"));
    openWindow();
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("BirthdayReminderWindow")));
}

TEST_F(MainWindowTest, ResultTableGoneShowsAnEmptyListWithoutScrollBar)
{
    addNumberedMembers(700);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    ASSERT_TRUE(scrollBar(w)->isVisible());
    // The result table's files are removed under an open window, then the list is refilled from
    // the missing table.
    ASSERT_TRUE(RecordTable::removeTableFiles(datastore::dataPath(datastore::queryResultTable)));
    w->fillMemberList();
    EXPECT_EQ(w->memberListRowCount(), 0);
    EXPECT_FALSE(scrollBar(w)->isVisible());
    // The arrow keys page no more.
    QTest::keyClick(w->memberList(), Qt::Key_Down);
    EXPECT_EQ(w->memberListRowCount(), 0);
}

TEST_F(MainWindowTest, DamagedResultTableIsReportedAndEndsTheProgram)
{
    writeDisplayFields({ QStringLiteral("卡号"), QStringLiteral("姓名") });
    // The result table is created with 姓名 declared as an integer field, and a record holds an
    // integer there.
    ASSERT_TRUE(RecordTable::createTable(datastore::dataPath(datastore::queryResultTable),
        { { QStringLiteral("卡号"), records::FieldType::Text, 20 },
            { QStringLiteral("姓名"), records::FieldType::Integer, 0 } }));
    {
        RecordTable table;
        ASSERT_TRUE(table.open(datastore::dataPath(datastore::queryResultTable)));
        ASSERT_TRUE(table.addRecord({ Value("E1"), Value::integer(5) }));
    }
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    auto* w = newMainWindow();
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].flags, 16);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("姓名")));
    // Building the window reports the field 姓名 and requests the program end with code 1.
    EXPECT_EQ(ui::testing::programEndRequested(), 1);
    delete w;
}

} // namespace

TEST_F(MainWindowTest, TheClockTicksWithoutLayingOutTheWindowAgain)
{
    MainWindow* w = openWindow();
    // value(3) gives nullptr when the status bar has fewer than four direct labels, which the
    // assert catches.
    QLabel* clock = w->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).value(3);
    ASSERT_TRUE(clock);
    // Counts the layouts asked for anywhere in the program.
    struct LayoutRequests : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Counts every layout request and returns false, so no event is held back.
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    const auto nextTick = [clock] {
        const QString shown = clock->text();
        // Waits up to 3 seconds for the clock's text to change.
        const bool ticked = QTest::qWaitFor([&] { return clock->text() != shown; }, 3000);
        QCoreApplication::processEvents(); // what the tick posted
        return ticked;
    };
    ASSERT_TRUE(nextTick()); // the window has settled
    // Only the second tick is watched, so layouts from opening the window do not count.
    qApp->installEventFilter(&requests);
    ASSERT_TRUE(nextTick());
    qApp->removeEventFilter(&requests);
    EXPECT_EQ(requests.count, 0);
    EXPECT_TRUE(datetime::toDateTime(clock->text()).has_value()) << clock->text().toStdString();
}
