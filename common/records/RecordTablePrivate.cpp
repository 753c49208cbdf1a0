#include "common/records/RecordTablePrivate.h"

#include "common/records/SqlFunctions.h"
#include "common/records/TableWriter.h"
#include "common/text/Gb18030.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>

namespace records {

namespace {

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

CheckedTables& checkedTables()
{
    static CheckedTables t;
    return t;
}

std::pair<FileIdentity, FileIdentity> identities(const QString& path)
{
    return { fileIdentity(edbPath(path)), fileIdentity(edtPath(path)) };
}

// Whether a text can be stored and compared in SQL as it is (a lone surrogate cannot).
bool isWellFormed(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

} // namespace

void bindCondition(sqlite3_stmt* stmt, const CompiledCondition& condition)
{
    for (int i = 0; i < condition.binds.size(); ++i) {
        const QVariant& v = condition.binds[i];
        if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
}

bool RecordTable::Private::fail(const QString& message)
{
    error = message;
    return false;
}

bool RecordTable::Private::failSql(const QString& what)
{
    error = what + QStringLiteral("：") + sqliteError(db);
    return false;
}

// A table's connection is used by one thread, the one that opened it: SQLite needs no lock of its own for
// each call on it (a scan calls it several times per record).
constexpr int connectionFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;

bool RecordTable::Private::openFiles(const QString& tablePath, const QString& password)
{
    path = tablePath;
    const QString file = edbPath(path);
    // A writer may put a new table in place while this one opens: open what is then in place.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!QFileInfo::exists(file))
            return fail(QStringLiteral("表文件不存在：%1").arg(file));
        fileIdentity = storage::fileIdentity(file);
        // Opened for writing even when only read, so that copies can attach their new files to it; a file the
        // system keeps read-only is opened read-only by SQLite itself. (Creating is allowed for the new files a
        // copy attaches; the record file is there.) Its first bytes are read through the connection: a
        // descriptor of our own, once closed, would drop the locks that other connections of this program hold
        // on the file.
        QByteArray head;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, connectionFlags, nullptr) != SQLITE_OK
            || !readThroughHandle(db, "main", 20, &head)) {
            closeDb();
            return fail(QStringLiteral("无法读取表文件：%1").arg(file));
        }
        if (isEncryptedTableFile(head)) {
            closeDb();
            if (password.isEmpty())
                return fail(QStringLiteral("该表有密码保护：%1").arg(file));
            QByteArray plain;
            TableKey k;
            QString err;
            if (!readEncryptedTableFile(file, password, &plain, &k, &err))
                return fail(err);
            if (sqlite3_open_v2(":memory:", &db, connectionFlags, nullptr) != SQLITE_OK)
                return fail(QStringLiteral("无法打开数据库引擎"));
            auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(plain.size()));
            memcpy(buffer, plain.constData(), plain.size());
            if (sqlite3_deserialize(db, "main", buffer, plain.size(), plain.size(),
                    SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE)
                != SQLITE_OK) {
                closeDb();
                return fail(QStringLiteral("表文件已损坏：%1").arg(file));
            }
            encrypted = true;
            key = k;
            readOnly = !QFileInfo(file).isWritable();
        } else {
            if (!head.startsWith(sqliteMagic)) {
                closeDb();
                return fail(QStringLiteral("不是本程序的表文件，或表文件已损坏：%1").arg(file));
            }
            readOnly = !QFileInfo(file).isWritable() || !QFileInfo(QFileInfo(file).path()).isWritable();
            configure(db, headerSaysWal(head));
        }
        sqlfunctions::registerAll(db);
        registerJudging();
        if (!loadLayout() || !attachMemo() || !verifyColumns() || !loadRids()) {
            const QString e = error;
            closeDb();
            error = e;
            if (encrypted || storage::fileIdentity(file).sameFile(fileIdentity))
                return false;
            continue; // replaced while it opened
        }
        if (encrypted || storage::fileIdentity(file).sameFile(fileIdentity))
            break;
        closeDb();
    }
    if (!db)
        return fail(QStringLiteral("无法打开表 %1：表正被其他程序改写").arg(file));
    pos = 1;
    cleanFields.clear();
    foreignFields.clear();
    if (!encrypted) {
        CheckedTables& checked = checkedTables();
        std::lock_guard guard(checked.lock);
        const auto it = checked.clean.constFind(QDir(path).absolutePath());
        if (it != checked.clean.constEnd() && it->files == identities(path) && it->files.first.exists())
            cleanFields = it->fields;
    }
    loadCleanMarks();
    return true;
}

void RecordTable::Private::closeDb()
{
    forgetAddStatements();
    versionStatement.reset();
    if (db && inTransaction)
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
    inTransaction = false;
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
    key.clear();
    encrypted = false;
    rids.clear();
    fields.clear();
    pos = 0;
    scanWanted.clear();
    cleanFields.clear();
    foreignFields.clear();
    writeCounter.reset();
    memoWriteCounter.reset();
    invalidateCache();
}

