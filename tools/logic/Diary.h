#pragma once

#include "common/records/RecordTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Each operator's diary: the table 记事本/<operator>, at most one entry a day. An entry's text (内容) and
// its owner mark (用户名) are enciphered under passwordKey. The first record of the diary carries the
// operator's name as owner mark, the others the empty text; deleting and sorting keep the mark on the
// first record. Every operation opens the diary, does its work and closes it again.
namespace diary {

inline const QString folderName = QStringLiteral("记事本");
inline const QString dateField = QStringLiteral("日期");
inline const QString textField = QStringLiteral("内容");
inline const QString ownerField = QStringLiteral("用户名");
inline const QString sortTableName = QStringLiteral("记事本排序");

records::FieldDefinitions diaryFields();

// dataDirectory + "/记事本/" + operator; nothing for a name that could lead out of the folder.
std::optional<QString> diaryPath(const QString& operatorName);
bool diaryExists(const QString& operatorName);
// The diary's table as the data directory's damaged tables are named ("记事本/<operator>").
QString diaryTableName(const QString& operatorName);
// What the operator is told of a failed read or write of the diary (`error` from it): the damage of the
// diary's files, naming the file, when they are damaged; else the error itself.
QString failureMessage(const QString& operatorName, const QString& error);
bool createDiary(const QString& operatorName, QString* error = nullptr);

// The dates of all entries, last record first. Nothing (with `error`) when the diary cannot be read.
std::optional<QStringList> diaryDates(const QString& operatorName, QString* error = nullptr);
// The dates of the entries that `test` accepts (given an entry's date text and its deciphered text when
// `needsText`), last record first.
std::optional<QStringList> diaryDatesWhere(const QString& operatorName,
    const std::function<bool(const QString& date, const QString& text)>& test, bool needsText,
    QString* error = nullptr);
// Entries whose date lies between `a` and `b` (either may be the earlier), both included.
std::optional<QStringList> datesBetween(const QString& operatorName, double a, double b, QString* error = nullptr);
// Entries whose text holds `keyword`, letter case respected.
std::optional<QStringList> datesContaining(
    const QString& operatorName, const QString& keyword, QString* error = nullptr);

// The deciphered text of the entry of `date`; nothing when there is no such entry or it cannot be read
// (`error` then says which).
std::optional<QString> entryText(const QString& operatorName, const QString& date, QString* error = nullptr);

enum class AddResult { Added, DateTaken, EmptyText, Failed };
AddResult addEntry(const QString& operatorName, const QString& date, const QString& text, QString* error = nullptr);
// Overwrites the text of the entry of `date`; false when there is none or the write fails.
bool updateEntry(const QString& operatorName, const QString& date, const QString& text, QString* error = nullptr);
// Deletes the entry of `date`; its owner mark moves to the entry that becomes the first.
bool deleteEntry(const QString& operatorName, const QString& date, QString* error = nullptr);
// Rewrites the diary in date order, oldest entry first (so the list, last record first, shows the newest
// date on top); the owner mark stays on the first record.
bool sortDiaryByDate(const QString& operatorName, QString* error = nullptr);

enum class OwnerCheck { Owner, NoEntries, NotOwner, Damaged };
// Whether the first entry of the diary carries `operatorName` as its owner mark.
OwnerCheck checkOwnerMark(const QString& operatorName, QString* error = nullptr);

} // namespace diary
