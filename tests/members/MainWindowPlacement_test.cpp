#include "app/CommandWiring.h"
#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/LoginWindow.h"
#include "members/logic/MainWindowLayout.h"
#include "members/windows/BatchDeleteWindow.h"
#include "members/windows/CombinedQueryPanel.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberDeletion.h"
#include "tests/support/Eventually.h"
#include "tests/support/StylesAndFonts.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using records::RecordTable;
using records::Value;

namespace {

// Members with card, name, sex and birth date; every other field empty.
void addMembers(const QList<QStringList>& members)
{
    RecordTable table;
    ASSERT_TRUE(table.open(datastore::dataPath(datastore::memberTable)));
    ASSERT_TRUE(table.beginTransaction());
    for (const QStringList& m : members) {
        QList<Value> values;
        for (int p = 1; p <= member::fieldCount; ++p) {
            if (p == member::photoPosition)
                values << Value(QByteArray());
            else if (p == member::familyMembersPosition || p == member::partnerWishesPosition)
                values << Value::memo(QString());
            else if (p == member::cardNumberPosition)
                values << Value(m.value(0));
            else if (p == member::namePosition)
                values << Value(m.value(1));
            else if (p == member::sexPosition)
                values << Value(m.value(2));
            else if (p == member::birthDatePosition)
                values << Value(m.value(3));
            else
                values << Value(QString());
        }
        ASSERT_TRUE(table.addRecord(values));
    }
    ASSERT_TRUE(table.commitTransaction());
}

void addNumberedMembers(int count)
{
    QList<QStringList> members;
    for (int i = 1; i <= count; ++i)
        members << QStringList { QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
            i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QStringLiteral("1990-06-01") };
    addMembers(members);
}

QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

class MainWindowPlacementTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        programState().currentOperatorName = QStringLiteral("管理员");
    }

    // Opens the window as the login does and lets its first activation run.
    MainWindow* openWindow()
    {
        auto* window = newMainWindow();
        ui::loadIndependent(window);
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
        return window;
    }
    // A fresh installation hides the optional buttons; here the toolbar shows them all.
    void showAllButtons(MainWindow* w)
    {
        for (QAction* action : w->mainToolBar()->actions())
            action->setVisible(true);
        QCoreApplication::processEvents();
    }
};

TEST_F(MainWindowPlacementTest, BatchDeleteWindowIsAToolWindowOfTheMainWindow)
{
    addNumberedMembers(3);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    openBatchDeleteWindow(w);
    QWidget* batch = ui::findLoadedWindow(QStringLiteral("BatchDeleteWindow"));
    ASSERT_TRUE(batch);
    // The window manager keeps a tool window above the window it belongs to.
    EXPECT_EQ(batch->windowType(), Qt::Tool);
    EXPECT_EQ(batch->parentWidget(), w);
    ASSERT_TRUE(batch->windowHandle());
    EXPECT_EQ(batch->windowHandle()->transientParent(), w->windowHandle());

    // A click in the list adds the member and leaves the window where it was, in front.
    QTreeWidget* list = w->memberList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    EXPECT_TRUE(batch->isVisible());
    EXPECT_EQ(batch->findChild<QListWidget*>(QStringLiteral("列表框1"))->count(), 1);
    EXPECT_EQ(batch->windowHandle()->transientParent(), w->windowHandle());
}

TEST_F(MainWindowPlacementTest, CombinedQueryPanelLiesInTheTreesPlaceBelowTheToolbar)
{
    MainWindow* w = openWindow();
    showAllButtons(w);
    openCombinedQueryPanel(w);
    auto* panel = qobject_cast<CombinedQueryPanel*>(ui::findLoadedWindow(QStringLiteral("CombinedQueryPanel")));
    ASSERT_TRUE(panel);
    // A part of the main window: it has no title bar to drag it by and cannot fall behind the window.
    EXPECT_FALSE(panel->isWindow());
    EXPECT_EQ(panel->parentWidget(), w);
    EXPECT_TRUE(panel->isVisible());
    const QRect placed = globalRect(panel);
    EXPECT_EQ(placed.topLeft(), globalRect(w->categoryTree()).topLeft());
    EXPECT_FALSE(placed.intersects(globalRect(w->mainToolBar())));
    EXPECT_FALSE(placed.intersects(globalRect(w->menuBar())));
    EXPECT_FALSE(placed.intersects(globalRect(w->memberList())));
    EXPECT_TRUE(QRect(QPoint(0, 0), w->size()).contains(panel->geometry()));

    // It follows the tree when the toolbar goes and comes back.
    w->mainToolBar()->hide();
    const auto panelFollowsTree
        = [&] { return globalRect(panel).topLeft() == globalRect(w->categoryTree()).topLeft(); };
    EXPECT_TRUE(QTest::qWaitFor(panelFollowsTree));
    w->mainToolBar()->show();
    EXPECT_TRUE(QTest::qWaitFor(panelFollowsTree));
    EXPECT_FALSE(globalRect(panel).intersects(globalRect(w->mainToolBar())));

    // Its close button alone ends it, and the list goes back to the tree's selection.
    ASSERT_TRUE(panel->closeButton());
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ui::isWindowLoaded(QStringLiteral("CombinedQueryPanel")));
    EXPECT_EQ(w->filterLabel()->text(), QStringLiteral("<全部会员>"));
}