qint64 RecordTable::Private::currentDataVersion() const
{
    // Asked before nearly every call: prepared once per connection and layout.
    if (!versionStatement || versionWithMemo != withMemo) {
        versionStatement = std::make_unique<Statement>(db,
            withMemo ? "SELECT (SELECT data_version FROM pragma_data_version) * 1000003 + "
                       "(SELECT data_version FROM m.pragma_data_version)"
                     : "SELECT data_version FROM pragma_data_version");
        versionWithMemo = withMemo;
    }
    qint64 v = 0;
    if (versionStatement->step() == SQLITE_ROW)
        v = versionStatement->columnInt64(0);
    versionStatement->reset();
    return v;
}

bool RecordTable::Private::loadLayout()
{
    Statement meta(db, "SELECT v FROM main.meta WHERE k='format'");
    if (!meta.ok() || meta.step() != SQLITE_ROW || meta.columnText(0) != QLatin1String(formatName))
        return fail(QStringLiteral("不是本程序的表文件，或表文件已损坏：%1").arg(edbPath(path)));
    FieldDefinitions loaded;
    Statement f(db, "SELECT pos, name, type, size FROM main.fields ORDER BY pos");
    if (!f.ok())
        return fail(QStringLiteral("表文件已损坏（字段表）：%1").arg(edbPath(path)));
    int expected = 1;
    int rc;
    while ((rc = f.step()) == SQLITE_ROW) {
        if (f.columnInt(0) != expected++ || !isKnownType(f.columnInt(2)))
            return fail(QStringLiteral("表文件已损坏（字段定义）：%1").arg(edbPath(path)));
        loaded << FieldDefinition { f.columnText(1), FieldType(f.columnInt(2)), f.columnInt(3) };
    }
    if (rc != SQLITE_DONE || loaded.isEmpty())
        return fail(QStringLiteral("表文件已损坏（字段定义）：%1").arg(edbPath(path)));
    if (loaded.size() != fields.size()
        || !std::equal(loaded.begin(), loaded.end(), fields.begin(),
            [](const auto& a, const auto& b) { return a.name == b.name && a.type == b.type && a.size == b.size; })) {
        forgetAddStatements();
        scanWanted.clear();
    }
    fields = loaded;
    return true;
}

bool RecordTable::Private::attachMemo()
{
    if (!hasMemoFields(fields)) {
        withMemo = false;
        return true;
    }
    if (encrypted)
        return fail(QStringLiteral("表文件已损坏：%1").arg(edbPath(path)));
    // A writer stopped between putting the two files of a new table in place left the old memo file aside.
    const auto paired
        = [this] { return memoToken(db, QStringLiteral("main"), false) == memoToken(db, QStringLiteral("m"), true); };
    if (!QFileInfo::exists(edtPath(path)) && !TableWriter::restorePairedMemoFile(path))
        return fail(QStringLiteral("备注文件不存在：%1").arg(edtPath(path)));
    if (QString e; !exec(db, QStringLiteral("ATTACH DATABASE %1 AS m").arg(quoted(edtPath(path))), &e))
        return fail(QStringLiteral("无法打开备注文件 %1：%2").arg(edtPath(path), e));
    withMemo = true;
    Statement meta(db, "SELECT v FROM m.meta WHERE k='format'");
    if (!meta.ok() || meta.step() != SQLITE_ROW
        || meta.columnText(0) != QLatin1String(formatName) + QStringLiteral("-memo"))
        return fail(QStringLiteral("备注文件已损坏：%1").arg(edtPath(path)));
    meta.finalize();
    if (!paired()) {
        exec(db, QStringLiteral("DETACH DATABASE m"), nullptr);
        withMemo = false;
        if (!TableWriter::restorePairedMemoFile(path)
            || !exec(db, QStringLiteral("ATTACH DATABASE %1 AS m").arg(quoted(edtPath(path))), &error))
            return fail(QStringLiteral("备注文件与表文件不配套：%1").arg(edtPath(path)));
        withMemo = true;
        if (!paired())
            return fail(QStringLiteral("备注文件与表文件不配套：%1").arg(edtPath(path)));
    } else if (QFileInfo::exists(previousEdtPath(path))) {
        TableWriter::restorePairedMemoFile(path); // a memo file left over from a finished write is removed
    }
    return true;
}

int RecordTable::Private::positionOf(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return i + 1;
    return 0;
}

bool RecordTable::Private::verifyColumns()
{
    // Looked up in the schema the engine has read already; nothing is parsed.
    const auto has = [&](const char* schema, const char* table, const QString& name) {
        return sqlite3_table_column_metadata(
                   db, schema, table, name.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr, nullptr)
            == SQLITE_OK;
    };
    const auto check = [&](const char* schema, const char* table, bool memo) {
        if (!has(schema, table, QStringLiteral("rid")))
            return false;
        for (int i = 0; i < fields.size(); ++i)
            if (isMemoFileType(fields[i].type) == memo && !has(schema, table, column(i + 1)))
                return false;
        return true;
    };
    if (!check("main", "records", false))
        return fail(QStringLiteral("表文件已损坏（记录表）：%1").arg(edbPath(path)));
    if (withMemo && !check("m", "memo", true))
        return fail(QStringLiteral("备注文件已损坏：%1").arg(edtPath(path)));
    return true;
}

