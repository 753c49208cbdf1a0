/*
 * Reads and rewrites the display-field table, which holds one field name per record, in field 1.
 */
#include "members/logic/DisplayFields.h"

#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"

std::optional<QStringList> readDisplayFieldTable(QString* error, bool* notOpened)
{
    records::RecordTable table;
    const bool opened = table.open(datastore::dataPath(datastore::displayFieldTable));
    if (notOpened)
        *notOpened = !opened;
    if (!opened) {
        if (error)
            *error = table.errorString();
        return std::nullopt;
    }
    QStringList names;
    // Reading stops at the first record whose field 1 is not text, and the error names the table's
    // alias and that field.
    for (table.firstRecord(); !table.isAfterLastRecord(); table.skipRecords(1)) {
        const records::Value v = table.readField(1);
        if (!v.isText()) {
            if (error)
                *error = QStringLiteral("表 %1 的字段“%2”不是文本。").arg(table.alias(), table.fieldName(1));
            return std::nullopt;
        }
        names << v.text();
    }
    // An empty table yields an empty list, which is a valid result rather than a failure.
    return names;
}

bool writeDisplayFieldTable(const QStringList& fieldNames, QString* error)
{
    records::RecordTable table;
    const auto fail = [&] {
        if (error)
            *error = table.errorString();
        table.rollbackTransaction();
        return false;
    };
    if (!table.open(datastore::dataPath(datastore::displayFieldTable)) || !table.beginTransaction())
        return fail();
    // All records are removed before the new names are added, inside the same transaction, so an
    // empty fieldNames leaves the table empty once committed.
    if (!table.removeAllRecords())
        return fail();
    for (const QString& name : fieldNames)
        if (!table.addRecord({ records::Value(name) }))
            return fail();
    return table.commitTransaction() || fail();
}
