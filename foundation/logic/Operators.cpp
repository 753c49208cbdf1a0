/*
 * Carries out the operator-account operations on dlmm, each function opening its own RecordTable.
 * Lookups go from openOperators to findOperator and give three answers: true when the table stands
 * on the operator, false when he is absent, nothing when the table failed, with the Failure then
 * filled through fail. Passwords go through datastore's password helpers; the rights code is
 * enciphered and deciphered through datastore under the installation's passwordKey. A Failure
 * tells damage (an unopenable table, a yhm that is no text, a code that does not decipher) from a
 * failed write.
 */
#include "foundation/logic/Operators.h"

#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "foundation/logic/DataStore.h"

#include <QFile>
#include <QFileInfo>

namespace operators {

namespace {

using records::RecordTable;
using records::Value;

// Always returns false, so callers can write "return fail(...)" or "ok || fail(...)"; with a null
// failure only the false is given.
bool fail(Failure* failure, bool damaged, const QString& text)
{
    if (failure)
        *failure = { damaged, text };
    return false;
}

// A table that will not open always counts as damaged.
bool openOperators(RecordTable& dlmm, Failure* failure)
{
    if (dlmm.open(datastore::dataPath(datastore::operatorTable)))
        return true;
    return fail(failure, true, QStringLiteral("无法打开操作员表 dlmm：%1").arg(dlmm.errorString()));
}

// Names the record the table stands on, which is the damaged one.
bool nameNotText(Failure* failure, const RecordTable& dlmm)
{
    return fail(failure, true, QStringLiteral("操作员表 dlmm 第 %1 条记录的 yhm 不是文本。").arg(dlmm.recordNumber()));
}

// Moves to the first record whose yhm is exactly `name`. Nothing when a yhm is no text (a damaged table).
std::optional<bool> findOperator(RecordTable& dlmm, const QString& name, Failure* failure)
{
    bool damaged = false;
    // On a non-text yhm the filter reports a match, so the search stops there and dlmm stays on
    // the bad record for nameNotText's record number.
    const records::RecordFilter hasName = [&](const RecordTable& table) {
        const Value value = table.readField(datastore::operatorNameField);
        if (!value.isText()) {
            damaged = true;
            return true;
        }
        return value.text() == name;
    };
    // An empty table makes firstRecord false, so found is false without a search.
    const bool found = dlmm.firstRecord() && dlmm.findRecord(hasName);
    // Checked before found, because the filter reported the damaged record as a match.
    if (damaged) {
        nameNotText(failure, dlmm);
        return std::nullopt;
    }
    return found;
}

// Opens dlmm and moves to the operator: true there, false when there is no such operator, nothing when dlmm
// cannot be opened or is damaged.
std::optional<bool> openAtOperator(RecordTable& dlmm, const QString& name, Failure* failure)
{
    if (!openOperators(dlmm, failure))
        return std::nullopt;
    return findOperator(dlmm, name, failure);
}

// As openAtOperator for a change to his record: an operator who is no longer there is a failure too.
bool openAtExistingOperator(RecordTable& dlmm, const QString& name, Failure* failure)
{
    const std::optional<bool> found = openAtOperator(dlmm, name, failure);
    if (!found)
        return false;
    // A missing operator here is a plain failure (not damaged), unlike in openAtOperator.
    return *found || fail(failure, false, QStringLiteral("操作员“%1”已不存在。").arg(name));
}

bool writeFailed(Failure* failure, const QString& error)
{
    return fail(failure, false, QStringLiteral("无法写入操作员表 dlmm：%1").arg(error));
}

const QString& passwordKey()
{
    return InstallationSettings::get().passwordKey;
}

} // namespace

std::optional<QStringList> operatorNames(Failure* failure)
{
    RecordTable dlmm;
    if (!openOperators(dlmm, failure))
        return std::nullopt;
    QStringList names;
    // Stops when skipRecords fails or the table runs past its last record; an empty table yields
    // an empty list.
    for (bool more = dlmm.firstRecord(); more && !dlmm.isAfterLastRecord(); more = dlmm.skipRecords(1)) {
        const Value name = dlmm.readField(datastore::operatorNameField);
        if (!name.isText()) {
            nameNotText(failure, dlmm);
            return std::nullopt;
        }
        names << name.text();
    }
    return names;
}

std::optional<bool> passwordMatches(const QString& name, const QString& password, Failure* failure)
{
    RecordTable dlmm;
    const std::optional<bool> found = openAtOperator(dlmm, name, failure);
    // Passes both a failure (nothing) and a missing operator (false) straight through.
    if (!found || !*found)
        return found;
    QString error;
    const bool matches = datastore::operatorPasswordMatches(dlmm, password, &error);
    // A false with an empty error is just a wrong password; a non-empty error means the stored
    // hash could not be read.
    if (!matches && !error.isEmpty()) {
        fail(failure, true, error);
        return std::nullopt;
    }
    return matches;
}

bool writePassword(const QString& name, const QString& password, Failure* failure)
{
    RecordTable dlmm;
    if (!openAtExistingOperator(dlmm, name, failure))
        return false;
    return datastore::writeOperatorPassword(dlmm, password) || writeFailed(failure, dlmm.errorString());
}

bool isSafeOperatorName(const QString& name)
{
    // An empty name passes this check.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Other_Control covers characters such as tab and newline.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool addOperator(const QString& name, const QString& password, Failure* failure)
{
    if (!isSafeOperatorName(name))
        return fail(failure, false, QStringLiteral("用户名不能含有“/”、“\\”或控制字符，也不能是“.”或“..”。"));
    RecordTable dlmm;
    if (!openOperators(dlmm, failure))
        return false;
    // The record is written whole or not at all.
    if (!dlmm.beginTransaction())
        return writeFailed(failure, dlmm.errorString());
    // Stops at the first failing step; the new record gets the name, the password and browseOnly
    // enciphered as its rights code.
    const bool written = dlmm.addRecord() && dlmm.writeField(datastore::operatorNameField, Value(name))
        && datastore::writeOperatorPassword(dlmm, password)
        && datastore::writeEnciphered(dlmm, datastore::operatorRightsField, browseOnly, passwordKey());
    // A failed commit is rolled back like a failed write, so no partial record stays; the error is
    // read before the rollback.
    if (!written || !dlmm.commitTransaction()) {
        const QString error = dlmm.errorString();
        dlmm.rollbackTransaction();
        return writeFailed(failure, error);
    }
    return true;
}

bool deleteOperator(const QString& name, Failure* failure)
{
    // A name that could lead out of the folders (from a foreign or old table) never names a file to delete.
    if (isSafeOperatorName(name) && !name.isEmpty()) {
        // For the name 张三 these are 记事本/张三.edb and .edt, 通讯录/张三.edb and 通讯录备份/张三.edb. An empty
        // name is skipped so that no file named only by its extension is deleted.
        const QStringList files {
            datastore::dataPath(QStringLiteral("记事本/") + name + QStringLiteral(".edb")),
            datastore::dataPath(QStringLiteral("记事本/") + name + QStringLiteral(".edt")),
            datastore::dataPath(QStringLiteral("通讯录/") + name + QStringLiteral(".edb")),
            datastore::dataPath(QStringLiteral("通讯录备份/") + name + QStringLiteral(".edb")),
        };
        for (const QString& file : files) {
            const QFileInfo info(file);
            // A dangling symbolic link reports exists() false, so isSymLink makes sure such a link
            // is removed too.
            if ((info.exists() || info.isSymLink()) && !QFile::remove(file))
                return fail(failure, false, QStringLiteral("无法删除文件 %1。").arg(file));
        }
    }
    // The files are removed even when dlmm has no such operator; an absent operator then counts as
    // success.
    RecordTable dlmm;
    const std::optional<bool> found = openAtOperator(dlmm, name, failure);
    if (!found)
        return false;
    if (!*found)
        return true;
    // Either step failing reports the table's error as a write failure.
    return (dlmm.deleteRecords() && dlmm.purgeDeletedRecords()) || writeFailed(failure, dlmm.errorString());
}

namespace {

// The stored code of the operator, or `unlisted` when there is no such operator.
std::optional<QString> storedCode(const QString& name, const QString& unlisted, Failure* failure)
{
    // permissionCode passes an empty `unlisted`, permissionCodeInForce passes browseOnly.
    RecordTable dlmm;
    const std::optional<bool> found = openAtOperator(dlmm, name, failure);
    if (!found)
        return std::nullopt;
    if (!*found)
        return unlisted;
    QString error;
    std::optional<QString> code
        = datastore::readEnciphered(dlmm, datastore::operatorRightsField, passwordKey(), &error);
    // A code that does not decipher is damage; the empty optional is passed on.
    if (!code)
        fail(failure, true, error);
    return code;
}

} // namespace

std::optional<QString> permissionCode(const QString& name, Failure* failure)
{
    return storedCode(name, QString(), failure);
}

std::optional<QString> permissionCodeInForce(const QString& name, Failure* failure)
{
    return storedCode(name, browseOnly, failure);
}

bool writePermissionCode(const QString& name, const QString& code, Failure* failure)
{
    RecordTable dlmm;
    if (!openAtExistingOperator(dlmm, name, failure))
        return false;
    // Fails as a write when enciphering or writing the field fails.
    return datastore::writeEnciphered(dlmm, datastore::operatorRightsField, code, passwordKey())
        || writeFailed(failure, dlmm.errorString());
}

} // namespace operators