bool RecordTable::Private::loadRids()
{
    rids.clear();
    Statement s(db, "SELECT rid FROM main.records ORDER BY rid");
    if (!s.ok())
        return failSql(QStringLiteral("读取表失败"));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        rids << s.columnInt64(0);
    if (rc != SQLITE_DONE)
        return failSql(QStringLiteral("读取表失败"));
    dataVersion = currentDataVersion();
    return true;
}

void RecordTable::Private::refreshIfChanged() const
{
    auto* self = const_cast<Private*>(this);
    if (!db || encrypted || scanStmt || judging)
        return;
    const qint64 currentRid = (pos >= 1 && pos <= rids.size()) ? rids[pos - 1] : -1;
    const int oldPos = pos;
    // A new table put in place of this one: read the new one, from the same record number.
    if (!inTransaction && !storage::fileIdentity(edbPath(path)).sameFile(fileIdentity)) {
        const QString tablePath = path;
        self->closeDb();
        if (self->openFiles(tablePath, QString()))
            self->pos = std::min(std::max(oldPos, 0), int(rids.size()) + 1);
        return;
    }
    const qint64 v = currentDataVersion();
    if (v == dataVersion)
        return;
    if (!self->loadLayout())
        return;
    self->loadRids();
    self->cleanFields.clear();
    self->foreignFields.clear();
    self->loadCleanMarks();
    invalidateCache();
    if (currentRid >= 0) {
        auto it = std::lower_bound(rids.begin(), rids.end(), currentRid);
        self->pos = (it != rids.end() && *it == currentRid) ? int(it - rids.begin()) + 1
                                                            : std::min(oldPos, int(rids.size()) + 1);
    } else {
        self->pos = std::min(oldPos, int(rids.size()) + 1);
    }
}

QString RecordTable::Private::columnRef(int position) const
{
    return (isMemoFileType(fields[position - 1].type) ? QStringLiteral("mm.") : QStringLiteral("r."))
        + column(position);
}

QString RecordTable::Private::selectColumns(const QVector<int>& positions, QVector<int>* columnOf) const
{
    QStringList cols { QStringLiteral("r.rid"), QStringLiteral("r.del") };
    columnOf->fill(-1, fields.size());
    bool memo = false;
    for (int p : positions) {
        (*columnOf)[p - 1] = int(cols.size());
        cols << columnRef(p);
        memo = memo || isMemoFileType(fields[p - 1].type);
    }
    QString from = QStringLiteral(" FROM main.records r");
    if (memo)
        from += QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid");
    return QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + from;
}

bool RecordTable::Private::loadCurrent() const
{
    if (pos < 1 || pos > rids.size())
        return false;
    const qint64 rid = rids[pos - 1];
    if (cachedValid && cachedRid == rid)
        return true;
    QVector<int> all(fields.size());
    std::iota(all.begin(), all.end(), 1);
    QVector<int> columnOf;
    Statement s(db, selectColumns(all, &columnOf) + QStringLiteral(" WHERE r.rid = ?"));
    s.bindInt64(1, rid);
    if (s.step() != SQLITE_ROW) {
        const_cast<Private*>(this)->error = QStringLiteral("读取记录失败：") + sqliteError(db);
        return false;
    }
    cached.resize(fields.size() + 1);
    for (int i = 0; i < fields.size(); ++i)
        cached[i] = columnValue(s.get(), columnOf[i], fields[i].type);
    cached[fields.size()] = Value::logical(s.columnInt(1) != 0);
    cachedRid = rid;
    cachedValid = true;
    return true;
}

Value RecordTable::Private::read(int position) const
{
    if (position < 1 || position > fields.size())
        return {};
    if ((judging ? scanArgs != nullptr : scanStmt != nullptr) && pos >= 1 && pos <= rids.size()
        && rids[pos - 1] == scanRid) {
        const int col = scanColumn[position - 1];
        if (col >= 0)
            return scanValue(col, fields[position - 1].type);
        // Read alone this once; the scan carries it from the next record on.
        scanWanted.insert(position);
        scanMissed = true;
    }
    if (!loadCurrent())
        return {};
    return cached[position - 1];
}

namespace {

// Eight bytes of a text as one number: two texts of the same length up to eight bytes are equal when
// their numbers are.
quint64 prefixOf(const char* bytes, size_t n)
{
    quint64 prefix = 0;
    if (n >= sizeof prefix) {
        memcpy(&prefix, bytes, sizeof prefix);
    } else if (n >= 4) {
        // The first four bytes and the last four cover a text of four to eight bytes.
        quint32 head = 0, tail = 0;
        memcpy(&head, bytes, sizeof head);
        memcpy(&tail, bytes + n - sizeof tail, sizeof tail);
        prefix = quint64(head) | quint64(tail) << 32;
    } else {
        for (size_t i = 0; i < n; ++i)
            prefix |= quint64(quint8(bytes[i])) << (8 * i);
    }
    return prefix;
}

} // namespace

