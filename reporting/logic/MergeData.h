#pragma once

#include <QString>

// Appending the member table of another data folder (as a rule a backup folder) to the member table.
namespace mergedata {

enum class MergeStatus {
    Merged,
    RenameFailed, // merged, but the source table keeps its name: the message says so
    NotFound, // 数据库.edb or 数据库.edt missing: a wrong folder, an incomplete copy or merged before
    DataDirectory, // the folder is the data directory itself
    ForeignLayout, // the folder's table is no member table
    Failed, // nothing was changed
};

struct MergeResult
{
    MergeStatus status = MergeStatus::Failed;
    int appended = 0;
    int skippedDuplicates = 0; // card numbers stored already, or repeated in the source
    int skippedWithoutCardNumber = 0; // 卡号 empty or blanks only
    QString error;
};

// The counts of a merge for its message: "\n导入 n 条，跳过 m 条。" and, when some were skipped, why.
QString mergeSummary(const MergeResult& result);

// The names the source table's files get once its members are in: folder/1.edb and folder/1.edt.
inline const QString mergedTableName = QStringLiteral("1");

// Appends every member of folder/数据库 that has a card number not stored yet to the data directory's 数据库
// (of several members with one card number the first), in one transaction and in the source's order, and then renames
// the source's files to 1.edb and 1.edt, so the folder is not merged twice. Nothing is renamed when the append fails,
// so a failed merge can be retried; a source whose layout is not the member table's and the data directory itself are
// refused before anything is changed.
MergeResult mergeDataFolder(const QString& folder);

} // namespace mergedata
