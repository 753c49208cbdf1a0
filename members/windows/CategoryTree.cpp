/*
 * Builds the main window's category tree and converts between its items and their display-order
 * numbers. buildCategoryTree empties the tree, adds the root, the 性别 branch and one node per entry
 * of categories(), then fills each node from its stored category list and reports a damaged list
 * through tabledamage. rebuildCategoryTree first copies the icons off the old items, rebuilds,
 * refreshes the count label and then selects and bolds the remembered item. treeItemAt and
 * treeItemIndex walk the same pre-order with one shared counter, so each undoes the other, and
 * setTreeItemBold relies on treeItemAt.
 */
#include "members/windows/CategoryTree.h"

#include "common/records/RecordTable.h"
#include "common/text/TextRoutines.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ToolbarIcons.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/logic/TableDamage.h"
#include "members/logic/MainWindowLayout.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTreeWidget>

namespace {

const QString allMembersText = QStringLiteral("全部会员");
const QString sexText = QStringLiteral("性别");

// The icons the fixed items carry now, so that the rebuilt items look as before.
categorytree::Icons fixedItemIcons(QTreeWidget* tree)
{
    // Only the root's direct children are read, so 男 and 女 are not looked at. If two children
    // share a text, the first one's icon is kept.
    QHash<QString, QIcon> byText;
    if (QTreeWidgetItem* root = tree->topLevelItem(0)) {
        byText.insert(allMembersText, root->icon(0));
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* child = root->child(i);
            if (!byText.contains(child->text(0)))
                byText.insert(child->text(0), child->icon(0));
        }
    }
    // A text the old tree lacked, as on a first build, gives a null QIcon from value(). nodes
    // follows categories() order, so index k matches node k.
    categorytree::Icons icons { byText.value(allMembersText), byText.value(sexText), {} };
    for (const QString& category : categorytree::categories())
        icons.nodes << byText.value(category);
    return icons;
}

QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const QString& text, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(parent, { text });
    item->setIcon(0, icon);
    // A value wider than the tree can still be read whole.
    item->setToolTip(0, text);
    return item;
}

// Pre-order walk: the item of number `index`, counting down `index` as items pass.
QTreeWidgetItem* walkTo(QTreeWidgetItem* item, int& index)
{
    if (index == 0)
        return item;
    --index;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = walkTo(item->child(i), index))
            return found;
    }
    return nullptr;
}

// `count` ends at the number of items passed before `wanted`; false means `wanted` is not under
// `item`.
bool countTo(QTreeWidgetItem* item, QTreeWidgetItem* wanted, int& count)
{
    if (item == wanted)
        return true;
    ++count;
    for (int i = 0; i < item->childCount(); ++i) {
        if (countTo(item->child(i), wanted, count))
            return true;
    }
    return false;
}

} // namespace

namespace categorytree {

const QStringList& categories()
{
    static const QStringList names = { QStringLiteral("民族"), QStringLiteral("国籍"), QStringLiteral("健康状况"),
        QStringLiteral("学历"), QStringLiteral("婚姻情况"), QStringLiteral("住房情况"), QStringLiteral("子女情况") };
    return names;
}

Icons defaultIcons()
{
    const QColor nodeColours[7] = { QColor(0xe0, 0x8a, 0x2e), QColor(0x3c, 0xa5, 0x5c), QColor(0xd9, 0x4a, 0x4a),
        QColor(0x8a, 0x5c, 0xc8), QColor(0xd8, 0x5a, 0x8c), QColor(0x8c, 0x6d, 0x46), QColor(0x2e, 0xa8, 0xa8) };
    Icons icons { QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon), ui::tagIcon(QColor(0x4a, 0x90, 0xd9)),
        {} };
    for (const QColor& colour : nodeColours)
        icons.nodes << ui::tagIcon(colour);
    return icons;
}

