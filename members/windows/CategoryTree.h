#pragma once

#include "foundation/logic/MainWindowHost.h"

#include <QIcon>
#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The main window's category tree: 全部会员, 性别 with 男 and 女, and the seven category nodes with the
// values of their lists. Items are numbered from 0 in display order, every item at every level counted
// from the top, expanded or not; 保证显示 and highlightedTreeItem hold such a number.
namespace categorytree {

// The seven category nodes, in tree order (also treeCategoryNames items 1 to 7).
const QStringList& categories();

// The pictures of the fixed items; a category's values carry the picture of its node.
struct Icons
{
    QIcon root;
    QIcon sex;
    QList<QIcon> nodes; // one per category
};
// The pictures the main window's tree opens with.
Icons defaultIcons();

// Fills `tree` anew from the category lists: the root and 性别 expanded, nothing selected. The hidden list
// box of the main window, when given, is emptied. treeCategoryNames items 1 to 7 name the nodes.
void buildCategoryTree(QTreeWidget* tree, const Icons& icons, QListWidget* hiddenList = nullptr);

} // namespace categorytree

// The main window's rebuildCategoryTree (MainWindowHost.h) runs this on its tree and count label.
// Rebuilds `tree` and sets `countLabel` to the count of 查询库; the hidden list box, when given, is emptied.
// The item of 保证显示 is selected, shown and bold. The tree's selection does not filter the member list
// meanwhile (treeSelectionMode is "不执行"). The icons of the fixed items are kept from the tree as it was.
void rebuildCategoryTree(QTreeWidget* tree, QLabel* countLabel, QListWidget* hiddenList = nullptr);

// "人数：<count>人", the text of the count label 标签1.
QString memberCountText(int count);

// The item of a display-order number, or null beyond the tree; the number of an item, or -1.
QTreeWidgetItem* treeItemAt(QTreeWidget* tree, int index);
int treeItemIndex(QTreeWidget* tree, QTreeWidgetItem* item);
// Shows the item of a display-order number in bold type, or no longer; nothing beyond the tree.
void setTreeItemBold(QTreeWidget* tree, int index, bool bold);
