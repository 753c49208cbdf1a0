#pragma once

#include "common/records/RecordFilter.h"
#include "common/records/Value.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace records {

// One field of a table layout. `size` is the declared maximum length of a text in GB18030 bytes
// (0 for memo and bytes fields, which have none).
struct FieldDefinition
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
};
using FieldDefinitions = QList<FieldDefinition>;

// The key routine of sortTableByKey: a text, a number or a date-time of the current record.
using SortKey = std::function<Value(const RecordTable&)>;

// A table of the record engine: the record file `<path>.edb`, with `<path>.edt` beside it when the
// layout has memo or bytes fields. Underneath both are SQLite files; every write is one transaction
// over both, so a write that fails or is killed leaves the table as it was. Several processes may have
// one table open at once.
//
// Records keep the order in which they were added. Record numbers count from 1; a position of 0 is
// "before the first record" and recordCount() + 1 "after the last record".
class RecordTable
{
public:
    RecordTable();
    ~RecordTable();
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    // Creates an empty table, replacing any table of that path. A password encrypts the table
    // (layouts without memo or bytes fields only).
    static bool createTable(
        const QString& path, const FieldDefinitions& fields, QString* error = nullptr, const QString& password = {});
    // Removes the table's files; true when none is left.
    static bool removeTableFiles(const QString& path);
    // True when `<path>.edb` exists.
    static bool tableExists(const QString& path);

    bool open(const QString& path, const QString& password = {});
    void close();
    bool isOpen() const;
    QString path() const;
    QString alias() const;
    QString errorString() const;

    // Layout
    int fieldCount() const;
    QString fieldName(int position) const;
    bool hasField(const QString& name) const;
    int fieldPosition(const QString& name) const; // 0 when there is no such field
    FieldType fieldType(int position) const;
    int fieldSize(const QString& name) const;
    FieldDefinitions fields() const;

    // Records and moving
    int recordCount() const;
    bool firstRecord();
    bool lastRecord();
    bool skipRecords(int count = 1);
    int recordNumber() const;
    bool gotoRecord(int number);
    bool isBeforeFirstRecord() const;
    bool isAfterLastRecord() const;

    // The identity of the current record (-1 when there is none). It stays with its record whatever other
    // connections add, delete or purge, until the table is replaced by a new one (see replacementCount()).
    qint64 recordId() const;
    // Makes the record with identity `id` current; false, with the position kept, when there is none.
    bool gotoRecordId(qint64 id);
    // How often this object found the table changed by another connection or program (records written, the
    // table replaced); it looks for such a change first. Its own writes do not count.
    quint64 outsideChangeCount() const;
    // How often this object found the table replaced by a new one (a sorted copy, say): identities taken
    // before then may name other records.
    quint64 replacementCount() const;

    // Fields of the current record. A read with no current record answers a null value.
    Value readField(int position) const;
    Value readField(const QString& name) const;
    bool writeField(int position, const Value& value);
    bool writeField(const QString& name, const Value& value);

    // Appends a record (blank when `values` is empty) and makes it current.
    bool addRecord(const QList<Value>& values = {});
    // Overwrites the current record; fields beyond `values` keep their values.
    bool updateRecord(const QList<Value>& values);

    // From the current record forward to the first match: true when found, else after the last record.
    bool findRecord(const RecordFilter& filter);
    int countRecordsWhere(const RecordFilter& filter);
    bool setFieldWhere(const RecordFilter& filter, const QString& fieldName, const Value& value);

    // What rewriteTexts does to one stored text: the new text (the text itself where it stays).
    using TextRewrite = std::function<QString(const QString& text)>;
    struct RewriteCounts
    {
        qint64 changed = 0; // texts written anew
        qint64 tooLong = 0; // texts kept: their new form is longer than their field holds
    };
    // Rewrites the texts of every text and memo field of every record inside SQLite, one UPDATE per file
    // in one transaction: each stored text goes through `rewrite`, and a new text longer than its field's
    // size leaves the old one in place. `progress` hears how many texts were visited of how many.
    bool rewriteTexts(const TextRewrite& rewrite, RewriteCounts* counts = nullptr,
        const std::function<void(qint64 done, qint64 total)>& progress = {});

