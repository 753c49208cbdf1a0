/*
 * Exercises the category list editor window and the category tree rebuild, checking both what the
 * widgets show and what datastore reads back from disk. The fixture empties every category list
 * and then seeds 民族 and 学历, so tree positions stay small and easy to count. openEditor sets
 * programState's preset category, which decides the list the new window loads, and caches the
 * window's list and line edit by object name. Tests then click buttons by object name. The last
 * test wires the editor to a real main window to compare its two ways of closing.
 */
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/records/RecordTable.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/CategoryListEditorWindow.h"
#include "members/windows/CategoryTree.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"
#include "members/windows/MemberEntryWindow.h"
#include "members/windows/MemberFormFields.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace testing_ui = ui::testing;

namespace {

// Texts of the rows in row order, so a whole list can be compared in one EXPECT_EQ.
QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// The tree in display order, one line per item: indentation by level, then the text.
QStringList treeLines(QTreeWidget* tree)
{
    QStringList lines;
    // Walks positions from 0 until treeItemAt returns null. Depth is counted by climbing parents,
    // so a top-level item gets no leading space and a value under a category gets two.
    for (int i = 0;; ++i) {
        QTreeWidgetItem* item = treeItemAt(tree, i);
        if (!item)
            break;
        int depth = 0;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++depth;
        lines << QString(depth, QLatin1Char(' ')) + item->text(0);
        // Checks that treeItemIndex inverts treeItemAt at every position, since the saved
        // highlighted number is a position in this order.
        EXPECT_EQ(treeItemIndex(tree, item), i);
    }
    return lines;
}

// WindowTest provides the window environment. The editor is owned here so TearDown can destroy it
// before the base fixture's own teardown.
class CategoryListEditorTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Small lists, so that the tree's numbering is easy to follow.
        for (const QString& category : datastore::categoryNames())
            ASSERT_TRUE(datastore::writeCategoryList(category, {}));
        // Seeded after the loop has emptied every list: 民族 gets two values and 学历 one, which fixes
        // the positions the rebuild test counts.
        ASSERT_TRUE(
            datastore::writeCategoryList(QStringLiteral("民族"), { QStringLiteral("汉族"), QStringLiteral("回族") }));
        ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("学历"), { QStringLiteral("本科") }));
    }
    void TearDown() override
    {
        // The window goes first, before WindowTest::TearDown runs.
        editor.reset();
        WindowTest::TearDown();
    }
    // The editor of `category`, over the category tree of `host` (none: no tree) and refilling the lists of
    // the open entry and card windows as the main window's wiring gives it.
    void openEditor(const QString& category, MainWindowHost* host = nullptr)
    {
        // The preset decides which list the window loads and titles itself after, so it must be
        // set before construction.
        programState().presetCategoryName = category;
        // Most tests pass a null host. Only TheTwoExitsDiffer passes a main window.
        editor = std::make_unique<CategoryListEditorWindow>(host, refillLoadedMemberForms);
        editor->show();
        // Both widgets are found by object name, and the assertion stops the helper if either is
        // missing.
        values = editor->findChild<QListWidget*>(QStringLiteral("列表框1"));
        newValue = editor->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        ASSERT_TRUE(values && newValue);
    }
    // click() emits the button's signal without a mouse event.
    void press(const QString& name) { editor->findChild<QPushButton*>(name)->click(); }

    std::unique_ptr<CategoryListEditorWindow> editor;
    QListWidget* values = nullptr;
    QLineEdit* newValue = nullptr;
};

TEST_F(CategoryListEditorTest, ShowsTheListOfThePresetCategory)
{
    openEditor(QStringLiteral("民族"));
    // The title is the category name followed by 设置, and the list keeps the file's order.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("民族设置"));
    EXPECT_EQ(itemsOf(values), (QStringList { QStringLiteral("汉族"), QStringLiteral("回族") }));
    const QStringList captions = { QStringLiteral("保存设置"), QStringLiteral("删除设置"), QStringLiteral(" 退 出") };
    for (int i = 0; i < 3; ++i) {
        // Buttons are named 超级按钮1 to 超级按钮3. Each must carry its caption and a non-null icon.
        auto* button = editor->findChild<QPushButton*>(QStringLiteral("超级按钮%1").arg(i + 1));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), captions[i]);
        EXPECT_FALSE(button->icon().isNull());
    }
}

TEST_F(CategoryListEditorTest, AMissingListIsCreatedEmpty)
{
    // SetUp wrote the file, so the remove succeeds. Opening the editor then recreates the file
    // empty.
    ASSERT_TRUE(QFile::remove(datastore::categoryListPath(QStringLiteral("职称"))));
    openEditor(QStringLiteral("职称"));
    EXPECT_EQ(values->count(), 0);
    EXPECT_TRUE(QFile::exists(datastore::categoryListPath(QStringLiteral("职称"))));
}

