#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class GridSheet;
class QTreeWidget;
class QWidget;

// The printed member list: a table of the data directory as a sheet with the agency's title in a merged
// first row, the field names in the second and one row per record below, all of it from the second row
// on ruled with every line. Both the main menu's 打印列表 (查询库 with the list's columns) and the
// toolbar's 打印 (打印库 with the fields the operator chose) print it in the print preview.
namespace listprinting {

inline const QString printTable = QStringLiteral("打印库");

// Lays a sheet holding one row per record and one column per field out as the printed list. The title
// and field-name rows repeat at the top of every page; a list wider than a portrait page prints landscape
// and fitted to the page's width, down to the smallest readable scale, beyond which its columns go on
// over further pages.
void layOutListSheet(GridSheet& sheet, const QStringList& fieldNames, const QString& title);

// The title of the printed list: unitTitle of the agency's name + "会员登记表"; nothing (with `error`)
// when the stored name is damaged.
std::optional<QString> listTitle(QString* error = nullptr);

// The table `tableName` of the data directory laid out as the printed list under `title` in `sheet`.
bool buildListSheet(const QString& tableName, const QString& title, GridSheet& sheet, QString* error = nullptr);

// Which members 打印库 takes: the query result the list shows, or the members of the tree's item.
struct PrintSource
{
    enum Kind {
        QueryResult, // the members of the last keyword, name or combined query
        AllMembers, // the tree's root 全部会员
        CategoryValue, // a value of the tree: `fieldName` holds `value`
        NoMembers, // a category node (or no item): the field names only
    };
    Kind kind = NoMembers;
    QString fieldName;
    QString value;
};
// The source the list shows: its query result while listShowsQueryResult is 1, else the tree's item.
PrintSource currentPrintSource(const QTreeWidget* tree);

// Writes 打印库 whole: the members of `source` with the fields `fieldNames` in that order. The members of
// a query come from 打印预备库; when that table is gone (the exit procedure deletes it, and a refused
// exit leaves the list showing the query), from the members of 数据库 whose 卡号 the list 查询库 shows.
bool buildPrintTable(const PrintSource& source, const QStringList& fieldNames, QString* error = nullptr);

} // namespace listprinting

// 打印列表 of the main menu: every record of 查询库 with the list's columns, in the print preview.
void printMemberList(QWidget* parent = nullptr);
// 打印 of the toolbar: PrintFieldsWindow as a dialog; when it built 打印库, that table in the print
// preview, and printFieldsChosen back to 0.
void printChosenFields(QWidget* parent = nullptr);
