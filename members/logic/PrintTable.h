#pragma once

#include <QString>
#include <QStringList>

// 打印库, the table the toolbar's 打印 prints: the members of the list's source with the fields the operator
// chose, in the data directory.
namespace listprinting {

inline const QString printTable = QStringLiteral("打印库");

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

// Writes 打印库 whole: the members of `source` with the fields `fieldNames` in that order. The members of
// a query come from 打印预备库; when that table is gone (the exit procedure deletes it, and a refused
// exit leaves the list showing the query), from the members of 数据库 whose 卡号 the list 查询库 shows.
bool buildPrintTable(const PrintSource& source, const QStringList& fieldNames, QString* error = nullptr);

} // namespace listprinting
