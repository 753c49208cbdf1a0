#pragma once

#include "common/records/RecordIds.h"
#include "common/records/RecordInserter.h"
#include "common/records/RecordTable.h"
#include "common/records/SqliteStatement.h"
#include "common/records/TableCrypto.h"
#include "common/records/TableStorage.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace records {

using namespace storage;

// A condition turned into SQL over the record file (alias r) and the memo file (alias mm).
struct CompiledCondition
{
    QString sql;
    QVariantList binds; // texts and numbers, bound as ?1, ?2, ...
    bool usesMemo = false;
};

// The state of an open table: its connection, layout, record ids and the current position.
class RecordTable::Private
{
public:
    sqlite3* db = nullptr;
    QString path;
    QString alias;
    QString error;
    FieldDefinitions fields;
    bool withMemo = false;
    bool readOnly = false;
    // Password tables live in memory and are written back enciphered after every change.
    bool encrypted = false;
    TableKey key;
    // The record file that was opened (device and inode): a table replaced under its readers is reopened.
    FileIdentity fileIdentity;

    RecordIds rids;
    // Set by begin(): the ids this object holds are those of the file under the write lock.
    bool idsCurrent = false;
    // The write under way left gaps in the ids that the file does not list (a purge of very many).
    bool holesMade = false;
    // The file lists the gaps of `rids` under storage::idGapsKey.
    bool gapsInFile = false;
    int pos = 0;
    qint64 dataVersion = -1;
    bool inTransaction = false;
    // What this object saw other connections do; kept when the files are reopened.
    quint64 outsideChanges = 0;
    quint64 replacements = 0;
    // The table was replaced by a new one while a record was current (found before a write, or by begin()
    // while it waited for the write lock): the record under the current number may be another one, so a write
    // of the current record is refused until the caller moves.
    bool positionLost = false;

    // The current record, read on demand.
    mutable qint64 cachedRid = -1;
    mutable QVector<Value> cached;
    mutable bool cachedValid = false;

    // While a scan runs, fields are read straight from its statement. A field the scan does not carry is
    // read alone and taken into the next statement: a routine that reads few fields fetches only those.
    sqlite3_stmt* scanStmt = nullptr;
    qint64 scanRid = -1;
    QVector<int> scanColumn; // per field: column in scanStmt, or -1 when not in the scan
    mutable QSet<int> scanWanted; // fields the routines of this table have read
    mutable bool scanMissed = false;
    // While a routine judges records from inside SQLite (judge()), the values of the current record as the
    // statement handed them to the judging function, in the columns of scanColumn.
    mutable sqlite3_value** scanArgs = nullptr;
    // Per column of the scan: the texts read last, each with the same as a QString. Texts repeat from record to
    // record (a sex, a degree, a town), and a repeated one is handed out again instead of converted anew; a
    // column whose texts seldom repeat (names) is converted each time.
    struct TextCache
    {
        static constexpr int capacity = 8;
        struct Entry
        {
            size_t size = 0;
            quint64 prefix = 0;
            std::string bytes;
            QString text;
        };
        Entry entries[capacity];
        int used = 0;
        int next = 0;
        int last = 0;
        int lookups = 0;
        int hits = 0;
        const QString& text(const char* bytes, size_t n);
    };
    mutable std::vector<TextCache> scanTexts;
    Value scanValue(int column, FieldType type) const;
    // A routine judging records from inside SQLite: md_judge(rid, field...) in a statement's WHERE calls the
    // routine of `filter` on the record, with the fields it reads handed over as the function's arguments (in
    // the columns of scanColumn). Records come in id order.
    struct Judging
    {
        const RecordTable* table = nullptr;
        const RecordFilter* filter = nullptr;
        QVector<qint64>* hits = nullptr; // the ids of the records taken, or
        int* count = nullptr; // their number
        int index = 0; // in rids: where the record last judged stands
        qint64 after = std::numeric_limits<qint64>::min(); // the id of the record last judged and kept
        // Learning: the judgement stops after the first record whose fields the statement all handed over.
        bool learning = false;
        bool stopped = false;
        // Live: md_judge answers whether the record is taken, inside the caller's statement; the records up to
        // `learned` were judged while learning and are answered from `hits`.
        bool live = false;
        qint64 learned = std::numeric_limits<qint64>::min();
    };
    Judging* judging = nullptr;
    // Keeps the state of a running scan or judgement aside while a routine of it scans this table itself, and
    // puts it back when it goes.
    class ScanSuspension
    {
    public:
        explicit ScanSuspension(Private* d);
        ~ScanSuspension();
        ScanSuspension(const ScanSuspension&) = delete;
        ScanSuspension& operator=(const ScanSuspension&) = delete;

