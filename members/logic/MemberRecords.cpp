/*
 * Carries out the member table's append, load and save for forms. Each call opens 数据库 afresh and
 * finds a member by exact card number after rewinding to the first record. Saving writes only the
 * fields the form changed and compares them with what the table holds now to spot changes made
 * elsewhere. It asks the caller about those, then repeats the check inside a write transaction and
 * retries when the check no longer holds. A changed card number is also carried into 查询库, and the
 * folder helpers build and create a member's path under zszl.
 */
#include "members/logic/MemberRecords.h"

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/text/TextRoutines.h"
#include "foundation/logic/DataStore.h"

#include <QDir>
#include <QFileInfo>

using records::RecordFilter;
using records::RecordTable;
using records::Value;

namespace memberrecords {

namespace {

const QString documentFolderRoot = QStringLiteral("zszl");

QString openError(const RecordTable& table, const QString& name)
{
    return QStringLiteral("无法打开表“%1”：%2").arg(name, table.errorString());
}

bool openMemberTable(RecordTable& table, QString* error)
{
    // error must point somewhere; it receives the table's own message when opening fails.
    if (table.open(datastore::dataPath(datastore::memberTable)))
        return true;
    *error = openError(table, datastore::memberTable);
    return false;
}

RecordFilter cardNumberIs(const QString& cardNumber)
{
    return RecordFilter::fieldEquals(member::cardNumberPosition, cardNumber);
}

// The 32 values in field order: the texts as they stand (the memo fields as memo texts), the photo as bytes.
QList<Value> recordValues(const MemberValues& values)
{
    QList<Value> list;
    // The list index of each value is its position minus one, which saveMember relies on when
    // comparing and writing.
    for (int position = 1; position <= member::fieldCount - 1; ++position) {
        const QString text = values.text(position);
        list << (position == member::familyMembersPosition || position == member::partnerWishesPosition
                ? Value::memo(text)
                : Value(text));
    }
    list << Value(values.photo);
    return list;
}

} // namespace

AppendResult appendMember(const MemberValues& values)
{
    AppendResult result;
    const QString cardNumber = values.text(member::cardNumberPosition);
    const QString name = text::removeAllSpaces(values.text(member::namePosition));
    if (cardNumber.isEmpty()) {
        result.outcome = AppendOutcome::CardNumberMissing;
        return result;
    }
    if (name.isEmpty()) {
        result.outcome = AppendOutcome::NameMissing;
        return result;
    }
    RecordTable table;
    if (!openMemberTable(table, &result.error))
        return result;
    table.firstRecord();
    if (table.findRecord(cardNumberIs(cardNumber))) {
        result.outcome = AppendOutcome::CardNumberInUse;
        return result;
    }
    // Only the name is cleaned; the card number is stored as typed and was checked for duplicates
    // exactly so, so "A 1" and "A1" can both be appended.
    MemberValues stored = values;
    stored.texts[member::namePosition - 1] = name;
    if (!table.addRecord(recordValues(stored))) {
        result.error = QStringLiteral("不能添加会员资料：%1").arg(table.errorString());
        return result;
    }
    result.outcome = AppendOutcome::Appended;
    return result;
}

LoadResult loadMember(const QString& cardNumber)
{
    LoadResult result;
    RecordTable table;
    if (!openMemberTable(table, &result.error))
        return result;
    table.firstRecord();
    if (!table.findRecord(cardNumberIs(cardNumber))) {
        result.outcome = LoadOutcome::NotFound;
        return result;
    }
    // Any field that is not text stops the load with the outcome still Failed, so a partly filled
    // result is never marked Loaded.
    for (int position = 1; position < member::fieldCount; ++position) {
        const Value v = table.readField(position);
        if (!v.isText()) {
            result.error = QStringLiteral("表“%1”的字段“%2”不是文本，表可能已损坏。")
                               .arg(datastore::memberTable, member::fieldName(position));
            return result;
        }
        result.values.texts[position - 1] = v.text();
    }
    const Value photo = table.readField(member::photoPosition);
    if (!photo.isBytes()) {
        result.error = QStringLiteral("表“%1”的字段“%2”不是字节集，表可能已损坏。")
                           .arg(datastore::memberTable, member::fieldName(member::photoPosition));
        return result;
    }
    result.values.photo = photo.bytes();
    result.outcome = LoadOutcome::Loaded;
    return result;
}

SaveResult saveMember(const QString& currentCardNumber, const MemberValues& loaded, const MemberValues& values,
    const ConfirmOverwrite& confirm)
{
    SaveResult result;
    RecordTable table;
    if (!openMemberTable(table, &result.error))
        return result;

    // The number as typed is what gets stored, so that one must be free; a number that only differs from
    // another member's by spaces is refused as well. An unchanged number needs no check.
    const QString typed = values.text(member::cardNumberPosition);
    const QString withoutSpaces = text::removeAllSpaces(typed);
    // With current "A1", typing "A 1" checks only "A 1", since its spaceless form is the member's
    // own number; typing "B 2" is refused if either "B 2" or "B2" is stored.
    if (typed != currentCardNumber) {
        const bool taken = table.countRecordsWhere(cardNumberIs(typed)) > 0
            || (withoutSpaces != currentCardNumber && table.countRecordsWhere(cardNumberIs(withoutSpaces)) > 0);
        if (taken) {
            result.outcome = SaveOutcome::CardNumberDuplicate;
            return result;
        }
    }

    // Only what the user changed is written: a field another program changed meanwhile and the user left
    // alone keeps that program's value.
    const QList<Value> wanted = recordValues(values);
    const QList<Value> before = recordValues(loaded);
    QList<int> changed;
    // Values are compared over every position, photo included; an unchanged form gives an empty
    // list, so the passes below write nothing but still require the member to exist.
    for (int position = 1; position <= member::fieldCount; ++position)
        if (!(wanted[position - 1] == before[position - 1]))
            changed << position;
    const auto shown = [](const Value& v) { return v.isBytes() ? QStringLiteral("（照片）") : v.text(); };
    // The changed fields whose stored value is neither the loaded one nor the wanted one.
    const auto conflictsNow = [&] {
        QList<FieldConflict> conflicts;
        for (const int position : std::as_const(changed)) {
            const Value stored = table.readField(position);
            // A field that the other program set to exactly what the user wants is no conflict.
            if (!(stored == before[position - 1]) && !(stored == wanted[position - 1]))
                conflicts.append({ position, shown(before[position - 1]), shown(stored), shown(wanted[position - 1]) });
        }
        return conflicts;
    };
    const auto findMember = [&] {
        table.firstRecord();
        return table.findRecord(cardNumberIs(currentCardNumber));
    };
    QList<FieldConflict> confirmed;
    // Each pass finds the member, asks about conflicts, then re-checks under the transaction; a
    // failed re-check rolls back and starts a new pass. From the fourth pass on, conflicts are
    // neither asked about nor re-checked, so retries caused by conflicts stop there.
    for (int attempt = 0;; ++attempt) {
        if (!findMember()) {
            result.outcome = SaveOutcome::MemberNotFound;
            return result;
        }
        QList<FieldConflict> conflicts = conflictsNow();
        // Asked without holding the table: the other program may write while the question stands.
        if (!conflicts.isEmpty() && confirm && attempt < 3) {
            if (!confirm(conflicts)) {
                result.outcome = SaveOutcome::Cancelled;
                return result;
            }
            confirmed = conflicts;
        }
        if (!table.beginTransaction()) {
            result.error = QStringLiteral("不能保存会员资料：%1").arg(table.errorString());
            return result;
        }
        // Under the write lock, with what the user agreed to overwrite still what is stored.
        bool same = findMember();
        if (same && confirm && attempt < 3) {
            const QList<FieldConflict> now = conflictsNow();
            // Only position and stored text are compared: if the other program wrote again while
            // the question stood, the answer no longer covers what is stored and the user is asked
            // again.
            same = now.size() == confirmed.size()
                && std::equal(
                    now.begin(), now.end(), confirmed.begin(), [](const FieldConflict& a, const FieldConflict& b) {
                        return a.position == b.position && a.stored == b.stored;
                    });
        }
        if (!same) {
            table.rollbackTransaction();
            continue;
        }
        bool written = true;
        for (const int position : std::as_const(changed))
            written = written && table.writeField(position, wanted[position - 1]);
        if (!written || !table.commitTransaction()) {
            const QString e = table.errorString();
            table.rollbackTransaction();
            result.error = QStringLiteral("不能保存会员资料：%1").arg(e);
            return result;
        }
        break;
    }
    table.close();

    if (typed != currentCardNumber) {
        // 查询库 is rebuilt by the list refresh that follows; replacing the number here keeps a shown
        // query result in step, so a table that cannot be opened here loses nothing.
        RecordTable shown;
        // Failing to open 查询库, or finding no card number field there, is ignored: the save itself
        // has already succeeded.
        if (shown.open(datastore::dataPath(datastore::queryResultTable))) {
            const int position = shown.fieldPosition(member::fieldName(member::cardNumberPosition));
            if (position > 0)
                shown.setFieldWhere(RecordFilter::fieldEquals(position, currentCardNumber),
                    member::fieldName(member::cardNumberPosition), Value(typed));
        }
    }
    result.outcome = SaveOutcome::Saved;
    return result;
}

QString memberDocumentFolder(const QString& cardNumber, const QString& name)
{
    if (cardNumber.isEmpty())
        return {};
    QString folderName;
    // Card "A/1" with name "x" gives "A／1x"; each control character becomes "_".
    for (const QChar c : cardNumber + name) {
        if (c == QLatin1Char('/'))
            folderName += QChar(0xFF0F); // ／
        else if (c == QLatin1Char('\\'))
            folderName += QChar(0xFF3C); // ＼
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            folderName += QLatin1Char('_');
        else
            folderName += c;
    }
    // Only a whole name of "." or ".." is replaced, keeping its length, so ".." becomes "．．"; dots
    // elsewhere cannot leave zszl once separators are gone.
    if (folderName == QLatin1String(".") || folderName == QLatin1String(".."))
        folderName.fill(QChar(0xFF0E)); // ．
    return datastore::dataPath(documentFolderRoot) + QLatin1Char('/') + folderName;
}

bool ensureMemberDocumentFolder(const QString& folder, QString* error)
{
    const QFileInfo info(folder);
    // An existing folder returns true without touching error; mkpath also creates a missing zszl.
    if (info.isDir())
        return true;
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("不能建立文件夹 %1。").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

} // namespace memberrecords