const QString& RecordTable::Private::TextCache::text(const char* bytes, size_t n)
{
    // After a few hundred texts, a column whose texts seldom repeat is no longer looked up.
    const bool looked = lookups < 256 || hits * 4 >= lookups;
    const quint64 prefix = prefixOf(bytes, n);
    const auto matches = [&](const Entry& e) {
        return e.size == n && e.prefix == prefix && (n <= sizeof prefix || memcmp(e.bytes.data(), bytes, n) == 0);
    };
    if (looked && used > 0) {
        ++lookups;
        // The text found last first: runs of the same text are common.
        if (matches(entries[last])) {
            ++hits;
            return entries[last].text;
        }
        for (int i = 0; i < used; ++i) {
            if (i != last && matches(entries[i])) {
                ++hits;
                last = i;
                return entries[i].text;
            }
        }
    }
    const int i = used < capacity ? used++ : std::exchange(next, (next + 1) % capacity);
    Entry& e = entries[i];
    e.size = n;
    e.prefix = prefix;
    e.bytes.assign(bytes, n);
    e.text = QString::fromUtf8(bytes, qsizetype(n));
    last = i;
    return e.text;
}

Value RecordTable::Private::scanValue(int col, FieldType type) const
{
    const char* p = nullptr;
    size_t n = 0;
    if (scanArgs) {
        sqlite3_value* v = scanArgs[col];
        if (sqlite3_value_type(v) != SQLITE_TEXT || col >= int(scanTexts.size()))
            return sqlValue(v, type);
        p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        n = size_t(sqlite3_value_bytes(v));
    } else {
        if (sqlite3_column_type(scanStmt, col) != SQLITE_TEXT || col >= int(scanTexts.size()))
            return columnValue(scanStmt, col, type);
        p = reinterpret_cast<const char*>(sqlite3_column_text(scanStmt, col));
        n = size_t(sqlite3_column_bytes(scanStmt, col));
    }
    const QString& text = scanTexts[col].text(p, n);
    return type == FieldType::Memo ? Value::memo(text) : Value(text);
}

QString RecordTable::Private::checkValue(int position, const Value& v) const
{
    const FieldDefinition& f = fields[position - 1];
    if (!accepts(f.type, v))
        return QStringLiteral("字段“%1”是%2字段，不能写入%3值")
            .arg(f.name, fieldTypeName(f.type), fieldTypeName(v.type()));
    if (f.type == FieldType::Text && f.size > 0 && v.isText()) {
        const QString text = v.text();
        // A character takes four GB18030 bytes at most: a text of a quarter of the size fits unmeasured.
        const int len = text.size() * 4 <= f.size ? 0 : gb18030::byteLength(text);
        if (len > f.size)
            return QStringLiteral("字段“%1”的内容超过了它的长度（%2 字节，最多 %3 字节）")
                .arg(f.name)
                .arg(len)
                .arg(f.size);
    }
    return {};
}

RecordTable::Private::ReadLock::ReadLock(Private* d)
    : m_d(d)
{
    m_own = !d->inTransaction && !d->encrypted && sqlite3_get_autocommit(d->db);
    if (m_own)
        m_own = exec(d->db, QStringLiteral("BEGIN"), nullptr);
}

RecordTable::Private::ReadLock::~ReadLock()
{
    if (m_own)
        exec(m_d->db, QStringLiteral("COMMIT"), nullptr);
}

void RecordTable::Private::mapFiles(MappedReads& reads, bool memo) const
{
    if (encrypted)
        return;
    reads.map(db, QStringLiteral("main"), edbPath(path));
    if (memo && withMemo)
        reads.map(db, QStringLiteral("m"), edtPath(path));
}

QString RecordTable::Private::abandonedTransactionMessage()
{
    return QStringLiteral("写入记录失败：这一批写入已因前面的错误全部撤销");
}

bool RecordTable::Private::begin()
{
    if (inTransaction) {
        // A transaction SQLite gave up after a failed write takes no more writes: they would land on their own.
        if (sqlite3_get_autocommit(db))
            return fail(abandonedTransactionMessage());
        return exec(db, QStringLiteral("SAVEPOINT one_write"), &error);
    }
    if (readOnly)
        return fail(QStringLiteral("表文件是只读的：%1").arg(edbPath(path)));
    if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error)) {
        error = QStringLiteral("无法写入表（可能正被其他程序使用）：") + error;
        return false;
    }
    // Under the write lock no other program moves the counters until the commit.
    writeCounter = encrypted ? std::nullopt : changeCounter(db, QStringLiteral("main"));
    memoWriteCounter = withMemo ? changeCounter(db, QStringLiteral("m")) : std::nullopt;
    memoWritten = false;
    return true;
}

