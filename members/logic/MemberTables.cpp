#include "members/logic/MemberTables.h"

#include "common/DateTime.h"
#include "common/ErrorText.h"
#include "common/MemberRecord.h"
#include "common/records/TableHold.h"
#include "foundation/logic/DataStore.h"

#include <limits>

using errortext::fail;

namespace {

const QString sortedTable = QStringLiteral("排序库");

bool isDateField(const QString& fieldName)
{
    return fieldName == QStringLiteral("登记时间") || fieldName == QStringLiteral("出生年月日");
}

} // namespace

records::SortKey dateSortKey(const QString& fieldName, double now)
{
    return [fieldName, now](const records::RecordTable& table) {
        const std::optional<double> date = datetime::toDateTime(table.readField(fieldName).text());
        return records::Value::number(date ? now - *date : std::numeric_limits<double>::infinity());
    };
}

bool sortMemberTable(const QString& fieldName, QString* error, const std::function<bool()>& keepGoing)
{
    records::RecordTable members;
    members.setInterruptCheck(keepGoing);
    const QString memberPath = datastore::dataPath(datastore::memberTable);
    const QString sortedPath = datastore::dataPath(sortedTable);
    // No member added or changed elsewhere between the sort's read and the copy back may be lost with the old
    // table: other writers wait until the sorted table is in place, and then write into it.
    records::TableHold hold;
    if (!hold.hold(memberPath, error))
        return false;
    if (!members.open(memberPath))
        return fail(error, members.errorString());
    if (!members.hasField(fieldName))
        return fail(error, QStringLiteral("没有字段“%1”").arg(fieldName));
    const bool sorted = isDateField(fieldName)
        ? members.sortTableByKey(sortedPath, dateSortKey(fieldName, datetime::currentDateTime()), false)
        : members.sortTableByField(sortedPath, fieldName);
    if (!sorted)
        return fail(error, members.errorString());
    members.close();
    records::RecordTable copy;
    copy.setInterruptCheck(keepGoing);
    if (!copy.open(sortedPath))
        return fail(error, copy.errorString());
    // The copy over the member table is one write: the old table stays whole until it has succeeded.
    if (!copy.copyRecordsTo(memberPath))
        return fail(error, copy.errorString());
    return true;
}

bool deleteMembersWithCardNumber(const QString& cardNumber, QString* error)
{
    records::RecordTable members;
    if (!members.open(datastore::dataPath(datastore::memberTable)) || !members.beginTransaction())
        return fail(error, members.errorString());
    if (!members.deleteRecords(records::RecordFilter::fieldEquals(member::cardNumberPosition, cardNumber))
        || !members.purgeDeletedRecords()) {
        const QString e = members.errorString();
        members.rollbackTransaction();
        return fail(error, e);
    }
    return members.commitTransaction() || fail(error, members.errorString());
}