TEST_F(MainWindowPlacementTest, BirthdayReminderCoversNeitherMenusToolbarNorTreeAndLeavesTheFocus)
{
    const QDate today = QDate::currentDate();
    const QDate birth = today.addYears(-30);
    addMembers({ { QStringLiteral("B1"), QStringLiteral("今天"), QStringLiteral("男"),
        datetime::dateTimeToText(datetime::fromDate(birth.year(), birth.month(), birth.day())) } });
    addNumberedMembers(600); // the list pages: its scroll bar shows
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("生日提醒"), QStringLiteral("是")));
    MainWindow* w = openWindow();
    showAllButtons(w);
    w->refreshMemberList();
    QWidget* reminder = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (reminder = ui::findLoadedWindow(QStringLiteral("BirthdayReminderWindow"))) != nullptr; }));
    EXPECT_EQ(reminder->windowType(), Qt::Tool);
    EXPECT_EQ(reminder->parentWidget(), w);
    ASSERT_TRUE(reminder->windowHandle());
    EXPECT_EQ(reminder->windowHandle()->transientParent(), w->windowHandle());

    const QRect shown = reminder->frameGeometry();
    EXPECT_TRUE(w->geometry().contains(shown));
    // The list's scroll bars stay free: the list can be paged to its end.
    const auto* pager = w->findChild<QScrollBar*>(QStringLiteral("纵向滚动条1"));
    ASSERT_TRUE(pager);
    ASSERT_TRUE(pager->isVisible());
    for (const QWidget* covered :
        std::initializer_list<const QWidget*> { w->menuBar(), w->mainToolBar(), w->categoryTree(), pager })
        EXPECT_FALSE(shown.intersects(globalRect(covered))) << covered->objectName().toStdString();
    EXPECT_LT(shown.bottom(),
        globalRect(w->memberList()).bottom() - w->memberList()->horizontalScrollBar()->sizeHint().height());
    // The operator goes on in the tree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w->categoryTree(); }));
}

TEST_F(MainWindowPlacementTest, ListPageFitsTheListWhenTheToolbarComesAndGoes)
{
    addNumberedMembers(700);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    QTreeWidget* list = w->memberList();
    const auto expectPageFits = [&](const char* step) {
        SCOPED_TRACE(step);
        const int rows = w->memberListRowCount();
        ASSERT_GT(rows, 3);
        // Every row of the page shows, and one more would not fit.
        const QRect last = list->visualItemRect(list->topLevelItem(rows - 1));
        EXPECT_LE(last.bottom(), list->viewport()->height());
        EXPECT_GT(last.bottom() + last.height(), list->viewport()->height() - 1);
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    };
    expectPageFits("opened");
    w->mainToolBar()->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->memberList()->viewport()->height() > 0; }));
    QCoreApplication::processEvents();
    expectPageFits("toolbar hidden");
    showAllButtons(w);
    w->mainToolBar()->show();
    QCoreApplication::processEvents();
    expectPageFits("toolbar shown");
}

TEST_F(MainWindowPlacementTest, DeleteActsOnlyOnARowTheListShowsSelected)
{
    addNumberedMembers(3);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    QTreeWidget* list = w->memberList();
    // After a refill row 0 may be current without being selected: that is no choice of the operator.
    list->clearSelection();
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(w->selectedMemberRow(), -1);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    w->toolbarAction(QStringLiteral("删除"))->trigger();
    ASSERT_EQ(ui::testing::shownMessages().size(), 1);
    EXPECT_EQ(ui::testing::shownMessages()[0].text, QStringLiteral("请先在会员列表中选择一个会员！"));
    EXPECT_EQ(w->memberListRowCount(), 3);

    // A row the operator clicked is the one the question names.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(2)).center());
    EXPECT_EQ(w->selectedMemberRow(), 2);
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    deleteSelectedMember(w);
    ASSERT_EQ(ui::testing::shownMessages().size(), 2);
    EXPECT_EQ(ui::testing::shownMessages()[1].text, QStringLiteral("您确定要删除卡号为<K00003>的会员<会员3>吗？"));
}

