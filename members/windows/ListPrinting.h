#pragma once

#include "members/logic/PrintTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class GridSheet;
class MainWindow;
class QTreeWidget;
class QWidget;

// The printed member list: a table of the data directory as a sheet with the agency's title in a merged
// first row, the field names in the second and one row per record below, all of it from the second row
// on ruled with every line. Both the main menu's 打印列表 (查询库 with the list's columns) and the
// toolbar's 打印 (打印库 with the fields the operator chose) print it in the print preview.
namespace listprinting {

// Lays a sheet holding one row per record and one column per field out as the printed list. The title
// and field-name rows repeat at the top of every page; a list wider than a portrait page prints landscape
// and fitted to the page's width, down to the smallest readable scale, beyond which its columns go on
// over further pages.
// `keepGoing` is asked before each column's texts are measured (most of the work): false stops it there,
// the sheet only part laid out, and answers false.
bool layOutListSheet(
    GridSheet& sheet, const QStringList& fieldNames, const QString& title, const std::function<bool()>& keepGoing = {});

// The title of the printed list: unitTitle of the agency's name + "会员登记表"; nothing (with `error`)
// when the stored name is damaged.
std::optional<QString> listTitle(QString* error = nullptr);

// Hears how far building the list is: `done` of `total` steps, in the words of `stage`; answers false to
// stop it.
using BuildProgress = std::function<bool(qint64 done, qint64 total, const QString& stage)>;

// The table `tableName` of the data directory laid out as the printed list under `title` in `sheet`. Stopped
// by `progress`, it answers false with `error` empty and leaves `sheet` empty.
bool buildListSheet(const QString& tableName, const QString& title, GridSheet& sheet, QString* error = nullptr,
    const BuildProgress& progress = {});

// The source the list shows: its query result while listShowsQueryResult is 1, else the tree's item.
PrintSource currentPrintSource(const QTreeWidget* tree);

} // namespace listprinting

// 打印列表 of the main menu: every record of 查询库 with the list's columns, in the print preview. A long
// list shows how far its reading and laying out are in a progress window whose 取消 stops before anything
// is shown.
void printMemberList(QWidget* parent = nullptr);
// 打印 of the toolbar: PrintFieldsWindow as a dialog; when it built 打印库, that table in the print
// preview, and printFieldsChosen back to 0.
void printChosenFields(MainWindow* mainWindow);