void buildCategoryTree(QTreeWidget* tree, const Icons& icons, QListWidget* hiddenList)
{
    ProgramState& state = programState();
    if (hiddenList)
        hiddenList->clear();
    tree->clear();

    auto* root = new QTreeWidgetItem(tree, { allMembersText });
    root->setIcon(0, icons.root);
    QTreeWidgetItem* sex = addItem(root, sexText, icons.sex);
    addItem(sex, QStringLiteral("男"), icons.sex);
    addItem(sex, QStringLiteral("女"), icons.sex);
    QList<QTreeWidgetItem*> nodes;
    // Items 1 to 7 of treeCategoryNames are written only when the list is long enough; item 0 is
    // never touched.
    for (int k = 0; k < categories().size(); ++k) {
        const QString& category = categories().at(k);
        // With fewer icons than categories, value(k) gives a null icon instead of failing.
        nodes << addItem(root, category, icons.nodes.value(k));
        if (state.treeCategoryNames.size() > k + 1)
            state.treeCategoryNames[k + 1] = category;
    }
    root->setExpanded(true);
    sex->setExpanded(true);
    for (QTreeWidgetItem* node : nodes) {
        const QString category = node->text(0);
        QString damage;
        for (const QString& value : datastore::readCategoryList(category, &damage))
            addItem(node, value, node->icon(0));
        // A damaged list is told once per state of its file, at the first building of the tree that meets it.
        if (!damage.isEmpty()) {
            const QString message = tabledamage::categoryListMessage(category, damage);
            if (tabledamage::isNewReport(QStringLiteral("设置/") + category, message))
                ui::messageBox(message, ui::messageflags::Error, QStringLiteral("错误"));
        }
    }
}

} // namespace categorytree

QTreeWidgetItem* treeItemAt(QTreeWidget* tree, int index)
{
    // A negative number never counts down to 0, so it is turned away here.
    if (index < 0)
        return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = walkTo(tree->topLevelItem(i), index))
            return found;
    }
    return nullptr;
}

int treeItemIndex(QTreeWidget* tree, QTreeWidgetItem* item)
{
    int count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (countTo(tree->topLevelItem(i), item, count))
            return count;
    }
    return -1;
}

void rebuildCategoryTree(QTreeWidget* tree, QLabel* countLabel, QListWidget* hiddenList)
{
    ProgramState& state = programState();
    // The tree is cleared and refilled below, which can fire selection changes; this mode stops
    // them filtering the member list until it is set back at the end.
    state.treeSelectionMode = QStringLiteral("不执行");

    // The icons must be taken before buildCategoryTree clears the old items.
    categorytree::buildCategoryTree(tree, fixedItemIcons(tree), hiddenList);

    if (countLabel) {
        records::RecordTable shown;
        // If the table cannot be opened, the label keeps its old text.
        if (shown.open(datastore::dataPath(datastore::queryResultTable)))
            countLabel->setText(memberCountText(shown.recordCount()));
    }

    // The remembered number is read anew from the layout, because the rebuilt tree may have a
    // different shape.
    state.highlightedTreeItem = mainwindowlayout::shownTreeItem();
    // A number beyond the rebuilt tree (values were deleted) selects nothing.
    if (QTreeWidgetItem* item = treeItemAt(tree, state.highlightedTreeItem)) {
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
        // Bolding goes by number again, through treeItemAt, which finds the same item just
        // selected.
        setTreeItemBold(tree, state.highlightedTreeItem, true);
    }

    state.treeSelectionMode = QStringLiteral("执行");
}

QString memberCountText(int count)
{
    return QStringLiteral("人数：") + text::toText(count) + QStringLiteral("人");
}

void setTreeItemBold(QTreeWidget* tree, int index, bool bold)
{
    if (QTreeWidgetItem* item = treeItemAt(tree, index)) {
        QFont font = item->font(0);
        font.setBold(bold);
        item->setFont(0, font);
    }
}
