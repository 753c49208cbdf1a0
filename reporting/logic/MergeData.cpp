/*
 * Merges the member table 数据库 of another folder into the data directory's member table.
 * mergeDataFolder refuses the data directory itself, requires both table files and the member
 * layout, and appends through RecordTable::appendRecordsFrom keyed by card number. It then closes
 * both tables and renames the source files to mergedTableName, so the folder no longer holds a 数据库
 * and merging it again reports NotFound. mergeSummary turns the result's counts into the text
 * shown.
 */
#include "reporting/logic/MergeData.h"

#include "common/MemberRecord.h"
#include "common/SystemErrors.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>

namespace mergedata {

namespace {

using records::RecordTable;

bool sameFile(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing file never counts as
    // the same file.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The member layout: the 32 fields by name and type, in order (sizes may differ; a value that does not fit
// makes the append fail as a whole).
bool hasMemberLayout(const RecordTable& table)
{
    // Names and types must match position by position; field sizes are not compared.
    const records::FieldDefinitions& wanted = member::fieldDefinitions();
    const records::FieldDefinitions fields = table.fields();
    if (fields.size() != wanted.size())
        return false;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name != wanted[i].name || fields[i].type != wanted[i].type)
            return false;
    return true;
}

MergeResult failed(MergeStatus status, const QString& error = {})
{
    MergeResult result;
    result.status = status;
    result.error = error;
    return result;
}

// folder/数据库.edb and .edt become folder/1.edb and 1.edt; when the second rename fails the first is undone.
bool renameMergedTable(const QString& folder, QString* error)
{
    const QString from = folder + QLatin1Char('/') + datastore::memberTable;
    const QString to = folder + QLatin1Char('/') + mergedTableName;
    auto rename = [&](const QString& ext) {
        // std::rename is called so that errno carries the failure reason, which is captured right
        // after the call.
        if (std::rename(QFile::encodeName(from + ext).constData(), QFile::encodeName(to + ext).constData()) == 0)
            return true;
        const int failure = errno;
        *error = QStringLiteral("%1%2 无法改名为 %3%2：%4")
                     .arg(datastore::memberTable, ext, mergedTableName, systemerrors::reason(failure));
        return false;
    };
    if (!rename(QStringLiteral(".edb")))
        return false;
    if (!rename(QStringLiteral(".edt"))) {
        // Tries to move the .edb back, so both files keep the old name.
        QFile::rename(to + QStringLiteral(".edb"), from + QStringLiteral(".edb"));
        return false;
    }
    return true;
}

} // namespace

MergeResult mergeDataFolder(const QString& folder)
{
    // cleanPath drops a trailing separator, so "folder/" and "folder" give the same table path.
    const QString sourcePath = QDir::cleanPath(folder) + QLatin1Char('/') + datastore::memberTable;
    const QString targetPath = datastore::dataPath(datastore::memberTable);
    // Both the folder and its table file are compared by canonical path, so a link to the data
    // directory is refused too.
    if (sameFile(folder, datastore::dataDirectory())
        || sameFile(sourcePath + QStringLiteral(".edb"), targetPath + QStringLiteral(".edb")))
        return failed(MergeStatus::DataDirectory);
    if (!QFileInfo::exists(sourcePath + QStringLiteral(".edb"))
        || !QFileInfo::exists(sourcePath + QStringLiteral(".edt")))
        return failed(MergeStatus::NotFound);

    RecordTable source;
    if (!source.open(sourcePath))
        return failed(MergeStatus::Failed, QStringLiteral("无法打开所选目录中的数据库：") + source.errorString());
    // The layout is checked before the target is opened, so a foreign table never touches the
    // member data.
    if (!hasMemberLayout(source))
        return failed(MergeStatus::ForeignLayout);
    RecordTable target;
    if (!target.open(targetPath))
        return failed(MergeStatus::Failed, QStringLiteral("无法打开会员数据库：") + target.errorString());

    // The card numbers are checked inside the append: none blank, none stored yet, each once.
    RecordTable::AppendCounts counts;
    if (!target.appendRecordsFrom(source, member::fieldName(member::cardNumberPosition), &counts))
        return failed(MergeStatus::Failed, target.errorString());
    MergeResult result;
    result.appended = counts.appended;
    result.skippedDuplicates = counts.storedKeys;
    result.skippedWithoutCardNumber = counts.blankKeys;
    // Both tables are closed before the rename, so the files are not held open while they are
    // moved.
    source.close();
    target.close();

    result.status = MergeStatus::Merged;
    // A failed rename comes after a successful append: the records are already stored, and the
    // counts stay in the result.
    if (!renameMergedTable(QDir::cleanPath(folder), &result.error))
        result.status = MergeStatus::RenameFailed;
    return result;
}

QString mergeSummary(const MergeResult& result)
{
    // Example: 5 appended, 2 blank and 1 duplicate give "导入 5 条，跳过 3 条。", followed by both
    // reasons; a zero count adds no reason.
    const int skipped = result.skippedDuplicates + result.skippedWithoutCardNumber;
    QString text = QStringLiteral("\n导入 %1 条，跳过 %2 条。").arg(result.appended).arg(skipped);
    QStringList reasons;
    if (result.skippedWithoutCardNumber)
        reasons << QStringLiteral("卡号为空 %1 条").arg(result.skippedWithoutCardNumber);
    if (result.skippedDuplicates)
        reasons << QStringLiteral("卡号已存在或重复 %1 条").arg(result.skippedDuplicates);
    if (!reasons.isEmpty())
        text += QStringLiteral("\n跳过的记录中：") + reasons.join(QStringLiteral("，")) + QStringLiteral("。");
    return text;
}

} // namespace mergedata
