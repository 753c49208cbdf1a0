/*
 * Builds 打印库 from the source the list stands on: a query result, every member, the members holding
 * one category value, or none. Each case opens a table and hands it to copyInto with a record
 * filter. When a query's 打印预备库 is gone, copyListedMembers collects the 卡号 texts 查询库 shows and
 * takes from 数据库 the records whose 卡号 is among them.
 */
#include "members/logic/PrintTable.h"

#include "common/ErrorText.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "members/logic/MemberFilters.h"
#include "members/logic/ResultSet.h"

#include <QFileInfo>
#include <QSet>

using datastore::openTable;
using errortext::fail;
using records::RecordTable;

namespace listprinting {

namespace {

// Writes 打印库 in one copy from `source`, with the fields in `fieldNames` order; on failure the
// error names the source by its file's base name.
bool copyInto(RecordTable& source, const records::RecordFilter& filter, const QStringList& fieldNames, QString* error)
{
    if (source.copyRecordsTo(datastore::dataPath(printTable), filter, fieldNames))
        return true;
    return fail(error,
        QStringLiteral("不能把表 %1 复制到 %2：%3")
            .arg(QFileInfo(source.path()).baseName(), printTable, source.errorString()));
}

// The members of 数据库 whose 卡号 the list shows, for a query whose 打印预备库 is gone.
bool copyListedMembers(const QStringList& fieldNames, QString* error)
{
    RecordTable listed;
    if (!openTable(listed, datastore::queryResultTable, error))
        return false;
    // 查询库 holds only the display fields, so its 卡号 column is found by name; a position of 0 means
    // the field is absent.
    const int cardNumberField = listed.fieldPosition(member::fieldName(member::cardNumberPosition));
    if (cardNumberField == 0)
        return fail(error, QStringLiteral("表 %1 没有卡号字段。").arg(datastore::queryResultTable));
    // A set: a card number listed twice still matches its 数据库 records only once, and the copy
    // follows the order of 数据库, not of the list.
    QSet<QString> cardNumbers;
    for (bool more = listed.firstRecord(); more && !listed.isAfterLastRecord(); more = listed.skipRecords(1))
        cardNumbers.insert(listed.readField(cardNumberField).text());
    listed.close();

    RecordTable members;
    if (!openTable(members, datastore::memberTable, error))
        return false;
    // Captures the set by reference; copyInto uses it before this function returns.
    const auto isListed = [&cardNumbers](const RecordTable& table) {
        return cardNumbers.contains(table.readField(member::cardNumberPosition).text());
    };
    return copyInto(members, isListed, fieldNames, error);
}

} // namespace

bool buildPrintTable(const PrintSource& source, const QStringList& fieldNames, QString* error)
{
    RecordTable table;
    switch (source.kind) {
    case PrintSource::QueryResult:
        if (!RecordTable::tableExists(datastore::dataPath(resultset::printPreparationTable)))
            return copyListedMembers(fieldNames, error);
        return openTable(table, resultset::printPreparationTable, error) && copyInto(table, {}, fieldNames, error);
    case PrintSource::AllMembers:
        return openTable(table, datastore::memberTable, error) && copyInto(table, {}, fieldNames, error);
    case PrintSource::CategoryValue:
        return openTable(table, datastore::memberTable, error)
            && copyInto(table, memberfilters::matchesSelectedCategory(table, source.fieldName, source.value),
                fieldNames, error);
    // A filter that rejects every record leaves 打印库 with the chosen fields and no records.
    case PrintSource::NoMembers:
        return openTable(table, datastore::memberTable, error)
            && copyInto(
                table, [](const RecordTable&) { return false; }, fieldNames, error);
    }
    return false;
}

} // namespace listprinting