    // Writes the records (all, or those `filter` matches) into a new table at `targetPath`, replacing it;
    // with `fieldNames`, only those fields in that order.
    bool copyRecordsTo(const QString& targetPath, const RecordFilter& filter = {}, const QStringList& fieldNames = {});
    // One new table of copyRecordsToTables: its path and its fields in that order (all with an empty list).
    struct CopyTarget
    {
        QString path;
        QStringList fieldNames;
    };
    // Writes the records `filter` takes into several new tables in one pass: the records are chosen once and
    // written into every target in one transaction, then each target replaces its table whole, in the order
    // given. When the records cannot be written, no table is replaced.
    bool copyRecordsToTables(const QList<CopyTarget>& targets, const RecordFilter& filter = {});
    // Writes a copy sorted by `key`. `descending` false sorts ascending (texts by their Unicode code
    // points, numbers and date-times by value, null keys first); equal keys keep their table order.
    bool sortTableByKey(const QString& targetPath, const SortKey& key, bool descending = false);
    // Writes a copy sorted by the value of `fieldName`, ascending.
    bool sortTableByField(const QString& targetPath, const QString& fieldName);
    // Appends every record of `other`, matching fields by name (fields this table lacks are dropped).
    bool appendRecordsFrom(RecordTable& other);
    // What appendRecordsFrom(other, keyField, counts) left out.
    struct AppendCounts
    {
        int appended = 0;
        int blankKeys = 0; // the key empty or white space only
        int storedKeys = 0; // the key stored in this table already, or held by an earlier record of `other`
    };
    // Appends the records of `other` as appendRecordsFrom(other) does, but only those whose text field
    // `keyField` holds a key that is not blank and not stored in this table yet, and of several records with
    // one key only the first. The keys are looked up in an index inside SQLite.
    bool appendRecordsFrom(RecordTable& other, const QString& keyField, AppendCounts* counts);
    // Hands `visit` every record's field texts in table order, as UTF-8 straight from SQLite (`texts` holds
    // fieldCount() of them): the texts valueText(readField(p)) gives, without a Value per field. Stops when
    // `visit` answers false.
    using TextRowVisitor = std::function<bool(const QByteArrayView* texts)>;
    bool readTextRows(const TextRowVisitor& visit);
    // The texts the text field at `position` holds (a blank field as the empty text), read in one statement.
    QSet<QString> fieldTexts(int position) const;

    // Marks the current record, or every match, as deleted; purgeDeletedRecords() removes them.
    bool deleteRecords();
    bool deleteRecords(const RecordFilter& filter);
    bool isRecordDeleted() const;
    bool purgeDeletedRecords();
    bool removeAllRecords();

    // While set, the long work SQLite does for this table (a scan, a sort, a copy) asks `keepGoing` every few
    // thousand steps; false stops it, and the operation fails as interrupted (a copy or sort then replaces
    // nothing). An empty function takes the check away.
    void setInterruptCheck(std::function<bool()> keepGoing);

    // Groups the writes that follow into one transaction: all of them land at commitTransaction(), none
    // after rollbackTransaction() or when the table is closed first. Much faster for many records.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();

    class Private;

private:
    std::unique_ptr<Private> d;
};

// Test hook: called with the number of records written so far during bulk writes (copy, sort, append).
void setBulkWriteProgressHook(std::function<void(qint64)> hook);

// The steps of writing a new table (copy, sort, create) into fresh files and putting them into place.
enum class BulkWriteStage {
    RecordsWritten, // the records are in the new files, not yet committed
    FilesComplete, // the new files are complete beside the old table
    MemoFileInPlace, // the new memo file is in place, the old one kept aside; the old record file still rules
    TableInPlace, // the new record file is in place: the new table rules
};
// Test hook: called at each stage of a bulk write into fresh files.
void setBulkWriteStageHook(std::function<void(BulkWriteStage)> hook);

} // namespace records