bool RecordTable::Private::commit()
{
    if (inTransaction) {
        invalidateCache();
        return exec(db, QStringLiteral("RELEASE one_write"), &error);
    }
    writeCleanMarks();
    if (!exec(db, QStringLiteral("COMMIT"), &error)) {
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
        error = QStringLiteral("写入表失败：") + error;
        return false;
    }
    if (encrypted && !flushEncrypted())
        return false;
    dataVersion = currentDataVersion();
    invalidateCache();
    // This table's own writes are checked against the layout: texts stay texts.
    if (!cleanFields.isEmpty() && !encrypted) {
        CheckedTables& checked = checkedTables();
        std::lock_guard guard(checked.lock);
        checked.clean.insert(QDir(path).absolutePath(), { identities(path), cleanFields });
    }
    return true;
}

bool RecordTable::Private::rollback(const QString& message)
{
    if (inTransaction) {
        // Only this write is undone; the caller's transaction goes on.
        exec(db, QStringLiteral("ROLLBACK TO one_write"), nullptr);
        exec(db, QStringLiteral("RELEASE one_write"), nullptr);
    } else {
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
    }
    if (!message.isEmpty())
        error = message;
    invalidateCache();
    return false;
}

bool RecordTable::Private::flushEncrypted()
{
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
    if (!image)
        return fail(QStringLiteral("写入表失败：无法取得表内容"));
    const QByteArray plain(reinterpret_cast<const char*>(image), int(size));
    sqlite3_free(image);
    QString err;
    if (!writeEncryptedTableFile(edbPath(path), plain, key, &err))
        return fail(err);
    return true;
}

bool RecordTable::Private::insertRow(
    Statement& insMain, Statement* insMemo, qint64 rid, bool deleted, const QVector<Value>& values)
{
    if (!insertRecord(insMain.get(), insMemo ? insMemo->get() : nullptr, fields, rid, deleted,
            [&values](sqlite3_stmt* st, int idx, int field) { bindValue(st, idx, values[field]); }))
        return failSql(QStringLiteral("写入记录失败"));
    return true;
}

qint64 RecordTable::Private::nextRid() const
{
    Statement m(db, "SELECT coalesce(max(rid), 0) + 1 FROM main.records");
    return m.step() == SQLITE_ROW ? m.columnInt64(0) : 1;
}

void RecordTable::Private::forgetAddStatements()
{
    adder.reset();
}

std::unique_ptr<Statement> RecordTable::Private::memoInsertStatement() const
{
    return withMemo ? std::make_unique<Statement>(db, insertSql(true)) : nullptr;
}

QString RecordTable::Private::insertSql(bool memo) const
{
    QStringList cols { QStringLiteral("rid") };
    if (!memo)
        cols << QStringLiteral("del");
    for (int i = 0; i < fields.size(); ++i)
        if (isMemoFileType(fields[i].type) == memo)
            cols << column(i + 1);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(memo ? QStringLiteral("m.memo") : QStringLiteral("main.records"), cols.join(QLatin1Char(',')),
            marks.join(QLatin1Char(',')));
}

bool RecordTable::Private::typesClean(const QSet<int>& positions)
{
    if (positions.intersects(foreignFields))
        return false;
    QSet<int> unknown = positions - cleanFields;
    if (unknown.isEmpty())
        return true;
    // SQLite keeps a text field's values as texts (the column's affinity); only bytes, written by another
    // program, can stand where a text belongs.
    QStringList mainChecks, memoChecks;
    for (int p : unknown)
        (isMemoFileType(fields[p - 1].type) ? memoChecks : mainChecks)
            << QStringLiteral("typeof(%1) = 'blob'").arg(column(p));
    bool clean = true;
    const auto check = [&](const QString& table, const QStringList& checks) {
        if (!clean || checks.isEmpty())
            return;
        Statement s(db,
            QStringLiteral("SELECT EXISTS(SELECT 1 FROM %1 WHERE %2)").arg(table, checks.join(QStringLiteral(" OR "))));
        clean = s.ok() && s.step() == SQLITE_ROW && s.columnInt(0) == 0;
    };
    check(QStringLiteral("main.records"), mainChecks);
    if (withMemo)
        check(QStringLiteral("m.memo"), memoChecks);
    if (!clean) {
        foreignFields += unknown;
        return false;
    }
    cleanFields += unknown;
    if (!encrypted) {
        CheckedTables& checked = checkedTables();
        std::lock_guard guard(checked.lock);
        checked.clean.insert(QDir(path).absolutePath(), { identities(path), cleanFields });
    }
    return true;
}

QSet<int> RecordTable::Private::textFields(bool memo) const
{
    QSet<int> out;
    for (int i = 0; i < fields.size(); ++i)
        if (isTextType(fields[i].type) && isMemoFileType(fields[i].type) == memo)
            out.insert(i + 1);
    return out;
}

void RecordTable::Private::loadCleanMarks()
{
    if (!db || encrypted)
        return;
    // The mark is read, then the file's counter, under one read lock: no writer comes in between.
    const bool own = sqlite3_get_autocommit(db) && exec(db, QStringLiteral("BEGIN"), nullptr);
    for (const bool memo : { false, true }) {
        if (memo && !withMemo)
            break;
        const QString schema = memo ? QStringLiteral("m") : QStringLiteral("main");
        Statement s(
            db, QStringLiteral("SELECT v FROM %1.meta WHERE k = '%2'").arg(schema, QLatin1String(cleanMarkKey)));
        if (s.step() != SQLITE_ROW)
            continue;
        bool ok = false;
        const quint32 mark = s.columnText(0).toUInt(&ok);
        const std::optional<quint32> counter = changeCounter(db, schema);
        if (ok && counter && *counter == mark)
            cleanFields += textFields(memo) - foreignFields;
    }
    if (own)
        exec(db, QStringLiteral("COMMIT"), nullptr);
}