TEST_F(CategoryListEditorTest, SaveAppendsWhatIsTypedAndRewritesTheFile)
{
    openEditor(QStringLiteral("民族"));
    // Each step types a value, saves, and gives the list expected afterwards. 满族 is appended, and
    // a second 汉族 is appended again, so duplicates are kept. An empty text adds nothing, while a
    // single space is not trimmed and is appended.
    const struct
    {
        QString typed;
        QStringList expected;
    } steps[] = {
        { QStringLiteral("满族"), { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族") } },
        { QStringLiteral("汉族"),
            { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族"), QStringLiteral("汉族") } },
        { QString(),
            { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族"), QStringLiteral("汉族") } },
        { QStringLiteral(" "),
            { QStringLiteral("汉族"), QStringLiteral("回族"), QStringLiteral("满族"), QStringLiteral("汉族"),
                QStringLiteral(" ") } },
    };
    for (const auto& step : steps) {
        newValue->setText(step.typed);
        press(QStringLiteral("超级按钮1"));
        // The typed text is streamed so a failure names its step.
        EXPECT_EQ(itemsOf(values), step.expected) << step.typed.toStdString();
        // The file is rewritten on every save, not only when the window closes.
        EXPECT_EQ(datastore::readCategoryList(QStringLiteral("民族")), step.expected) << "on disk at once";
        // The line edit is cleared after every save, whether or not a value was added.
        EXPECT_TRUE(newValue->text().isEmpty());
    }
    QFile file(datastore::categoryListPath(QStringLiteral("民族")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the file's end is checked, so a last line without CR LF fails.
    EXPECT_TRUE(file.readAll().endsWith("\r\n")) << "every line ends with CR LF";
}

TEST_F(CategoryListEditorTest, DeleteRemovesTheSelectedValueOnly)
{
    openEditor(QStringLiteral("民族"));
    // Typed but unsaved text is discarded by delete as well.
    newValue->setText(QStringLiteral("未保存"));
    press(QStringLiteral("超级按钮2"));
    EXPECT_EQ(itemsOf(values), (QStringList { QStringLiteral("汉族"), QStringLiteral("回族") })) << "nothing selected";
    EXPECT_TRUE(newValue->text().isEmpty());

    // With row 0 current, delete removes 汉族 and rewrites the file to hold only 回族.
    values->setCurrentRow(0);
    press(QStringLiteral("超级按钮2"));
    EXPECT_EQ(itemsOf(values), QStringList { QStringLiteral("回族") });
    EXPECT_EQ(datastore::readCategoryList(QStringLiteral("民族")), QStringList { QStringLiteral("回族") });
}

TEST_F(CategoryListEditorTest, AfterADeleteNothingIsSelectedSoFurtherClicksDeleteNothing)
{
    const QStringList housing
        = { QStringLiteral("有房"), QStringLiteral("无房"), QStringLiteral("有房有贷款"), QStringLiteral("租房") };
    ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("住房情况"), housing));
    openEditor(QStringLiteral("住房情况"));
    // A real mouse click on the second row (无房) selects it the way a user would, instead of
    // setCurrentRow.
    QTest::mouseClick(values->viewport(), Qt::LeftButton, {}, values->visualItemRect(values->item(1)).center());
    ASSERT_EQ(values->selectedItems().size(), 1);

    // The first click removes 无房 and clears both selection and current row, so the next two find
    // nothing to delete.
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("超级按钮2")), Qt::LeftButton);
        EXPECT_TRUE(values->selectedItems().isEmpty()) << "click " << click;
        EXPECT_EQ(values->currentRow(), -1) << "click " << click;
    }
    // Only 无房 is gone, which shows the later clicks did not delete the row that moved into
    // position 1.
    const QStringList left = { QStringLiteral("有房"), QStringLiteral("有房有贷款"), QStringLiteral("租房") };
    EXPECT_EQ(itemsOf(values), left);
    EXPECT_EQ(datastore::readCategoryList(QStringLiteral("住房情况")), left);
}

TEST_F(CategoryListEditorTest, RebuildNumbersEveryItemAndRestoresTheSavedOne)
{
    // The empty first value of 婚姻情况 still gets a tree item, which shows below as a line of
    // indentation only.
    ASSERT_TRUE(datastore::writeCategoryList(QStringLiteral("婚姻情况"), { QString(), QStringLiteral("未婚") }));
    // The rebuild reads this saved position to choose the current item.
    ASSERT_TRUE(datastore::writeSetting(QStringLiteral("主窗口布局"), QStringLiteral("保证显示"), QStringLiteral("9")));
    QTreeWidget tree;
    QLabel count;
    QListWidget hidden;
    // A stale entry that the rebuild must clear.
    hidden.addItem(QStringLiteral("旧"));
    bool filteredDuringRebuild = false;
    // Records whether currentItemChanged fires while treeSelectionMode is anything but 不执行. The
    // rebuild is expected to hold that mode while it sets the current item.
    QObject::connect(&tree, &QTreeWidget::currentItemChanged,
        [&] { filteredDuringRebuild |= programState().treeSelectionMode != QStringLiteral("不执行"); });
    rebuildCategoryTree(&tree, &count, &hidden);

    // Counted from 0: 全部会员 0, 性别 1, 男 2, 女 3, 民族 4, 汉族 5, 回族 6, 国籍 7, 健康状况 8, 学历 9. There are 16
    // lines in all.
    const QStringList expected = { QStringLiteral("全部会员"), QStringLiteral(" 性别"), QStringLiteral("  男"),
        QStringLiteral("  女"), QStringLiteral(" 民族"), QStringLiteral("  汉族"), QStringLiteral("  回族"),
        QStringLiteral(" 国籍"), QStringLiteral(" 健康状况"), QStringLiteral(" 学历"), QStringLiteral("  本科"),
        QStringLiteral(" 婚姻情况"), QStringLiteral("  "), QStringLiteral("  未婚"), QStringLiteral(" 住房情况"),
        QStringLiteral(" 子女情况") };
    EXPECT_EQ(treeLines(&tree), expected);
    // Item 9 is 学历 now: 3 + k + the values before it (k = 4, three values).
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("学历"));
    // The restored item is drawn bold, and its position is stored back in programState.
    EXPECT_TRUE(tree.currentItem()->font(0).bold());
    EXPECT_EQ(programState().highlightedTreeItem, 9);
    // After the rebuild the mode is 执行 again, so later selections filter.
    EXPECT_EQ(programState().treeSelectionMode, QStringLiteral("执行"));
    EXPECT_FALSE(filteredDuringRebuild);
    // The 性别 branch at position 1 is expanded.
    EXPECT_TRUE(treeItemAt(&tree, 1)->isExpanded());
    // The hidden list's stale entry is gone, and the count label shows zero members.
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_EQ(count.text(), QStringLiteral("人数：0人"));
    // From index 1, treeCategoryNames lists the categories from 民族 onward in tree order.
    EXPECT_EQ(programState().treeCategoryNames.mid(1, 7),
        (QStringList { QStringLiteral("民族"), QStringLiteral("国籍"), QStringLiteral("健康状况"),
            QStringLiteral("学历"), QStringLiteral("婚姻情况"), QStringLiteral("住房情况"),
            QStringLiteral("子女情况") }));

    // Fewer values: the saved number now points beyond the tree and selects nothing.
    ASSERT_TRUE(
        datastore::writeSetting(QStringLiteral("主窗口布局"), QStringLiteral("保证显示"), QStringLiteral("40")));
    // With 40 saved and only positions 0 to 15 in the tree, no item matches.
    rebuildCategoryTree(&tree, &count, &hidden);
    // The previous current item is not kept across the rebuild either.
    EXPECT_EQ(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.selectedItems().size(), 0);
}

// 退 出 refills the lists of open entry and card windows; the title bar only rebuilds the tree.
TEST_F(CategoryListEditorTest, TheTwoExitsDiffer)
{
    // An operator name is set before the main window is built.
    programState().currentOperatorName = QStringLiteral("管理员");
    const std::unique_ptr<MainWindow> main(newMainWindow());
    // Both exits run in turn against one main window. Each round builds a fresh entry window that
    // already holds the previous round's value, so counts are compared with that round's start.
    for (const bool viaExit : { true, false }) {
        MemberEntryWindow entry(main.get(), main.get());
        entry.show();
        QComboBox* list = entry.findChild<QComboBox*>(QStringLiteral("组合框6"));
        const int listed = list->count();
        // Tree size before the save, in flattened lines.
        const int treeItems = int(treeLines(main->categoryTree()).size());

        openEditor(QStringLiteral("民族"), main.get());
        newValue->setText(viaExit ? QStringLiteral("壮族") : QStringLiteral("苗族"));
        // Saving first adds a value to the list file, so a rebuilt tree grows by one line.
        press(QStringLiteral("超级按钮1"));
        // 超级按钮3 is the 退 出 button. The other round closes the window directly, as the title bar
        // would.
        if (viaExit)
            press(QStringLiteral("超级按钮3"));
        else
            editor->close();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(int(treeLines(main->categoryTree()).size()), treeItems + 1) << "the tree is rebuilt both ways";
        // Only the 退 出 round grows the entry window's combo. After close() it keeps its count.
        EXPECT_EQ(list->count(), viaExit ? listed + 1 : listed);
        // Reset inside the loop, so the next openEditor starts with no window.
        editor.reset();
    }
}

} // namespace