TEST_F(MainWindowPlacementTest, LongTreeValuesCanBeReadAndTheRestoredWindowFitsTheScreen)
{
    const QString longValue = QStringLiteral("新疆维吾尔自治区少数民族聚居地区户籍");
    ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("民族"), { QStringLiteral("汉族"), longValue }));
    MainWindow* w = openWindow();
    QTreeWidget* tree = w->categoryTree();
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == longValue)
            item = *it;
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->toolTip(0), longValue);
    tree->expandAll();
    QCoreApplication::processEvents();
    // Wider than the tree: the tree scrolls sideways to it.
    ASSERT_GT(tree->visualItemRect(item).left() + tree->fontMetrics().horizontalAdvance(longValue),
        tree->viewport()->width());
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);

    // Leaving the maximised state gives a window that fits the screen with room for its frame.
    const QRect available = w->screen()->availableGeometry();
    const QRect normal = w->normalGeometry();
    EXPECT_LT(normal.width(), available.width());
    EXPECT_LE(normal.height(), available.height() - 40);
    EXPECT_TRUE(available.contains(normal));
}

// Restored from maximised, the window's whole frame, its title bar above all, lies on the screen however
// thick the window manager draws it, and the count label shows whole inside the narrower window.
TEST_F(MainWindowPlacementTest, TheRestoredWindowKeepsItsFrameOnTheScreenAndTheCountLabelWhole)
{
    addNumberedMembers(30);
    MainWindow* w = openWindow();
    w->refreshMemberList();
    const QRect available = w->screen()->availableGeometry();
    for (const QMargins& frame : { QMargins(), QMargins(4, 30, 4, 4), QMargins(1, 22, 1, 1), QMargins(8, 40, 8, 8) }) {
        const QRect client = mainwindowlayout::restoredGeometry(available, frame);
        EXPECT_TRUE(available.contains(client.marginsAdded(frame))) << frame.top();
    }
    // Before the window manager has drawn a frame, the restored window leaves room for a title bar.
    EXPECT_GE(w->normalGeometry().top() - available.top(), 24);

    w->showNormal();
    ASSERT_EVENTUALLY(!w->isMaximized());
    QCoreApplication::processEvents();
    ASSERT_LT(w->width(), available.width());
    QLabel* count = w->countLabel();
    EXPECT_EQ(count->text(), QStringLiteral("人数：30人"));
    const QRect label(count->mapTo(w, QPoint(0, 0)), count->size());
    EXPECT_TRUE(w->rect().contains(label)) << label.right() << " " << w->width();
    EXPECT_GE(count->width(), count->sizeHint().width());
    const QRect list(w->memberList()->mapTo(w, QPoint(0, 0)), w->memberList()->size());
    EXPECT_LE(list.right(), w->rect().right());
}

TEST_F(MainWindowPlacementTest, SilverThemeKeepsTheSelectedTreeItemReadableWithoutFocus)
{
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("XP风格"), QStringLiteral("3")));
    MainWindow* w = openWindow();
    const QPalette palette = w->categoryTree()->palette();
    const QColor background = palette.color(QPalette::Inactive, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Inactive, QPalette::HighlightedText);
    EXPECT_EQ(background, palette.color(QPalette::Active, QPalette::Highlight));
    // Contrast as the web guidelines count it: at least 4.5 : 1 for text.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double lighter = std::max(luminance(background), luminance(text));
    const double darker = std::min(luminance(background), luminance(text));
    EXPECT_GE((lighter + 0.05) / (darker + 0.05), 4.5);
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("XP风格"), QStringLiteral("0")));
    w->applyInterfaceStyle();
}

// One name: the login's banner, the boxes without a title of their own, and 关于 (below).
TEST_F(MainWindowPlacementTest, BoxesWithoutATitleNameTheProgramAsTheLoginBannerDoes)
{
    setUpMatchdeskProgram(*QCoreApplication::instance());
    LoginWindow login;
    ASSERT_TRUE(login.create(10));
    QStringList labels;
    for (const QLabel* label : login.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("禾岫鸿雁佳期名录簿册"))) << labels.join('|').toStdString();
    const auto box
        = ui::createMessageBox(QStringLiteral("没有统计数据！"), ui::messageflags::Information, QString(), nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("禾岫鸿雁佳期名录簿册"));
}