bool RecordTable::Private::writeCleanMarks()
{
    if (encrypted)
        return true;
    bool ok = true;
    const auto mark = [&](const QString& schema, const std::optional<quint32>& counter, bool memo) {
        if (!counter || !cleanFields.contains(textFields(memo)))
            return;
        // The commit adds one to the counter the file had when the transaction began.
        Statement s(db,
            QStringLiteral("INSERT OR REPLACE INTO %1.meta(k, v) VALUES('%2', ?)")
                .arg(schema, QLatin1String(cleanMarkKey)));
        s.bindText(1, QString::number(quint32(*counter + 1)));
        ok = s.step() == SQLITE_DONE && ok;
    };
    mark(QStringLiteral("main"), writeCounter, false);
    if (withMemo && memoWritten)
        mark(QStringLiteral("m"), memoWriteCounter, true);
    return ok;
}

std::optional<CompiledCondition> RecordTable::Private::compile(const RecordCondition& condition)
{
    using Kind = RecordCondition::Kind;
    CompiledCondition out;
    const auto textField = [&](int position, const QString& name) -> int {
        const int p = position > 0 ? position : [&] {
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].name == name)
                    return i + 1;
            return 0;
        }();
        return p >= 1 && p <= fields.size() && isTextType(fields[p - 1].type) ? p : 0;
    };
    const auto bind = [&](const QVariant& v) {
        out.binds << v;
        return QStringLiteral("?%1").arg(out.binds.size());
    };
    QSet<int> read;
    const auto col = [&](int p) {
        out.usesMemo = out.usesMemo || isMemoFileType(fields[p - 1].type);
        read.insert(p);
        return columnRef(p);
    };
    std::function<std::optional<QString>(const RecordCondition&)> sql
        = [&](const RecordCondition& c) -> std::optional<QString> {
        switch (c.kind()) {
        case Kind::None:
            return std::nullopt;
        case Kind::Never:
            return QStringLiteral("0");
        case Kind::Always:
            return QStringLiteral("1");
        case Kind::Equals: {
            const int p = textField(c.position(), c.fieldName());
            if (!p || !isWellFormed(c.text()))
                return std::nullopt;
            // A field never written reads as the empty text.
            if (c.text().isEmpty())
                return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(col(p));
            return QStringLiteral("%1 = %2").arg(col(p), bind(c.text()));
        }
        case Kind::Contains: {
            if (c.text().isEmpty())
                return QStringLiteral("0");
            if (!isWellFormed(c.text()))
                return std::nullopt;
            QStringList any;
            const QString needle = bind(c.text());
            for (int position : c.positions()) {
                const int p = textField(position, QString());
                if (!p)
                    return std::nullopt;
                any << QStringLiteral("instr(%1, %2) > 0").arg(col(p), needle);
            }
            return QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        case Kind::DateBetween: {
            const int p = textField(c.position(), c.fieldName());
            if (!p)
                return std::nullopt;
            return QStringLiteral("md_datetime(%1) BETWEEN %2 AND %3")
                .arg(col(p), bind(QVariant(c.low())), bind(QVariant(c.high())));
        }
        case Kind::All:
        case Kind::Any: {
            QStringList parts;
            for (const RecordCondition& part : c.parts()) {
                const std::optional<QString> s = sql(part);
                if (!s)
                    return std::nullopt;
                parts << *s;
            }
            return QLatin1Char('(')
                + parts.join(c.kind() == Kind::All ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                + QLatin1Char(')');
        }
        }
        return std::nullopt;
    };
    const std::optional<QString> where = sql(condition);
    if (!where || !typesClean(read))
        return std::nullopt;
    out.sql = *where;
    return out;
}

RecordTable::Private::ScanSuspension::ScanSuspension(Private* d)
    : m_d(d)
    , m_judging(std::exchange(d->judging, nullptr))
    , m_args(std::exchange(d->scanArgs, nullptr))
    , m_stmt(std::exchange(d->scanStmt, nullptr))
    , m_rid(std::exchange(d->scanRid, -1))
    , m_missed(std::exchange(d->scanMissed, false))
    , m_column(d->scanColumn)
    , m_texts(std::move(d->scanTexts))
{
    d->scanTexts.clear();
}

RecordTable::Private::ScanSuspension::~ScanSuspension()
{
    m_d->judging = m_judging;
    m_d->scanArgs = m_args;
    m_d->scanStmt = m_stmt;
    m_d->scanRid = m_rid;
    m_d->scanMissed = m_missed;
    m_d->scanColumn = m_column;
    m_d->scanTexts = std::move(m_texts);
}

bool RecordTable::Private::scan(
    const RecordTable& table, const RecordFilter& filter, int fromPos, const std::function<bool()>& visit)
{
    ScanSuspension suspended(this);
    const std::optional<CompiledCondition> compiled = filter.isEmpty()
        ? std::optional<CompiledCondition>(CompiledCondition { QStringLiteral("1"), {}, false })
        : compile(filter.condition());
    // A search over several text fields whose routine still decides: only records where one of them
    // holds the text reach it.
    std::optional<CompiledCondition> hint;
    if (!compiled && !filter.containsText().isEmpty())
        hint = compile(RecordCondition::anyFieldContains(filter.containsPositions(), filter.containsText()));
    const CompiledCondition* where = compiled ? &*compiled : (hint ? &*hint : nullptr);

    MappedReads reads;
    mapFiles(reads, true);
    ReadLock lock(this);
    qint64 after = fromPos > 1 && fromPos <= rids.size() ? rids[fromPos - 1] - 1 : std::numeric_limits<qint64>::min();
    int index = 0;
    bool ok = true;
    bool more = true;
    while (more) {
        QVector<int> positions(scanWanted.begin(), scanWanted.end());
        std::sort(positions.begin(), positions.end());
        QString sql = selectColumns(positions, &scanColumn);
        if (where && where->usesMemo && !sql.contains(QStringLiteral(" LEFT JOIN ")))
            sql += QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid");
        sql += QStringLiteral(" WHERE r.rid > ?%1").arg(where ? where->binds.size() + 1 : 1);
        if (where)
            sql += QStringLiteral(" AND ") + where->sql;
        sql += QStringLiteral(" ORDER BY r.rid");
        Statement s(db, sql);
        if (!s.ok())
            return failSql(QStringLiteral("读取表失败"));
        if (where)
            bindCondition(s.get(), *where);
        s.bindInt64(where ? int(where->binds.size()) + 1 : 1, after);
        scanStmt = s.get();
        scanTexts.assign(size_t(sqlite3_column_count(scanStmt)), {});
        scanMissed = false;
        more = false;
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            scanRid = s.columnInt64(0);
            after = scanRid;
            // Records come in rid order, so the position only moves forward.
            while (index < rids.size() && rids[index] < scanRid)
                ++index;
            if (index >= rids.size() || rids[index] != scanRid)
                continue; // added by another program since the table was read
            pos = index + 1;
            const bool taken = compiled || filter(table);
            if (taken && !visit())
                break;
            if (scanMissed) {
                more = true; // go on with a statement that carries the fields just read
                break;
            }
        }
        scanStmt = nullptr;
        scanTexts.clear();
        scanRid = -1;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            ok = failSql(QStringLiteral("读取表失败（表文件可能已损坏）"));
    }
    return ok;
}

