#include "members/windows/CategoryTree.h"

#include "common/records/RecordTable.h"
#include "common/text/TextRoutines.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"

#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

namespace {

const QString allMembersText = QStringLiteral("全部会员");
const QString sexText = QStringLiteral("性别");

// The seven category nodes, in tree order.
const QStringList& treeCategories()
{
    static const QStringList names = { QStringLiteral("民族"), QStringLiteral("国籍"), QStringLiteral("健康状况"),
        QStringLiteral("学历"), QStringLiteral("婚姻情况"), QStringLiteral("住房情况"), QStringLiteral("子女情况") };
    return names;
}

// The icons the fixed items carry now, by text, so that the rebuilt items look as before.
QHash<QString, QIcon> fixedItemIcons(QTreeWidget* tree)
{
    QHash<QString, QIcon> icons;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root)
        return icons;
    icons.insert(allMembersText, root->icon(0));
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        if (!icons.contains(child->text(0)))
            icons.insert(child->text(0), child->icon(0));
    }
    return icons;
}

QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const QString& text, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(parent, { text });
    item->setIcon(0, icon);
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

QTreeWidgetItem* treeItemAt(QTreeWidget* tree, int index)
{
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
    state.treeSelectionMode = QStringLiteral("不执行");

    const QHash<QString, QIcon> icons = fixedItemIcons(tree);
    if (hiddenList)
        hiddenList->clear();
    tree->clear();

    auto* root = new QTreeWidgetItem(tree, { allMembersText });
    root->setIcon(0, icons.value(allMembersText));
    QTreeWidgetItem* sex = addItem(root, sexText, icons.value(sexText));
    addItem(sex, QStringLiteral("男"), icons.value(sexText));
    addItem(sex, QStringLiteral("女"), icons.value(sexText));
    QList<QTreeWidgetItem*> nodes;
    for (int k = 0; k < treeCategories().size(); ++k) {
        const QString& category = treeCategories().at(k);
        nodes << addItem(root, category, icons.value(category));
        if (state.treeCategoryNames.size() > k + 1)
            state.treeCategoryNames[k + 1] = category;
    }
    root->setExpanded(true);
    sex->setExpanded(true);
    for (QTreeWidgetItem* node : nodes) {
        for (const QString& value : datastore::readCategoryList(node->text(0)))
            addItem(node, value, node->icon(0));
    }

    if (countLabel) {
        records::RecordTable shown;
        if (shown.open(datastore::dataPath(datastore::queryResultTable)))
            countLabel->setText(QStringLiteral("人数：") + text::toText(shown.recordCount()) + QStringLiteral("人"));
    }

    const QString saved
        = datastore::readSetting(QStringLiteral("主窗口布局"), QStringLiteral("保证显示"), QStringLiteral("0"));
    state.highlightedTreeItem = int(text::toNumber(saved));
    // A number beyond the rebuilt tree (values were deleted) selects nothing.
    if (QTreeWidgetItem* item = treeItemAt(tree, state.highlightedTreeItem)) {
        tree->scrollToItem(item);
        tree->setCurrentItem(item);
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
    }

    state.treeSelectionMode = QStringLiteral("执行");
}