    private:
        Private* m_d;
        Judging* m_judging;
        sqlite3_value** m_args;
        sqlite3_stmt* m_stmt;
        qint64 m_rid;
        bool m_missed;
        QVector<int> m_column;
        std::vector<TextCache> m_texts;
    };

    // The text and memo fields known to hold texts only, and those found to hold other values: from the
    // files' marks (see storage::cleanMarkKey), else checked once, when a condition first reads them in SQL.
    QSet<int> cleanFields;
    QSet<int> foreignFields;
    // The files' change counters at the start of the write transaction; whether it wrote the memo file.
    std::optional<quint32> writeCounter, memoWriteCounter;
    bool memoWritten = false;

    // The statements of addRecord, kept while the layout stays (many records are added one by one).
    std::unique_ptr<RecordInserter> adder;
    mutable std::unique_ptr<Statement> versionStatement;
    mutable bool versionWithMemo = false;

    // What setInterruptCheck() set, and how often SQLite asks it (in steps of its machine).
    std::function<bool()> keepGoing;
    static constexpr int interruptSteps = 20000;
    void installInterruptCheck();

    bool fail(const QString& message);
    bool failSql(const QString& what);
    void invalidateCache() const { cachedValid = false; }

    bool openFiles(const QString& path, const QString& password);
    void closeDb();
    qint64 currentDataVersion() const;
    bool loadLayout();
    bool attachMemo();
    bool verifyColumns();
    bool loadRids();
    // Another connection (the other program, or another table object) may have changed or replaced the table.
    void refreshIfChanged() const;
    // Whether the record file at the table's path is still the one this connection has open.
    bool fileStillInPlace() const;
    // Opens the table put in place of the one this connection had open.
    bool reopenReplaced();

    // The position of the field `name` in the layout as last read (0: none), without looking for changes.
    int positionOf(const QString& name) const;
    // The SQL column of field `position` in a statement over the record file r and memo file mm.
    QString columnRef(int position) const;
    QString selectColumns(const QVector<int>& positions, QVector<int>* columnOf) const;
    bool loadCurrent() const;
    Value read(int position) const;
    QString checkValue(int position, const Value& v) const;

    // Holds one read lock over many statements (each statement alone would lock and check the files anew).
    class ReadLock
    {
    public:
        explicit ReadLock(Private* d);
        ~ReadLock();

    private:
        Private* m_d;
        bool m_own = false;
    };

    // Inside the caller's transaction a savepoint of its own for one write; else a write transaction.
    bool begin();
    // begin() for a write of the current record: refused when the table had to be reopened meanwhile.
    bool beginOnCurrentRecord();
    // Why a write inside a transaction that SQLite gave up (a full disk, an I/O error) is refused.
    static QString abandonedTransactionMessage();
    bool commit();
    bool rollback(const QString& message = {});
    bool flushEncrypted();

    // Writes one record's values (position-indexed, size fields.size()) as a new record with `rid`.
    bool insertRow(Statement& insMain, Statement* insMemo, qint64 rid, bool deleted, const QVector<Value>& values);
    // The id the next added record gets (inside the caller's transaction).
    qint64 nextRid() const;
    void forgetAddStatements();
    std::unique_ptr<Statement> memoInsertStatement() const;
    QString insertSql(bool memo) const;

