/*
 * Stores each operator's dated diary entries in a three-field table. Every read and write is a
 * separate call that opens the table, checks its layout with openDiary, does its work and lets the
 * table close. Entries are located by date with findEntry, starting from the first record. Texts
 * and the owner mark are enciphered with the installation's password key on write and read back
 * through datastore::readEnciphered. The list queries share one walk in diaryDatesWhere, each
 * supplying only a test. deleteEntry and sortDiaryByDate move the owner mark so that
 * checkOwnerMark, which reads only the first record, keeps finding it.
 */
#include "tools/logic/Diary.h"

#include "common/records/TableHold.h"

#include "common/Cipher.h"
#include "common/DateTime.h"
#include "common/ErrorText.h"
#include "common/settings/InstallationSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/TableDamage.h"
#include "tools/logic/OperatorFiles.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

using records::FieldType;
using records::RecordFilter;
using records::RecordTable;
using records::Value;

namespace diary {
namespace {

// Field positions match the order of diaryFields: date, enciphered text, enciphered owner mark.
constexpr int datePosition = 1;
constexpr int textPosition = 2;
constexpr int ownerPosition = 3;

// Every encipher and decipher goes through this one key, so entries written under one passwordKey
// read back only under that same key.
const QString& key()
{
    return InstallationSettings::get().passwordKey;
}

using errortext::fail;

bool openDiary(RecordTable& table, const QString& operatorName, QString* error)
{
    const auto path = diaryPath(operatorName);
    if (!path)
        return fail(error, unsafeOperatorNameMessage(operatorName));
    if (!table.open(*path))
        return fail(error, table.errorString());
    // The field types are checked as well as the count, because readEnciphered and the date
    // searches rely on a text date and on byte-typed text and mark fields.
    if (table.fieldCount() < 3 || table.fieldType(datePosition) != FieldType::Text
        || table.fieldType(textPosition) != FieldType::Bytes || table.fieldType(ownerPosition) != FieldType::Bytes)
        return fail(error, QStringLiteral("日记表“%1”的结构不对，表可能已损坏。").arg(operatorName));
    return true;
}

Value enciphered(const QString& text)
{
    // The text is turned into UTF-8 bytes before it is enciphered.
    return Value(cipher::encipherBytes(text.toUtf8(), key()));
}

// Moves the record pointer to the entry of `date`; false when there is none.
bool findEntry(RecordTable& table, const QString& date)
{
    // Starting at the first record means the result never depends on where an earlier call left
    // the record pointer.
    table.firstRecord();
    return table.findRecord(RecordFilter::fieldEquals(datePosition, date));
}

bool writeFailed(RecordTable& table, QString* error)
{
    return fail(error, QStringLiteral("写入日记失败：") + table.errorString());
}

} // namespace

records::FieldDefinitions diaryFields()
{
    return {
        { dateField, FieldType::Text, 15 },
        { textField, FieldType::Bytes, 0 },
        { ownerField, FieldType::Bytes, 0 },
    };
}

std::optional<QString> diaryPath(const QString& operatorName)
{
    return operatorTablePath(folderName, operatorName);
}

bool diaryExists(const QString& operatorName)
{
    const auto path = diaryPath(operatorName);
    return path && RecordTable::tableExists(*path);
}

QString diaryTableName(const QString& operatorName)
{
    return folderName + QLatin1Char('/') + operatorName;
}

QString failureMessage(const QString& operatorName, const QString& error)
{
    // An unsafe name, or a diary that does not exist, has no files that could be damaged, so the
    // error is passed through unchanged.
    if (!diaryPath(operatorName) || !diaryExists(operatorName))
        return error;
    return tabledamage::failureMessage(diaryTableName(operatorName), error);
}

bool createDiary(const QString& operatorName, QString* error)
{
    const auto path = diaryPath(operatorName);
    if (!path)
        return fail(error, unsafeOperatorNameMessage(operatorName));
    return RecordTable::createTable(*path, diaryFields(), error);
}

std::optional<QStringList> diaryDatesWhere(const QString& operatorName,
    const std::function<bool(const QString& date, const QString& text)>& test, bool needsText, QString* error)
{
    RecordTable table;
    if (!openDiary(table, operatorName, error))
        return std::nullopt;
    QStringList dates;
    QString damage;
    // A read failure during the walk shows up only in the table's error text. Comparing that text
    // with its value before the walk detects the failure, which the filter's return values cannot.
    const QString errorBefore = table.errorString();
    // One pass over the table; the filter collects and never stops the walk.
    table.firstRecord();
    // The filter returns false for every record, so findRecord visits the whole table. Matches are
    // collected in `dates` as a side effect.
    table.findRecord([&](const RecordTable& t) {
        // After the first damage, every later record is skipped, so `damage` keeps the first
        // problem found.
        if (!damage.isEmpty())
            return false;
        const Value date = t.readField(datePosition);
        if (!date.isText()) {
            damage = QStringLiteral("日记表“%1”的日期不是文本，表可能已损坏。").arg(operatorName);
            return false;
        }
        QString text;
        if (needsText) {
            // readEnciphered writes its own failure into `damage`, which ends collecting as above.
            const auto plain = datastore::readEnciphered(t, textField, key(), &damage);
            if (!plain)
                return false;
            text = *plain;
        }
        if (test(date.text(), text))
            dates << date.text();
        return false;
    });
    if (!damage.isEmpty()) {
        fail(error, damage);
        return std::nullopt;
    }
    if (table.errorString() != errorBefore) {
        fail(error, table.errorString());
        return std::nullopt;
    }
    // Records are visited first to last. The reverse puts the last record first, which after
    // sortDiaryByDate is the newest date.
    std::reverse(dates.begin(), dates.end());
    return dates;
}

std::optional<QStringList> diaryDates(const QString& operatorName, QString* error)
{
    return diaryDatesWhere(
        operatorName, [](const QString&, const QString&) { return true; }, false, error);
}

std::optional<QStringList> datesBetween(const QString& operatorName, double a, double b, QString* error)
{
    // Both ends are floored to whole days and put in order. For example, a = 45000.7 and b =
    // 44990.2 give low 44990 and high 45000, and an entry at 45000.9 floors to 45000 and is
    // included. Date texts that toDateTime cannot read are left out.
    const double low = std::floor(std::min(a, b));
    const double high = std::floor(std::max(a, b));
    return diaryDatesWhere(
        operatorName,
        [low, high](const QString& date, const QString&) {
            const auto d = datetime::toDateTime(date);
            return d && std::floor(*d) >= low && std::floor(*d) <= high;
        },
        false, error);
}

std::optional<QStringList> datesContaining(const QString& operatorName, const QString& keyword, QString* error)
{
    // needsText is true, so every entry is deciphered before the test; QString::contains is
    // case-sensitive by default.
    return diaryDatesWhere(
        operatorName, [&keyword](const QString&, const QString& text) { return text.contains(keyword); }, true, error);
}

std::optional<QString> entryText(const QString& operatorName, const QString& date, QString* error)
{
    RecordTable table;
    if (!openDiary(table, operatorName, error))
        return std::nullopt;
    if (!findEntry(table, date)) {
        fail(error, QStringLiteral("没有%1的日记。").arg(date));
        return std::nullopt;
    }
    return datastore::readEnciphered(table, textField, key(), error);
}

AddResult addEntry(const QString& operatorName, const QString& date, const QString& text, QString* error)
{
    RecordTable table;
    if (!openDiary(table, operatorName, error))
        return AddResult::Failed;
    // The date is checked before the text, so an empty text for a date that is already taken
    // reports DateTaken.
    if (findEntry(table, date))
        return AddResult::DateTaken;
    if (text.isEmpty())
        return AddResult::EmptyText;
    // Only a record added to an empty diary gets the operator's name as its mark. Later records
    // get an enciphered empty text, which the mark search in sortDiaryByDate passes over.
    const QString owner = table.recordCount() == 0 ? operatorName : QString();
    if (!table.addRecord({ Value(date), enciphered(text), enciphered(owner) })) {
        writeFailed(table, error);
        return AddResult::Failed;
    }
    return AddResult::Added;
}

bool updateEntry(const QString& operatorName, const QString& date, const QString& text, QString* error)
{
    RecordTable table;
    if (!openDiary(table, operatorName, error))
        return false;
    if (!findEntry(table, date))
        return fail(error, QStringLiteral("没有%1的日记。").arg(date));
    // The new text is enciphered under the current key before it is written.
    if (!table.updateRecord({ Value(date), enciphered(text) }))
        return writeFailed(table, error);
    return true;
}

bool deleteEntry(const QString& operatorName, const QString& date, QString* error)
{
    RecordTable table;
    if (!openDiary(table, operatorName, error))
        return false;
    if (!findEntry(table, date))
        return fail(error, QStringLiteral("没有%1的日记。").arg(date));
    // The number is taken before the mark moves, since gotoRecord changes the current record.
    const int number = table.recordNumber();
    // The first record carries the owner mark: the second one, which becomes the first, takes it over
    // before the first is deleted, so that a failure in between leaves a diary its owner can still open.
    if (number == 1 && table.recordCount() > 1) {
        const Value mark = table.readField(ownerPosition);
        if (!table.gotoRecord(2) || !table.writeField(ownerPosition, mark))
            return writeFailed(table, error);
        // Returns the pointer to the entry of `date` before the deletion below.
        table.gotoRecord(1);
    }
    // The deletion is followed by a purge; if either fails, the table's error is reported as a
    // write failure.
    if (!table.deleteRecords() || !table.purgeDeletedRecords())
        return writeFailed(table, error);
    return true;
}

bool sortDiaryByDate(const QString& operatorName, QString* error)
{
    const auto path = diaryPath(operatorName);
    // Kept from other writers from the sort's read to the copy back (see sortMemberTable).
    records::TableHold hold;
    if (path && !hold.hold(*path, error))
        return false;
    RecordTable table;
    if (!openDiary(table, operatorName, error))
        return false;
    const QString sortedPath = datastore::dataPath(sortTableName);
    // Each key is the entry's date minus the moment of the sort; subtracting one constant keeps
    // the dates in the same order. A date text that toDateTime cannot read gets infinity, the
    // largest possible key.
    const double now = datetime::currentDateTime();
    const bool sorted = table.sortTableByKey(sortedPath, [now](const RecordTable& t) {
        const auto date = datetime::toDateTime(t.readField(datePosition).text());
        return Value::number(date ? *date - now : std::numeric_limits<double>::infinity());
    });
    // The diary is closed before the scratch table is read and copied back into it.
    table.close();
    const auto cleanUp = [&] { RecordTable::removeTableFiles(sortedPath); };
    if (!sorted) {
        cleanUp();
        return fail(error, table.errorString());
    }
    RecordTable scratch;
    if (!scratch.open(sortedPath)) {
        cleanUp();
        return fail(error, scratch.errorString());
    }
    // The mark goes back to the first record: it swaps owner fields with the record that carried it.
    scratch.firstRecord();
    // markedRecord is the first record whose deciphered mark is not empty, or 0 when no record has
    // one; both 0 and 1 need no swap.
    const int markedRecord = scratch.findRecord([](const RecordTable& t) {
        const auto owner = datastore::readEnciphered(t, ownerField, key());
        return owner && !owner->isEmpty();
    })
        ? scratch.recordNumber()
        : 0;
    // For example, with the mark on record 4, record 4 takes record 1's owner field and record 1
    // takes the mark. Both writes happen inside one transaction of the scratch table, and any
    // failure discards the scratch table.
    if (markedRecord > 1) {
        scratch.gotoRecord(1);
        const Value first = scratch.readField(ownerPosition);
        scratch.gotoRecord(markedRecord);
        const Value mark = scratch.readField(ownerPosition);
        if (!scratch.beginTransaction() || !scratch.writeField(ownerPosition, first) || !scratch.gotoRecord(1)
            || !scratch.writeField(ownerPosition, mark) || !scratch.commitTransaction()) {
            scratch.close();
            cleanUp();
            return fail(error, QStringLiteral("写入日记失败：") + scratch.errorString());
        }
    }
    // path is present here because openDiary needed it in order to succeed.
    const bool copied = scratch.copyRecordsTo(*path);
    const QString copyError = scratch.errorString();
    scratch.close();
    cleanUp();
    return copied || fail(error, copyError);
}

OwnerCheck checkOwnerMark(const QString& operatorName, QString* error)
{
    // A missing diary reports NoEntries before openDiary runs, so it is not counted as damage.
    if (!diaryExists(operatorName))
        return OwnerCheck::NoEntries;
    RecordTable table;
    if (!openDiary(table, operatorName, error))
        return OwnerCheck::Damaged;
    // An empty diary has no first record and so no mark to compare.
    if (!table.firstRecord())
        return OwnerCheck::NoEntries;
    const auto owner = datastore::readEnciphered(table, ownerField, key(), error);
    if (!owner)
        return OwnerCheck::Damaged;
    // The mark is compared exactly with the operator's name; any other name, or an empty mark,
    // gives NotOwner.
    return *owner == operatorName ? OwnerCheck::Owner : OwnerCheck::NotOwner;
}

} // namespace diary
