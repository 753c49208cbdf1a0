/*
 * Searches the encrypted postal-code and area-code table qh and writes the matches into qhcx under
 * the same installation password. prepareSearch starts reading qh on a pool thread ahead of time.
 * searchPostalCodes opens qh, collects the matching rows through a filter, and then rebuilds qhcx
 * inside one transaction. removeResultTable deletes qhcx.
 */
#include "tools/logic/PostalCodes.h"

#include "common/ErrorText.h"
#include "common/records/RecordTable.h"
#include "common/records/TableCrypto.h"
#include "common/settings/InstallationSettings.h"
#include "foundation/logic/DataStore.h"

#include <QThreadPool>

using records::RecordFilter;
using records::RecordTable;
using records::Value;

namespace postalcodes {
namespace {

// Fields 1 to 4 are searched, so a qh with fewer fields is refused as damaged.
constexpr int searchedFields = 4;

using errortext::fail;

} // namespace

QString postalTablePassword()
{
    return InstallationSettings::get().postalTablePassword;
}

QString resultTablePath()
{
    return datastore::dataPath(resultTableName);
}

void prepareSearch()
{
    // The data directory is the current directory now: the thread is given the file's whole path.
    const QString file = datastore::dataPath(datastore::postalCodeTable) + QStringLiteral(".edb");
    const QString password = postalTablePassword();
    // The file and password are captured by value, because prepareSearch returns before the task
    // runs.
    QThreadPool::globalInstance()->start([file, password] {
        // Reading the table derives its key, which this run keeps for the search.
        QByteArray plain;
        records::TableKey key;
        QString error;
        records::readEncryptedTableFile(file, password, &plain, &key, &error);
    });
}

bool searchPostalCodes(const QString& keyword, QString* error)
{
    RecordTable qh;
    if (!qh.open(datastore::dataPath(datastore::postalCodeTable), postalTablePassword()))
        return fail(error, QStringLiteral("不能打开邮政编码、区号表 qh：") + qh.errorString());
    if (qh.fieldCount() < searchedFields)
        return fail(error, QStringLiteral("邮政编码、区号表 qh 的结构不对，表可能已损坏。"));
    QString damage;
    // The filter accepts a record at the first field that contains the keyword. A field that is
    // neither text nor null records the damage and rejects the record, and the scan goes on.
    RecordFilter filter([&](const RecordTable& t) {
        for (int position = 1; position <= searchedFields; ++position) {
            const Value v = t.readField(position);
            if (!v.isText() && !v.isNull()) {
                damage = QStringLiteral("邮政编码、区号表 qh 的第 %1 个字段不是文本，表可能已损坏。").arg(position);
                return false;
            }
            if (v.text().contains(keyword))
                return true;
        }
        return false;
    });
    // The hint repeats the filter's four fields and keyword; the filter still decides each record.
    filter.setContainsHint({ 1, 2, 3, 4 }, keyword);
    QList<QList<Value>> rows;
    qh.firstRecord();
    // skipRecords(1) steps past each found record, so the next findRecord starts after it instead
    // of finding it again.
    while (qh.findRecord(filter)) {
        QList<Value> row;
        for (int position = 1; position <= qh.fieldCount(); ++position)
            row << qh.readField(position);
        rows << row;
        qh.skipRecords(1);
    }
    // Damage is checked only after the scan, so qhcx is left untouched when any record was bad.
    if (!damage.isEmpty())
        return fail(error, damage);

    // The result is written under the table password: a copy made by copyRecordsTo would lie in the clear.
    const QString path = resultTablePath();
    QString createError;
    // qhcx gets qh's own fields, so each collected row fits it column for column.
    if (!RecordTable::createTable(path, qh.fields(), &createError, postalTablePassword()))
        return fail(error, QStringLiteral("不能建立查询结果表 qhcx：") + createError);
    RecordTable result;
    if (!result.open(path, postalTablePassword()))
        return fail(error, QStringLiteral("不能打开查询结果表 qhcx：") + result.errorString());
    // All rows go in under one transaction: a failed add rolls back, which leaves qhcx created but
    // empty.
    if (!result.beginTransaction())
        return fail(error, result.errorString());
    for (const auto& row : rows) {
        if (!result.addRecord(row)) {
            result.rollbackTransaction();
            return fail(error, QStringLiteral("写入查询结果表 qhcx 失败：") + result.errorString());
        }
    }
    if (!result.commitTransaction())
        return fail(error, QStringLiteral("写入查询结果表 qhcx 失败：") + result.errorString());
    return true;
}

bool removeResultTable()
{
    return RecordTable::removeTableFiles(resultTablePath());
}

} // namespace postalcodes