TEST_F(MainWindowPlacementTest, AboutShowsTheProgramAndItsVersion)
{
    MainWindow* w = openWindow();
    QAction* about = w->menuAction(QStringLiteral("关于"));
    ASSERT_TRUE(about);
    ASSERT_TRUE(about->isEnabled());
    QStringList texts;
    QString title;
    ui::testing::expectDialog([&](QWidget& dialog) {
        title = dialog.windowTitle();
        for (const char* name : { "标签1", "标签2", "标签3" })
            texts << dialog.findChild<QLabel*>(QString::fromUtf8(name))->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    about->trigger();
    EXPECT_EQ(title, QStringLiteral("关于"));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("禾岫鸿雁佳期名录簿册"));
    EXPECT_EQ(texts[1], QStringLiteral("会员档案管理"));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("版本 ")) && texts[2].size() > 3) << texts[2].toStdString();
    const auto loaded = ui::testing::loadedWindows();
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_EQ(loaded.last().objectName, QStringLiteral("AboutWindow"));
    EXPECT_TRUE(loaded.last().dialog);
}

// The main window in every interface style, in the usual font and in the larger one desktops often use.
class MainWindowInEveryStyle : public MainWindowPlacementTest,
                               public ::testing::WithParamInterface<stylesandfonts::StyleAndFont>
{
protected:
    void SetUp() override
    {
        MainWindowPlacementTest::SetUp();
        m_font.emplace(GetParam().pointSize);
        ASSERT_TRUE(datastore::writeSetting(
            QStringLiteral("杂项"), QStringLiteral("XP风格"), QString::number(GetParam().theme)));
    }
    void TearDown() override
    {
        MainWindowPlacementTest::TearDown();
        m_font.reset();
    }

private:
    std::optional<stylesandfonts::FontScope> m_font;
};

// The combined-query panel opens in the tree's place; however large the font makes it, the list beside
// the tree stays free.
TEST_P(MainWindowInEveryStyle, TheCombinedQueryPanelLeavesTheListFree)
{
    MainWindow* w = openWindow();
    openCombinedQueryPanel(w);
    auto* panel = qobject_cast<CombinedQueryPanel*>(ui::findLoadedWindow(QStringLiteral("CombinedQueryPanel")));
    ASSERT_TRUE(panel);
    QCoreApplication::processEvents();
    EXPECT_EQ(globalRect(panel).topLeft(), globalRect(w->categoryTree()).topLeft());
    EXPECT_FALSE(globalRect(panel).intersects(globalRect(w->memberList())))
        << globalRect(panel).right() << " " << globalRect(w->memberList()).left();
    // Its captions keep the room they had.
    for (const QPushButton* button : panel->findChildren<QPushButton*>())
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->text().toStdString();
}

// The birthday reminder lies inside the main window, maximised and restored, clear of the tree, of the
// pager and of the list's horizontal scroll bar, and follows the window as it changes.
TEST_P(MainWindowInEveryStyle, TheBirthdayReminderStaysInsideTheWindowAndClearOfTheScrollBars)
{
    const QDate birth = QDate::currentDate().addYears(-30);
    addMembers({ { QStringLiteral("B1"), QStringLiteral("今天"), QStringLiteral("男"),
        datetime::dateTimeToText(datetime::fromDate(birth.year(), birth.month(), birth.day())) } });
    addNumberedMembers(600); // the list pages: its scroll bar shows
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("生日提醒"), QStringLiteral("是")));
    MainWindow* w = openWindow();
    w->refreshMemberList();
    QWidget* reminder = nullptr;
    ASSERT_EVENTUALLY((reminder = ui::findLoadedWindow(QStringLiteral("BirthdayReminderWindow"))) != nullptr);
    const auto* pager = w->findChild<QScrollBar*>(QStringLiteral("纵向滚动条1"));
    ASSERT_TRUE(pager);
    QScrollBar* sideways = w->memberList()->horizontalScrollBar();
    const auto clearOfTheScrollBars = [&] {
        const QRect shown = reminder->frameGeometry();
        return w->geometry().contains(shown) && !shown.intersects(globalRect(w->categoryTree()))
            && !shown.intersects(globalRect(pager))
            && shown.bottom() < globalRect(w->memberList()).bottom() - sideways->sizeHint().height()
            && (!sideways->isVisible() || !shown.intersects(globalRect(sideways)));
    };
    EXPECT_EVENTUALLY(clearOfTheScrollBars());

    w->showNormal();
    ASSERT_EVENTUALLY(!w->isMaximized());
    EXPECT_EVENTUALLY(clearOfTheScrollBars());
    w->resize(w->width() - 300, w->height() - 200);
    EXPECT_EVENTUALLY(clearOfTheScrollBars());
    w->showMaximized();
    ASSERT_EVENTUALLY(w->isMaximized());
    EXPECT_EVENTUALLY(clearOfTheScrollBars());
}

INSTANTIATE_TEST_SUITE_P(StylesAndFonts, MainWindowInEveryStyle, stylesandfonts::every(), stylesandfonts::name);

} // namespace
