#pragma once

#include "foundation/logic/MainWindowHost.h"

class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The main window's category tree: 全部会员, 性别 with 男 and 女, and the seven category nodes with the
// values of their lists. Items are numbered from 0 in display order, every item at every level counted
// from the top, expanded or not; 保证显示 and highlightedTreeItem hold such a number.

// rebuildCategoryTree() (MainWindowHost.h) rebuilds the tree and the count label of the main window.
// Rebuilds `tree` and sets `countLabel` to the count of 查询库; the hidden list box, when given, is emptied.
// The item of 保证显示 is selected, shown and bold. The tree's selection does not filter the member list
// meanwhile (treeSelectionMode is "不执行"). The icons of the fixed items are kept from the tree as it was.
void rebuildCategoryTree(QTreeWidget* tree, QLabel* countLabel, QListWidget* hiddenList = nullptr);

// The item of a display-order number, or null beyond the tree; the number of an item, or -1.
QTreeWidgetItem* treeItemAt(QTreeWidget* tree, int index);
int treeItemIndex(QTreeWidget* tree, QTreeWidgetItem* item);