bool RecordTable::Private::collectMatches(const RecordTable& table, const RecordFilter& filter, QVector<qint64>* hits)
{
    if (const std::optional<bool> judged = judge(table, filter, hits, nullptr))
        return *judged;
    const int saved = pos;
    const bool ok = scan(table, filter, 1, [&] {
        *hits << rids[pos - 1];
        return true;
    });
    pos = saved;
    return ok;
}

namespace {

// md_judge(rid, field...): judges the record with the routine of the table's judgement (see Judging).
void judgeRecord(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* d = static_cast<RecordTable::Private*>(sqlite3_user_data(context));
    RecordTable::Private::Judging* j = d->judging;
    if (!j || argc < 1) {
        sqlite3_result_error(context, "md_judge is called outside a judgement", -1);
        return;
    }
    const qint64 rid = sqlite3_value_int64(argv[0]);
    if (j->live && rid <= j->learned) {
        sqlite3_result_int(context, std::binary_search(j->hits->cbegin(), j->hits->cend(), rid) ? 1 : 0);
        return;
    }
    // Records come in id order: the position moves forward.
    const QVector<qint64>& rids = d->rids;
    const int size = int(rids.size());
    if (j->index < size && rids[j->index] > rid)
        j->index = int(std::lower_bound(rids.cbegin(), rids.cend(), rid) - rids.cbegin());
    while (j->index < size && rids[j->index] < rid)
        ++j->index;
    if (j->index >= size || rids[j->index] != rid) {
        sqlite3_result_int(context, 0); // added by another program since the table was read
        return;
    }
    d->pos = j->index + 1;
    d->scanRid = rid;
    d->scanArgs = argv;
    const bool taken = (*j->filter)(*j->table);
    d->scanArgs = nullptr;
    sqlite3_result_int(context, taken ? 1 : 0);
    if (j->live)
        return; // a field read alone goes on being read alone: the caller's statement cannot start again
    j->after = rid;
    if (taken) {
        if (j->hits)
            *j->hits << rid;
        else
            ++*j->count;
    }
    if (d->scanMissed) {
        // The routine read a field the statement does not hand over: the judgement goes on with one that does.
        sqlite3_result_error(context, "md_judge needs more fields", -1);
    } else if (j->learning) {
        j->stopped = true;
        sqlite3_result_error(context, "md_judge has learnt the fields", -1);
    }
}

} // namespace

