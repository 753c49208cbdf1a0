/*
 * Keeps one contact table per operator, plus a backup copy of it, and opens, searches, sorts and
 * copies it through RecordTable. openOrCreateBook makes sure a usable book exists. It creates a
 * missing book. When an existing book fails openBook's checks, it renames the book's files aside
 * with keptAsideName and rebuilds the book from the backup that backupBook last wrote, or from
 * nothing. findContact, sortBook and backupBook each open the book through openBook. So each
 * refuses, in the same way, an unsafe operator name, an unreadable table and a table with fewer
 * than six fields.
 */
#include "tools/logic/AddressBook.h"

#include "common/records/TableHold.h"

#include "common/ErrorText.h"
#include "foundation/logic/DataStore.h"
#include "tools/logic/OperatorFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using records::FieldType;
using records::RecordFilter;
using records::RecordTable;
using records::Value;

namespace addressbook {
namespace {

// The six text fields of bookFields. A table with fewer fields is treated as damaged here, in the
// restore from the backup, and in findContact's walk over positions 1 to 6.
constexpr int contactFields = 6;

using errortext::fail;

// Succeeds only when the name yields a path, the table opens and the table has at least
// contactFields fields. Each failure writes its own message into `error` through fail and returns
// false.
bool openBook(RecordTable& table, const QString& operatorName, QString* error)
{
    const auto path = bookPath(operatorName);
    if (!path)
        return fail(error, unsafeOperatorNameMessage(operatorName));
    if (!table.open(*path))
        return fail(error, table.errorString());
    if (table.fieldCount() < contactFields)
        return fail(error, QStringLiteral("通讯录“%1”的结构不对，表可能已损坏。").arg(operatorName));
    return true;
}

// A free name beside the book for a damaged book: 张三.损坏20261215-211300.edb.
QString keptAsideName(const QString& path)
{
    // The stamp has one-second resolution, so two books damaged in the same second would get the
    // same name; the loop below resolves that.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = path + QStringLiteral(".损坏") + stamp;
    // Only the .edb file is tested for existence. If 张三.损坏20261215-211300.edb exists, the
    // candidate becomes 张三.损坏20261215-211300-2, then -3, until a name is free. The result carries
    // no extension.
    for (int n = 2; QFileInfo::exists(candidate + QStringLiteral(".edb")); ++n)
        candidate = path + QStringLiteral(".损坏") + stamp + QLatin1Char('-') + QString::number(n);
    return candidate;
}

} // namespace

records::FieldDefinitions bookFields()
{
    return {
        { nameField, FieldType::Text, 10 },
        { QStringLiteral("单位电话"), FieldType::Text, 14 },
        { QStringLiteral("住宅电话"), FieldType::Text, 14 },
        { QStringLiteral("小灵通"), FieldType::Text, 14 },
        { QStringLiteral("手机一"), FieldType::Text, 14 },
        { QStringLiteral("手机二"), FieldType::Text, 14 },
    };
}

std::optional<QString> bookPath(const QString& operatorName)
{
    return operatorTablePath(folderName, operatorName);
}

std::optional<QString> backupPath(const QString& operatorName)
{
    return operatorTablePath(backupFolderName, operatorName);
}

OpenResult openOrCreateBook(const QString& operatorName)
{
    OpenResult result;
    const auto path = bookPath(operatorName);
    if (!path) {
        result.message = unsafeOperatorNameMessage(operatorName);
        return result;
    }
    // A missing book is simply created empty, with no message, since there is nothing to tell the
    // user.
    if (!RecordTable::tableExists(*path)) {
        QString error;
        if (!RecordTable::createTable(*path, bookFields(), &error)) {
            result.message = QStringLiteral("创建数据库失败！");
            return result;
        }
        result.ok = true;
        return result;
    }
    {
        RecordTable book;
        QString error;
        if (openBook(book, operatorName, &error)) {
            result.ok = true;
            return result;
        }
    }
    // The damaged book is kept beside under another name before anything replaces it.
    const QString aside = keptAsideName(*path);
    const QString edb = *path + QStringLiteral(".edb");
    // Nothing may replace the main file until it is out of the way, so a failed rename gives up
    // with ok false rather than writing over the damaged book.
    if (!QFile::rename(edb, aside + QStringLiteral(".edb"))) {
        result.message = QStringLiteral("通讯录已损坏，无法打开，也无法改名保存（%1）。").arg(edb);
        return result;
    }
    const QString edt = *path + QStringLiteral(".edt");
    // The .edt file follows under the same stem when it exists; the result of its rename is not
    // checked.
    if (QFileInfo::exists(edt))
        QFile::rename(edt, aside + QStringLiteral(".edt"));
    result.keptAsidePath = aside + QStringLiteral(".edb");
    const QString keptText = QStringLiteral("通讯录已损坏，无法打开，原文件已改名保存为“%1”。")
                                 .arg(QFileInfo(result.keptAsidePath).fileName());

    RecordTable copy;
    const auto copyPath = backupPath(operatorName);
    // The backup is used only when its name is safe and it exists, opens, has all six fields and
    // copies its records into the book's path. If any step fails, the code falls through to an
    // empty book.
    if (copyPath && RecordTable::tableExists(*copyPath) && copy.open(*copyPath) && copy.fieldCount() >= contactFields
        && copy.copyRecordsTo(*path)) {
        result.ok = true;
        result.message
            = keptText + QStringLiteral("\r通讯录已从上次退出时的备份恢复，此后添加或修改的联系人不在其中。");
        return result;
    }
    // Closed before createTable writes a new table at the book's path.
    copy.close();
    QString error;
    if (!RecordTable::createTable(*path, bookFields(), &error)) {
        result.message = keptText + QStringLiteral("\r创建数据库失败！");
        return result;
    }
    result.ok = true;
    result.message = keptText + QStringLiteral("\r没有可用的备份，已建立一个空的通讯录。");
    return result;
}

std::optional<int> findContact(const QString& operatorName, const QString& keyword, QString* error)
{
    RecordTable book;
    if (!openBook(book, operatorName, error))
        return std::nullopt;
    QString damage;
    // Returning true stops findRecord at the current record. That happens either on a match or on
    // a field that is neither text nor null; in the second case damage is set, so the caller can
    // tell the two apart after the walk.
    RecordFilter filter([&](const RecordTable& t) {
        for (int position = 1; position <= contactFields; ++position) {
            const Value v = t.readField(position);
            if (!v.isText() && !v.isNull()) {
                damage = QStringLiteral("通讯录“%1”的第 %2 个字段不是文本，表可能已损坏。")
                             .arg(operatorName)
                             .arg(position);
                return true;
            }
            if (v.text().contains(keyword, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
    // The engine's prefilter respects letter case: it may only help when the keyword has no letter case.
    if (keyword.toLower() == keyword && keyword.toUpper() == keyword)
        filter.setContainsHint({ 1, 2, 3, 4, 5, 6 }, keyword);
    // The search always starts from the first record, so the result is the lowest-numbered match.
    book.firstRecord();
    const bool found = book.findRecord(filter);
    if (!damage.isEmpty()) {
        fail(error, damage);
        return std::nullopt;
    }
    // 0 stands for no match because record numbers start at 1.
    return found ? book.recordNumber() : 0;
}

bool sortBook(const QString& operatorName, QString* error)
{
    // Kept from other writers from the sort's read to the copy back (see sortMemberTable).
    records::TableHold hold;
    // The hold is taken only when the name yields a path; an unsafe name then fails in openBook
    // right after.
    if (const auto path = bookPath(operatorName); path && !hold.hold(*path, error))
        return false;
    RecordTable book;
    if (!openBook(book, operatorName, error))
        return false;
    const QString sortedPath = datastore::dataPath(sortTableName);
    const bool sorted = book.sortTableByField(sortedPath, nameField);
    // The error is read before close, so the message describes the sort.
    const QString sortError = book.errorString();
    book.close();
    const auto cleanUp = [&] { RecordTable::removeTableFiles(sortedPath); };
    if (!sorted) {
        cleanUp();
        return fail(error, sortError);
    }
    RecordTable scratch;
    // Dereferencing bookPath is sound here because openBook above succeeded, and it needs that
    // path. The sorted records replace the book's records through copyRecordsTo from the scratch
    // table.
    const bool copied = scratch.open(sortedPath) && scratch.copyRecordsTo(*bookPath(operatorName));
    const QString copyError = scratch.errorString();
    scratch.close();
    // The scratch table is removed on both outcomes, after its error text is taken.
    cleanUp();
    return copied || fail(error, copyError);
}

bool backupBook(const QString& operatorName, QString* error)
{
    RecordTable book;
    if (!openBook(book, operatorName, error))
        return false;
    const QString folder = datastore::dataPath(backupFolderName);
    // The folder is created only when it is not already a directory; mkpath creates intermediate
    // folders too.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(error, QStringLiteral("不能建立文件夹 %1。").arg(backupFolderName));
    return book.copyRecordsTo(*backupPath(operatorName)) || fail(error, book.errorString());
}

} // namespace addressbook
