/*
 * Builds the snapshot table lsk from the member table, then the export table from lsk, each with a
 * single copyRecordsTo call on a freshly opened table. snapshotSelectedMembers must have run
 * before copySnapshotToExportTable, which reads only lsk. Failures go through errortext::fail with
 * both table names and the engine's error text.
 */
#include "reporting/logic/MemberSnapshot.h"

#include "common/ErrorText.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "members/logic/MemberFilters.h"

namespace membersnapshot {

const QStringList& snapshotFieldNames()
{
    // Takes the first familyMembersPosition - 1 field names; the list is built on first call and
    // shared afterwards.
    static const QStringList names = member::fieldNames().mid(0, member::familyMembersPosition - 1);
    return names;
}

namespace {

using errortext::fail;

} // namespace

bool snapshotSelectedMembers(const MainWindowHost::TreeSelection& selection, QString* error)
{
    records::RecordTable members;
    if (!members.open(datastore::dataPath(datastore::memberTable)))
        return fail(error, QStringLiteral("无法打开表 %1：%2").arg(datastore::memberTable, members.errorString()));
    // A category name's parent is the root, which names no field: the filter then takes no member.
    const records::RecordFilter filter = selection.isRoot()
        ? records::RecordFilter()
        : memberfilters::matchesSelectedCategory(members, selection.fieldName, selection.value);
    if (!members.copyRecordsTo(datastore::dataPath(snapshotTable), filter, snapshotFieldNames()))
        return fail(error,
            QStringLiteral("不能把表 %1 复制到 %2：%3")
                .arg(datastore::memberTable, snapshotTable, members.errorString()));
    return true;
}

bool copySnapshotToExportTable(const QStringList& fieldNames, QString* error)
{
    records::RecordTable snapshot;
    if (!snapshot.open(datastore::dataPath(snapshotTable)))
        return fail(error, QStringLiteral("无法打开表 %1：%2").arg(snapshotTable, snapshot.errorString()));
    // The empty filter copies every record; only the chosen fields, in the given order, are
    // written.
    if (!snapshot.copyRecordsTo(datastore::dataPath(exportTable), {}, fieldNames))
        return fail(
            error, QStringLiteral("不能把表 %1 复制到 %2：%3").arg(snapshotTable, exportTable, snapshot.errorString()));
    return true;
}

} // namespace membersnapshot