void RecordTable::Private::registerJudging()
{
    sqlite3_create_function_v2(
        db, "md_judge", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this, judgeRecord, nullptr, nullptr, nullptr);
}

bool RecordTable::Private::judgedInSql(const RecordFilter& filter)
{
    return !filter.isEmpty() && !judging && !scanStmt && !encrypted && !compile(filter.condition());
}

QString RecordTable::Private::judgeArguments(bool* memo)
{
    QVector<int> positions(scanWanted.begin(), scanWanted.end());
    std::sort(positions.begin(), positions.end());
    QStringList args { QStringLiteral("r.rid") };
    scanColumn.fill(-1, fields.size());
    for (int p : positions) {
        scanColumn[p - 1] = int(args.size());
        args << columnRef(p);
        *memo = *memo || isMemoFileType(fields[p - 1].type);
    }
    scanTexts.assign(size_t(args.size()), {});
    return args.join(QLatin1Char(','));
}

bool RecordTable::Private::runJudging(Judging& j)
{
    // A search over several text fields whose routine still decides: only records where one of them holds
    // the text reach it.
    std::optional<CompiledCondition> hint;
    if (!j.filter->containsText().isEmpty())
        hint = compile(RecordCondition::anyFieldContains(j.filter->containsPositions(), j.filter->containsText()));
    judging = &j;
    bool ok = true;
    for (bool more = true; more && ok && !j.stopped;) {
        more = false;
        bool memo = hint && hint->usesMemo;
        const QString args = judgeArguments(&memo);
        const int afterIndex = hint ? int(hint->binds.size()) + 1 : 1;
        QString sql = QStringLiteral("SELECT count(*) FROM main.records r");
        if (memo)
            sql += QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid");
        sql += QStringLiteral(" WHERE r.rid > ?%1").arg(afterIndex);
        if (hint)
            sql += QStringLiteral(" AND ") + hint->sql;
        sql += QStringLiteral(" AND md_judge(%1)").arg(args);
        Statement s(db, sql);
        if (!s.ok()) {
            ok = failSql(QStringLiteral("读取表失败"));
            break;
        }
        if (hint)
            bindCondition(s.get(), *hint);
        s.bindInt64(afterIndex, j.after);
        scanStmt = s.get();
        scanMissed = false;
        const int rc = s.step();
        if (scanMissed)
            more = true; // the record that asked for more was judged; the next statement goes on after it
        else if (rc != SQLITE_ROW && !j.stopped)
            ok = failSql(QStringLiteral("读取表失败（表文件可能已损坏）"));
        scanStmt = nullptr;
        scanRid = -1;
    }
    scanTexts.clear();
    judging = nullptr;
    return ok;
}

std::optional<bool> RecordTable::Private::judge(
    const RecordTable& table, const RecordFilter& filter, QVector<qint64>* hits, int* count)
{
    if (!judgedInSql(filter))
        return std::nullopt;
    MappedReads reads;
    mapFiles(reads, true);
    ReadLock lock(this);
    Judging j;
    j.table = &table;
    j.filter = &filter;
    j.hits = hits;
    j.count = count;
    const int saved = pos;
    const bool ok = runJudging(j);
    pos = saved;
    if (hits && !std::is_sorted(hits->begin(), hits->end()))
        std::sort(hits->begin(), hits->end());
    return ok;
}

RecordTable::Private::LiveJudgement::LiveJudgement(Private* d, const RecordTable& table, const RecordFilter& filter)
    : m_d(d)
{
    if (!d->judgedInSql(filter))
        return;
    m_judging.table = &table;
    m_judging.filter = &filter;
    m_judging.hits = &m_learnt;
    m_judging.learning = true;
    m_saved = d->pos;
    {
        ReadLock lock(d);
        if (!d->runJudging(m_judging)) {
            m_failed = true;
            d->pos = m_saved;
            return;
        }
    }
    m_judging.learning = false;
    m_judging.live = true;
    // Everything was judged while learning when the judgement did not stop early.
    m_judging.learned = m_judging.stopped ? m_judging.after : std::numeric_limits<qint64>::max();
    std::sort(m_learnt.begin(), m_learnt.end());
    // The records the search's text rules out never reach the routine, as while learning.
    if (!filter.containsText().isEmpty())
        if (const std::optional<CompiledCondition> hint
            = d->compile(RecordCondition::anyFieldContains(filter.containsPositions(), filter.containsText())))
            m_condition = *hint;
    bool memo = m_condition.usesMemo;
    const QString judged = QStringLiteral("md_judge(%1)").arg(d->judgeArguments(&memo));
    m_condition.sql = m_condition.sql.isEmpty() ? judged : m_condition.sql + QStringLiteral(" AND ") + judged;
    m_condition.usesMemo = memo;
    d->judging = &m_judging;
    m_ok = true;
}

RecordTable::Private::LiveJudgement::~LiveJudgement()
{
    if (!m_ok)
        return;
    m_d->judging = nullptr;
    m_d->scanStmt = nullptr;
    m_d->scanTexts.clear();
    m_d->scanRid = -1;
    m_d->pos = m_saved;
}

} // namespace records