    // Whether the fields at `positions` hold texts only (and blanks).
    bool typesClean(const QSet<int>& positions);
    // The text and memo fields of the record file, or of the memo file.
    QSet<int> textFields(bool memo) const;
    // Takes the fields of each file whose mark is valid as clean.
    void loadCleanMarks();
    // Checks every text field of the record or memo file in one pass that stops at the first foreign value;
    // when they are clean, marks the file so that no later run checks it again.
    bool checkFileClean(bool memo);
    // Inside the write transaction, before its commit: marks the files it writes whose fields are clean.
    bool writeCleanMarks();
    // Marks the record file's ids as 1..n when this write keeps them so (see storage::denseIdsKey).
    bool writeIdsMark();
    // Writes the gaps of `rids` into the record file's meta table.
    bool writeIdGaps();
    // The condition as SQL, or nothing when this table cannot run it exactly in SQL (a field it names is
    // missing or of another type, a text it compares cannot be stored, a field holds foreign values).
    std::optional<CompiledCondition> compile(const RecordCondition& condition);

    // Runs `visit` for each record from position `fromPos` on that `filter` takes, in table order, with
    // the table positioned on it. The filter runs in SQL where its condition allows, else its routine
    // runs per record. Stops early when `visit` answers false.
    bool scan(const RecordTable& table, const RecordFilter& filter, int fromPos, const std::function<bool()>& visit);
    // The record ids `filter` takes, in table order; the position is kept.
    bool collectMatches(const RecordTable& table, const RecordFilter& filter, QVector<qint64>* hits);
    // Whether the routine of `filter` decides and can judge from inside SQLite: the filter does not run as SQL
    // and no judgement runs already.
    bool judgedInSql(const RecordFilter& filter);
    // Runs `j` from its `after` on, in statements that hand the routine the fields it reads (a routine that
    // reads another field gets it alone once and the fields in the next statement). False on failure, with
    // `error` saying why.
    bool runJudging(Judging& j);
    // The ids of the records (in record order) that the routine of `filter` takes, or their number, judged
    // from inside SQLite. Nothing, with nothing done, unless judgedInSql(filter); else whether it succeeded.
    std::optional<bool> judge(const RecordTable& table, const RecordFilter& filter, QVector<qint64>* hits, int* count);
    // A judgement inside the caller's own statements, while this object lives: condition() is the WHERE term
    // that takes the records the routine takes. The fields the routine reads are learnt on the first records.
    class LiveJudgement
    {
    public:
        LiveJudgement(Private* d, const RecordTable& table, const RecordFilter& filter);
        ~LiveJudgement();
        LiveJudgement(const LiveJudgement&) = delete;
        LiveJudgement& operator=(const LiveJudgement&) = delete;
        // Whether the records are judged so, and whether learning failed (`error` says why).
        bool ok() const { return m_ok; }
        bool failed() const { return m_failed; }
        const CompiledCondition& condition() const { return m_condition; }

    private:
        Private* m_d;
        Judging m_judging;
        QVector<qint64> m_learnt;
        CompiledCondition m_condition;
        int m_saved = 0;
        bool m_ok = false;
        bool m_failed = false;
    };
    // The arguments of md_judge for the fields in scanWanted, with scanColumn set to them; `memo` tells whether
    // one of them is in the memo file.
    QString judgeArguments(bool* memo);
    // Lets SQL statements of `db` call the judging function of this table.
    void registerJudging();
};

// Tables whose text fields were found to hold texts only, by the files' identity at that time: a table
// opened again unchanged is not checked again.
struct CheckedTables
{
    std::mutex lock;
    struct Entry
    {
        std::pair<FileIdentity, FileIdentity> files;
        QSet<int> fields;
    };
    QHash<QString, Entry> clean;
};
CheckedTables& checkedTables();
// The identities of a table's record file and memo file.
std::pair<FileIdentity, FileIdentity> identities(const QString& path);

// Binds the values of a compiled condition to `stmt`.
void bindCondition(sqlite3_stmt* stmt, const CompiledCondition& condition);

} // namespace records
