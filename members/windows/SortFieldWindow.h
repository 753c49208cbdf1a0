#pragma once

#include "common/records/RecordTable.h"

#include <QDialog>

class QListWidget;

// The key of a date field's sort: the age of the stored date in days at `now` (later dates give smaller
// keys, so the ascending sort puts the latest first). A text that is no date is keyed as the oldest.
records::SortKey dateSortKey(const QString& fieldName, double now);

// Sorts the member table 数据库 physically by `fieldName`: the date fields (登记时间, 出生年月日) by their
// date values, the others by their texts. The sorted copy 排序库 then replaces 数据库 in one write; when the
// sort or the copy fails, 数据库 stays as it was.
bool sortMemberTable(const QString& fieldName, QString* error = nullptr);

// "排序字段选择": the 25 member fields that can be chosen; picking one sorts the member table by it,
// refreshes the list and closes the window.
class SortFieldWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SortFieldWindow(QWidget* parent = nullptr);

    QListWidget* fieldList() const { return m_fields; }

private:
    void sortBy(int row);

    QListWidget* m_fields; // 列表框3
    bool m_sorted = false; // a click may also activate the item: one sort per window
};

// The menu item 记录排序: the window as a dialog.
void openSortFieldWindow();
