#include "common/records/RecordTable.h"

#include "common/records/SqliteStatement.h"
#include "common/records/TableCrypto.h"
#include "common/text/Gb18030.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

namespace records {

namespace {

const char formatName[] = "matchdesk-table";
const int formatVersion = 1;
const char sqliteMagic[] = "SQLite format 3";

std::function<void(qint64)>& progressHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}

void reportProgress(qint64 n)
{
    if (progressHook() && n % 1000 == 0)
        progressHook()(n);
}

QString edbPath(const QString& path)
{
    return path + QStringLiteral(".edb");
}

QString edtPath(const QString& path)
{
    return path + QStringLiteral(".edt");
}

QString column(int position)
{
    return QStringLiteral("f%1").arg(position);
}

QString sqlType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Logical:
        return QStringLiteral("INTEGER");
    case FieldType::Number:
    case FieldType::DateTime:
        return QStringLiteral("REAL");
    case FieldType::Bytes:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}

bool isKnownType(int code)
{
    switch (FieldType(code)) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Integer:
    case FieldType::Number:
    case FieldType::Logical:
    case FieldType::DateTime:
    case FieldType::Bytes:
        return true;
    default:
        return false;
    }
}

bool hasMemoFields(const FieldDefinitions& fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const FieldDefinition& f) { return isMemoFileType(f.type); });
}

// The value a blank field reads as.
Value blankValue(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return Value(QString());
    case FieldType::Memo:
        return Value::memo(QString());
    case FieldType::Integer:
        return Value::integer(0);
    case FieldType::Number:
        return Value::number(0);
    case FieldType::Logical:
        return Value::logical(false);
    case FieldType::DateTime:
        return Value::dateTime(0);
    case FieldType::Bytes:
        return Value(QByteArray());
    case FieldType::Null:
        break;
    }
    return {};
}

// A stored column value as a Value. The type follows what is stored, so a foreign or damaged table
// shows as a value of another type than the field's.
Value columnValue(sqlite3_stmt* stmt, int index, FieldType declared)
{
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
        return blankValue(declared);
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_column_int64(stmt, index);
        if (declared == FieldType::Logical)
            return Value::logical(n != 0);
        if (declared == FieldType::Number)
            return Value::number(double(n));
        if (declared == FieldType::DateTime)
            return Value::dateTime(double(n));
        return Value::integer(n);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, index);
        if (declared == FieldType::DateTime)
            return Value::dateTime(d);
        return Value::number(d);
    }
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char16_t*>(sqlite3_column_text16(stmt, index));
        const int n = sqlite3_column_bytes16(stmt, index) / 2;
        const QString s = QString::fromUtf16(p, n);
        return declared == FieldType::Memo ? Value::memo(s) : Value(s);
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        return Value(QByteArray(p, sqlite3_column_bytes(stmt, index)));
    }
    }
    return {};
}

bool bindValue(sqlite3_stmt* stmt, int index, const Value& v)
{
    switch (v.type()) {
    case FieldType::Null:
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    case FieldType::Text:
    case FieldType::Memo: {
        const QString s = v.text();
        return sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case FieldType::Integer:
        return sqlite3_bind_int64(stmt, index, v.integer()) == SQLITE_OK;
    case FieldType::Logical:
        return sqlite3_bind_int(stmt, index, v.logical() ? 1 : 0) == SQLITE_OK;
    case FieldType::Number:
    case FieldType::DateTime:
        return sqlite3_bind_double(stmt, index, v.number()) == SQLITE_OK;
    case FieldType::Bytes: {
        const QByteArray b = v.bytes();
        return sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
    return false;
}

// Inserts one record as `rid` into the record file (`main`) and, for a layout with memo fields, the memo
// file (`memo`); `bind(statement, index, field)` binds the value of field `field` (0-based).
template <typename Bind>
bool insertRecord(
    sqlite3_stmt* main, sqlite3_stmt* memo, const FieldDefinitions& fields, qint64 rid, bool deleted, const Bind& bind)
{
    sqlite3_reset(main);
    sqlite3_clear_bindings(main);
    int idx = 1;
    sqlite3_bind_int64(main, idx++, rid);
    sqlite3_bind_int(main, idx++, deleted ? 1 : 0);
    for (int i = 0; i < fields.size(); ++i)
        if (!isMemoFileType(fields[i].type))
            bind(main, idx++, i);
    if (sqlite3_step(main) != SQLITE_DONE)
        return false;
    if (memo) {
        sqlite3_reset(memo);
        sqlite3_clear_bindings(memo);
        idx = 1;
        sqlite3_bind_int64(memo, idx++, rid);
        for (int i = 0; i < fields.size(); ++i)
            if (isMemoFileType(fields[i].type))
                bind(memo, idx++, i);
        if (sqlite3_step(memo) != SQLITE_DONE)
            return false;
    }
    return true;
}

// Whether a value may be stored in a field of `type`.
bool accepts(FieldType type, const Value& v)
{
    if (v.isNull())
        return true;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return v.isText();
    case FieldType::Integer:
    case FieldType::Number:
    case FieldType::DateTime:
        return v.isNumeric();
    case FieldType::Logical:
        return v.type() == FieldType::Logical;
    case FieldType::Bytes:
        return v.isBytes();
    case FieldType::Null:
        break;
    }
    return false;
}

QString sqliteError(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("无法打开数据库引擎");
}

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

QString quoted(const QString& path)
{
    QString q = path;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

void configure(sqlite3* db)
{
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
}

// Creates the schema of a layout on a connection whose main database is the record file and, for a
// layout with memo fields, whose attached database "m" is the memo file. Runs inside the caller's
// transaction; drops what an earlier layout left there.
bool writeSchema(sqlite3* db, const FieldDefinitions& fields, bool withMemo, QString* error)
{
    QString sql = QStringLiteral("DROP TABLE IF EXISTS main.records; DROP TABLE IF EXISTS main.fields;"
                                 "DROP TABLE IF EXISTS main.meta;");
    if (withMemo)
        sql += QStringLiteral("DROP TABLE IF EXISTS m.memo; DROP TABLE IF EXISTS m.meta;");
    sql += QStringLiteral("CREATE TABLE main.meta(k TEXT PRIMARY KEY, v TEXT);"
                          "CREATE TABLE main.fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER "
                          "NOT NULL, size INTEGER NOT NULL);");
    sql += QStringLiteral("INSERT INTO main.meta VALUES('format','%1'),('version','%2');")
               .arg(QLatin1String(formatName))
               .arg(formatVersion);
    QString records
        = QStringLiteral("CREATE TABLE main.records(rid INTEGER PRIMARY KEY, del INTEGER NOT NULL DEFAULT 0");
    QString memo = QStringLiteral("CREATE TABLE m.memo(rid INTEGER PRIMARY KEY");
    for (int i = 0; i < fields.size(); ++i) {
        const QString col = QStringLiteral(", %1 %2").arg(column(i + 1), sqlType(fields[i].type));
        if (isMemoFileType(fields[i].type))
            memo += col;
        else
            records += col;
    }
    sql += records + QStringLiteral(");");
    if (withMemo) {
        sql += memo + QStringLiteral(");");
        sql += QStringLiteral("CREATE TABLE m.meta(k TEXT PRIMARY KEY, v TEXT);"
                              "INSERT INTO m.meta VALUES('format','%1-memo');")
                   .arg(QLatin1String(formatName));
    }
    if (!exec(db, sql, error))
        return false;
    Statement ins(db, "INSERT INTO main.fields(pos, name, type, size) VALUES(?,?,?,?)");
    for (int i = 0; i < fields.size(); ++i) {
        ins.reset();
        ins.bindInt(1, i + 1);
        ins.bindText(2, fields[i].name);
        ins.bindInt(3, int(fields[i].type));
        ins.bindInt(4, fields[i].size);
        if (ins.step() != SQLITE_DONE) {
            if (error)
                *error = sqliteError(db);
            return false;
        }
    }
    return true;
}

QString validateLayout(const FieldDefinitions& fields)
{
    if (fields.isEmpty())
        return QStringLiteral("表至少要有一个字段");
    QStringList seen;
    for (const auto& f : fields) {
        if (f.name.trimmed().isEmpty())
            return QStringLiteral("字段名不能为空");
        if (seen.contains(f.name))
            return QStringLiteral("字段名重复：%1").arg(f.name);
        if (!isKnownType(int(f.type)))
            return QStringLiteral("字段“%1”的类型无效").arg(f.name);
        if (f.size < 0)
            return QStringLiteral("字段“%1”的长度无效").arg(f.name);
        seen << f.name;
    }
    return {};
}

} // namespace

RecordFilter RecordFilter::fieldEquals(int position, const QString& text)
{
    RecordFilter f([position, text](const RecordTable& t) {
        const Value v = t.readField(position);
        return v.isText() && v.text() == text;
    });
    f.m_equalsPosition = position;
    f.m_equalsText = text;
    return f;
}

void setBulkWriteProgressHook(std::function<void(qint64)> hook)
{
    progressHook() = std::move(hook);
}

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

    QVector<qint64> rids;
    int pos = 0;
    qint64 dataVersion = -1;

    // The current record, read on demand.
    mutable qint64 cachedRid = -1;
    mutable QVector<Value> cached;
    mutable bool cachedValid = false;
    // While a scan runs, fields are read straight from its statement.
    sqlite3_stmt* scanStmt = nullptr;
    qint64 scanRid = -1;
    QVector<int> scanColumn; // per field: column in scanStmt, or -1 when not in the scan

    bool fail(const QString& message)
    {
        error = message;
        return false;
    }
    bool failSql(const QString& what)
    {
        error = what + QStringLiteral("：") + sqliteError(db);
        return false;
    }

    void invalidateCache() const { cachedValid = false; }
    void closeDb()
    {
        forgetAddStatements();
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
        invalidateCache();
    }

    qint64 currentDataVersion() const
    {
        qint64 v = 0;
        Statement s(db,
            withMemo ? "SELECT (SELECT data_version FROM pragma_data_version) * 1000003 + "
                       "(SELECT data_version FROM m.pragma_data_version)"
                     : "SELECT data_version FROM pragma_data_version");
        if (s.step() == SQLITE_ROW)
            v = s.columnInt64(0);
        return v;
    }

    bool loadLayout()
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
                [](const auto& a, const auto& b) { return a.name == b.name && a.type == b.type && a.size == b.size; }))
            forgetAddStatements();
        fields = loaded;
        return true;
    }

    bool attachMemo()
    {
        if (!hasMemoFields(fields)) {
            withMemo = false;
            return true;
        }
        if (encrypted)
            return fail(QStringLiteral("表文件已损坏：%1").arg(edbPath(path)));
        if (!QFileInfo::exists(edtPath(path)))
            return fail(QStringLiteral("备注文件不存在：%1").arg(edtPath(path)));
        if (!exec(db, QStringLiteral("ATTACH DATABASE %1 AS m").arg(quoted(edtPath(path))), &error))
            return false;
        withMemo = true;
        Statement meta(db, "SELECT v FROM m.meta WHERE k='format'");
        if (!meta.ok() || meta.step() != SQLITE_ROW
            || meta.columnText(0) != QLatin1String(formatName) + QStringLiteral("-memo"))
            return fail(QStringLiteral("备注文件已损坏：%1").arg(edtPath(path)));
        return true;
    }

    // Checks that the stored columns are those of the layout.
    bool verifyColumns()
    {
        QStringList mainCols, memoCols;
        for (int i = 0; i < fields.size(); ++i)
            (isMemoFileType(fields[i].type) ? memoCols : mainCols) << column(i + 1);
        auto check = [&](const char* sql, const QStringList& want) {
            Statement s(db, sql);
            QStringList have;
            while (s.step() == SQLITE_ROW)
                have << s.columnText(0);
            for (const auto& c : want)
                if (!have.contains(c))
                    return false;
            return have.contains(QStringLiteral("rid"));
        };
        if (!check("SELECT name FROM pragma_table_info('records')", mainCols))
            return fail(QStringLiteral("表文件已损坏（记录表）：%1").arg(edbPath(path)));
        if (withMemo && !check("SELECT name FROM m.pragma_table_info('memo')", memoCols))
            return fail(QStringLiteral("备注文件已损坏：%1").arg(edtPath(path)));
        return true;
    }

    bool loadRids()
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

    // Another connection (the other program, or another table object) may have changed the table.
    void refreshIfChanged() const
    {
        auto* self = const_cast<Private*>(this);
        if (!db || encrypted || scanStmt)
            return;
        const qint64 v = currentDataVersion();
        if (v == dataVersion)
            return;
        const qint64 currentRid = (pos >= 1 && pos <= rids.size()) ? rids[pos - 1] : -1;
        const int oldPos = pos;
        if (!self->loadLayout())
            return;
        self->loadRids();
        invalidateCache();
        if (currentRid >= 0) {
            auto it = std::lower_bound(rids.begin(), rids.end(), currentRid);
            self->pos = (it != rids.end() && *it == currentRid) ? int(it - rids.begin()) + 1
                                                                : std::min(oldPos, int(rids.size()) + 1);
        } else {
            self->pos = std::min(oldPos, int(rids.size()) + 1);
        }
    }

    QString selectColumns(bool includeBytes, QVector<int>* columnOf) const
    {
        QStringList cols { QStringLiteral("r.rid"), QStringLiteral("r.del") };
        columnOf->fill(-1, fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].type == FieldType::Bytes && !includeBytes)
                continue;
            (*columnOf)[i] = int(cols.size());
            cols << (isMemoFileType(fields[i].type) ? QStringLiteral("mm.") : QStringLiteral("r.")) + column(i + 1);
        }
        QString from = QStringLiteral(" FROM main.records r");
        if (withMemo)
            from += QStringLiteral(" LEFT JOIN m.memo mm ON mm.rid = r.rid");
        return QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + from;
    }

    bool loadCurrent() const
    {
        if (pos < 1 || pos > rids.size())
            return false;
        const qint64 rid = rids[pos - 1];
        if (cachedValid && cachedRid == rid)
            return true;
        QVector<int> columnOf;
        Statement s(db, selectColumns(true, &columnOf) + QStringLiteral(" WHERE r.rid = ?"));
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

    Value read(int position) const
    {
        if (position < 1 || position > fields.size())
            return {};
        if (scanStmt && pos >= 1 && pos <= rids.size() && rids[pos - 1] == scanRid) {
            const int col = scanColumn[position - 1];
            if (col >= 0)
                return columnValue(scanStmt, col, fields[position - 1].type);
        }
        if (!loadCurrent())
            return {};
        return cached[position - 1];
    }

    QString checkValue(int position, const Value& v) const
    {
        const FieldDefinition& f = fields[position - 1];
        if (!accepts(f.type, v))
            return QStringLiteral("字段“%1”是%2字段，不能写入%3值")
                .arg(f.name, fieldTypeName(f.type), fieldTypeName(v.type()));
        if (f.type == FieldType::Text && f.size > 0 && v.isText()) {
            const int len = gb18030::byteLength(v.text());
            if (len > f.size)
                return QStringLiteral("字段“%1”的内容超过了它的长度（%2 字节，最多 %3 字节）")
                    .arg(f.name)
                    .arg(len)
                    .arg(f.size);
        }
        return {};
    }

    bool inTransaction = false;

    // Holds one read lock over many statements (each statement alone would lock and check the files anew).
    class ReadLock
    {
    public:
        explicit ReadLock(Private* d)
            : m_d(d)
        {
            m_own = !d->inTransaction && !d->encrypted && sqlite3_get_autocommit(d->db);
            if (m_own)
                m_own = exec(d->db, QStringLiteral("BEGIN"), nullptr);
        }
        ~ReadLock()
        {
            if (m_own)
                exec(m_d->db, QStringLiteral("COMMIT"), nullptr);
        }

    private:
        Private* m_d;
        bool m_own = false;
    };

    bool begin()
    {
        if (inTransaction)
            return exec(db, QStringLiteral("SAVEPOINT one_write"), &error);
        if (readOnly)
            return fail(QStringLiteral("表文件是只读的：%1").arg(edbPath(path)));
        if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error)) {
            error = QStringLiteral("无法写入表（可能正被其他程序使用）：") + error;
            return false;
        }
        return true;
    }
    bool commit()
    {
        if (inTransaction) {
            invalidateCache();
            return exec(db, QStringLiteral("RELEASE one_write"), &error);
        }
        if (!exec(db, QStringLiteral("COMMIT"), &error)) {
            exec(db, QStringLiteral("ROLLBACK"), nullptr);
            error = QStringLiteral("写入表失败：") + error;
            return false;
        }
        if (encrypted && !flushEncrypted())
            return false;
        dataVersion = currentDataVersion();
        invalidateCache();
        return true;
    }
    bool rollback(const QString& message = {})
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

    bool flushEncrypted()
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

    // Writes one record's values (position-indexed, size fields.size()) as a new record with `rid`.
    bool insertRow(Statement& insMain, Statement* insMemo, qint64 rid, bool deleted, const QVector<Value>& values)
    {
        if (!insertRecord(insMain.get(), insMemo ? insMemo->get() : nullptr, fields, rid, deleted,
                [&values](sqlite3_stmt* st, int idx, int field) { bindValue(st, idx, values[field]); }))
            return failSql(QStringLiteral("写入记录失败"));
        return true;
    }

    // The id the next added record gets (inside the caller's transaction).
    qint64 nextRid() const
    {
        Statement m(db, "SELECT coalesce(max(rid), 0) + 1 FROM main.records");
        return m.step() == SQLITE_ROW ? m.columnInt64(0) : 1;
    }

    // The statements of addRecord, kept while the layout stays (many records are added one by one).
    std::unique_ptr<Statement> addMain, addMemo;
    void forgetAddStatements()
    {
        addMain.reset();
        addMemo.reset();
    }

    std::unique_ptr<Statement> memoInsertStatement() const
    {
        return withMemo ? std::make_unique<Statement>(db, insertSql(true)) : nullptr;
    }

    QString insertSql(bool memo) const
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

    // Runs `visit` for each record in table order with the table positioned on it (fields read from the
    // scan statement). A filter made by fieldEquals() runs in SQL. Stops early when `visit` answers false.
    // The position afterwards is that of the last record visited.
    bool scan(const RecordFilter& filter, int fromPos, const std::function<bool()>& visit)
    {
        QString sql = selectColumns(false, &scanColumn);
        QStringList where;
        if (fromPos > 1 && fromPos <= rids.size())
            where << QStringLiteral("r.rid >= %1").arg(rids[fromPos - 1]);
        const int eq = filter.equalsPosition();
        const bool pushed = eq >= 1 && eq <= fields.size() && fields[eq - 1].type == FieldType::Text;
        if (pushed)
            where << QStringLiteral("r.%1 = ?").arg(column(eq));
        // A search over several text fields: only records where one of them holds the text reach the test.
        QStringList contains;
        if (!filter.containsText().isEmpty()) {
            for (int p : filter.containsPositions()) {
                if (p < 1 || p > fields.size()
                    || (fields[p - 1].type != FieldType::Text && fields[p - 1].type != FieldType::Memo)) {
                    contains.clear();
                    break;
                }
                contains << QStringLiteral("instr(%1.%2, ?%3) > 0")
                                .arg(isMemoFileType(fields[p - 1].type) ? QStringLiteral("mm") : QStringLiteral("r"),
                                    column(p))
                                .arg(pushed ? 2 : 1);
            }
            // A field that holds no text at all (another type) must still reach the test, which reports it.
            for (int p : filter.containsPositions())
                if (!contains.isEmpty())
                    contains << QStringLiteral("typeof(%1.%2) NOT IN ('text', 'null')")
                                    .arg(
                                        isMemoFileType(fields[p - 1].type) ? QStringLiteral("mm") : QStringLiteral("r"),
                                        column(p));
            if (!contains.isEmpty())
                where << QLatin1Char('(') + contains.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" ORDER BY r.rid");
        ReadLock lock(this);
        Statement s(db, sql);
        if (!s.ok())
            return failSql(QStringLiteral("读取表失败"));
        if (pushed)
            s.bindText(1, filter.equalsText());
        if (!contains.isEmpty())
            s.bindText(pushed ? 2 : 1, filter.containsText());
        scanStmt = s.get();
        int index = 0;
        int rc;
        bool ok = true;
        while ((rc = s.step()) == SQLITE_ROW) {
            scanRid = s.columnInt64(0);
            // Records come in rid order, so the position only moves forward.
            while (index < rids.size() && rids[index] < scanRid)
                ++index;
            if (index >= rids.size() || rids[index] != scanRid)
                continue; // added by another program since the table was read
            pos = index + 1;
            if (!visit())
                break;
        }
        scanStmt = nullptr;
        scanRid = -1;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            ok = failSql(QStringLiteral("读取表失败（表文件可能已损坏）"));
        }
        return ok;
    }
};

// Whether the record a scan stands on passes `filter` (a condition run in SQL has passed already).
static bool matches(const RecordFilter& filter, const RecordTable& table)
{
    if (filter.isEmpty())
        return true;
    if (filter.equalsPosition() >= 1 && filter.equalsPosition() <= table.fieldCount()
        && table.fieldType(filter.equalsPosition()) == FieldType::Text)
        return true; // already applied in SQL
    return filter(table);
}

// The record ids of the records `filter` matches, in table order; the position is kept.
static bool collectMatches(
    const RecordTable& table, RecordTable::Private* d, const RecordFilter& filter, QVector<qint64>* hits)
{
    const int saved = d->pos;
    const bool ok = d->scan(filter, 1, [&] {
        if (matches(filter, table))
            *hits << d->rids[d->pos - 1];
        return true;
    });
    d->pos = saved;
    return ok;
}

RecordTable::RecordTable()
    : d(std::make_unique<Private>())
{
}

RecordTable::~RecordTable()
{
    close();
}

bool RecordTable::tableExists(const QString& path)
{
    return QFileInfo::exists(edbPath(path));
}

bool RecordTable::removeTableFiles(const QString& path)
{
    for (const QString& f : { edbPath(path), edtPath(path) }) {
        if (QFileInfo::exists(f) && !QFile::remove(f))
            return false;
        QFile::remove(f + QStringLiteral("-journal"));
    }
    return true;
}

bool RecordTable::createTable(
    const QString& path, const FieldDefinitions& fields, QString* error, const QString& password)
{
    auto setError = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    const QString problem = validateLayout(fields);
    if (!problem.isEmpty())
        return setError(problem);
    const QFileInfo info(edbPath(path));
    if (!info.dir().exists())
        return setError(QStringLiteral("文件夹不存在：%1").arg(info.dir().path()));
    const bool withMemo = hasMemoFields(fields);
    if (!password.isEmpty()) {
        if (withMemo)
            return setError(QStringLiteral("有密码的表不能有备注或字节集字段"));
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        QString err;
        bool ok = writeSchema(db, fields, false, &err);
        sqlite3_int64 size = 0;
        unsigned char* image = ok ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
        sqlite3_close(db);
        if (!image)
            return setError(err.isEmpty() ? QStringLiteral("创建表失败") : err);
        const QByteArray plain(reinterpret_cast<const char*>(image), int(size));
        sqlite3_free(image);
        TableKey key = TableKey::derive(password, TableKey::newSalt());
        if (!writeEncryptedTableFile(edbPath(path), plain, key, &err))
            return setError(err);
        QFile::remove(edtPath(path));
        return true;
    }
    // Build the new files beside the old ones and move them into place, so a failure keeps the old table.
    const QString tmp = path + QStringLiteral(".creating");
    removeTableFiles(tmp);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(edbPath(tmp).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const QString e = sqliteError(db);
        sqlite3_close(db);
        removeTableFiles(tmp);
        return setError(QStringLiteral("创建表失败：%1").arg(e));
    }
    configure(db);
    QString err;
    bool ok = true;
    if (withMemo)
        ok = exec(db, QStringLiteral("ATTACH DATABASE %1 AS m").arg(quoted(edtPath(tmp))), &err);
    ok = ok && exec(db, QStringLiteral("BEGIN"), &err) && writeSchema(db, fields, withMemo, &err)
        && exec(db, QStringLiteral("COMMIT"), &err);
    sqlite3_close(db);
    if (!ok) {
        removeTableFiles(tmp);
        return setError(QStringLiteral("创建表失败：%1").arg(err));
    }
    // The memo file goes first: a record file is only ever in place with its memo file beside it.
    QFile::remove(edtPath(path));
    if (withMemo && !QFile::rename(edtPath(tmp), edtPath(path))) {
        removeTableFiles(tmp);
        return setError(QStringLiteral("创建表失败：无法写入 %1").arg(edtPath(path)));
    }
    QFile::remove(edbPath(path));
    QFile::remove(edbPath(path) + QStringLiteral("-journal"));
    if (!QFile::rename(edbPath(tmp), edbPath(path))) {
        removeTableFiles(tmp);
        return setError(QStringLiteral("创建表失败：无法写入 %1").arg(edbPath(path)));
    }
    return true;
}

bool RecordTable::open(const QString& path, const QString& password)
{
    close();
    d->path = QDir::cleanPath(path);
    d->alias = QFileInfo(d->path).fileName();
    d->error.clear();
    const QString file = edbPath(d->path);
    QFile f(file);
    if (!f.exists())
        return d->fail(QStringLiteral("表文件不存在：%1").arg(file));
    if (!f.open(QIODevice::ReadOnly))
        return d->fail(QStringLiteral("无法读取表文件：%1").arg(file));
    const QByteArray head = f.read(16);
    f.close();
    if (isEncryptedTableFile(head)) {
        if (password.isEmpty())
            return d->fail(QStringLiteral("该表有密码保护：%1").arg(file));
        QByteArray plain;
        TableKey key;
        QString err;
        if (!readEncryptedTableFile(file, password, &plain, &key, &err))
            return d->fail(err);
        if (sqlite3_open(":memory:", &d->db) != SQLITE_OK)
            return d->fail(QStringLiteral("无法打开数据库引擎"));
        auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(plain.size()));
        memcpy(buffer, plain.constData(), plain.size());
        if (sqlite3_deserialize(d->db, "main", buffer, plain.size(), plain.size(),
                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE)
            != SQLITE_OK) {
            d->closeDb();
            return d->fail(QStringLiteral("表文件已损坏：%1").arg(file));
        }
        d->encrypted = true;
        d->key = key;
        d->readOnly = !QFileInfo(file).isWritable();
    } else {
        if (!head.startsWith(sqliteMagic))
            return d->fail(QStringLiteral("不是本程序的表文件，或表文件已损坏：%1").arg(file));
        d->readOnly = !QFileInfo(file).isWritable() || !QFileInfo(QFileInfo(file).path()).isWritable();
        const int flags = d->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (sqlite3_open_v2(file.toUtf8().constData(), &d->db, flags, nullptr) != SQLITE_OK) {
            const QString e = sqliteError(d->db);
            d->closeDb();
            return d->fail(QStringLiteral("无法打开表 %1：%2").arg(file, e));
        }
        configure(d->db);
    }
    if (!d->loadLayout() || !d->attachMemo() || !d->verifyColumns() || !d->loadRids()) {
        const QString e = d->error;
        d->closeDb();
        d->error = e;
        return false;
    }
    d->pos = d->rids.isEmpty() ? 1 : 1;
    return true;
}

void RecordTable::close()
{
    d->closeDb();
}

bool RecordTable::beginTransaction()
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    if (d->inTransaction)
        return d->fail(QStringLiteral("事务已经开始"));
    if (!d->begin())
        return false;
    d->inTransaction = true;
    return true;
}

bool RecordTable::commitTransaction()
{
    if (!d->db || !d->inTransaction)
        return d->fail(QStringLiteral("没有开始事务"));
    d->inTransaction = false;
    if (!d->commit()) {
        d->loadRids();
        return false;
    }
    return true;
}

void RecordTable::rollbackTransaction()
{
    if (!d->db || !d->inTransaction)
        return;
    d->inTransaction = false;
    exec(d->db, QStringLiteral("ROLLBACK"), nullptr);
    d->loadRids();
    d->pos = std::min(d->pos, int(d->rids.size()) + 1);
    d->invalidateCache();
}

bool RecordTable::isOpen() const
{
    return d->db != nullptr;
}

QString RecordTable::path() const
{
    return d->path;
}

QString RecordTable::alias() const
{
    return d->alias;
}

QString RecordTable::errorString() const
{
    return d->error;
}

int RecordTable::fieldCount() const
{
    d->refreshIfChanged();
    return int(d->fields.size());
}

QString RecordTable::fieldName(int position) const
{
    d->refreshIfChanged();
    if (position < 1 || position > d->fields.size())
        return {};
    return d->fields[position - 1].name;
}

bool RecordTable::hasField(const QString& name) const
{
    return fieldPosition(name) > 0;
}

int RecordTable::fieldPosition(const QString& name) const
{
    d->refreshIfChanged();
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name == name)
            return i + 1;
    return 0;
}

FieldType RecordTable::fieldType(int position) const
{
    if (position < 1 || position > d->fields.size())
        return FieldType::Null;
    return d->fields[position - 1].type;
}

int RecordTable::fieldSize(const QString& name) const
{
    const int p = fieldPosition(name);
    return p ? d->fields[p - 1].size : 0;
}

FieldDefinitions RecordTable::fields() const
{
    d->refreshIfChanged();
    return d->fields;
}

int RecordTable::recordCount() const
{
    d->refreshIfChanged();
    return int(d->rids.size());
}

bool RecordTable::firstRecord()
{
    d->refreshIfChanged();
    d->pos = 1;
    return !d->rids.isEmpty();
}

bool RecordTable::lastRecord()
{
    d->refreshIfChanged();
    d->pos = d->rids.isEmpty() ? 1 : int(d->rids.size());
    return !d->rids.isEmpty();
}

bool RecordTable::skipRecords(int count)
{
    d->refreshIfChanged();
    const int n = int(d->rids.size());
    d->pos = std::clamp(d->pos + count, 0, n + 1);
    return d->pos >= 1 && d->pos <= n;
}

int RecordTable::recordNumber() const
{
    return d->pos;
}

bool RecordTable::gotoRecord(int number)
{
    d->refreshIfChanged();
    if (number < 1 || number > d->rids.size())
        return false;
    d->pos = number;
    return true;
}

bool RecordTable::isBeforeFirstRecord() const
{
    d->refreshIfChanged();
    return d->pos < 1 || d->rids.isEmpty();
}

bool RecordTable::isAfterLastRecord() const
{
    d->refreshIfChanged();
    return d->pos > d->rids.size();
}

Value RecordTable::readField(int position) const
{
    if (!d->db)
        return {};
    d->refreshIfChanged();
    return d->read(position);
}

Value RecordTable::readField(const QString& name) const
{
    return readField(fieldPosition(name));
}

bool RecordTable::writeField(int position, const Value& value)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (position < 1 || position > d->fields.size())
        return d->fail(QStringLiteral("没有第 %1 个字段").arg(position));
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    const QString problem = d->checkValue(position, value);
    if (!problem.isEmpty())
        return d->fail(problem);
    const bool memo = isMemoFileType(d->fields[position - 1].type);
    if (!d->begin())
        return false;
    const qint64 rid = d->rids[d->pos - 1];
    if (memo) {
        Statement ensure(d->db, "INSERT OR IGNORE INTO m.memo(rid) VALUES(?)");
        ensure.bindInt64(1, rid);
        if (ensure.step() != SQLITE_DONE)
            return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    }
    Statement s(d->db,
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE rid = ?")
            .arg(memo ? QStringLiteral("m.memo") : QStringLiteral("main.records"), column(position)));
    bindValue(s.get(), 1, value);
    s.bindInt64(2, rid);
    if (s.step() != SQLITE_DONE)
        return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    return d->commit();
}

bool RecordTable::writeField(const QString& name, const Value& value)
{
    const int p = fieldPosition(name);
    if (!p)
        return d->fail(QStringLiteral("没有字段“%1”").arg(name));
    return writeField(p, value);
}

bool RecordTable::addRecord(const QList<Value>& values)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (values.size() > d->fields.size())
        return d->fail(QStringLiteral("值的个数多于字段的个数"));
    QVector<Value> row(d->fields.size());
    for (int i = 0; i < values.size(); ++i) {
        const QString problem = d->checkValue(i + 1, values[i]);
        if (!problem.isEmpty())
            return d->fail(problem);
        row[i] = values[i];
    }
    if (!d->begin())
        return false;
    qint64 rid = d->nextRid();
    if (!d->addMain) {
        d->addMain = std::make_unique<Statement>(d->db, d->insertSql(false));
        d->addMemo = d->memoInsertStatement();
    }
    const bool inserted = d->insertRow(*d->addMain, d->addMemo.get(), rid, false, row);
    d->addMain->reset();
    if (d->addMemo)
        d->addMemo->reset();
    if (!inserted)
        return d->rollback(d->error);
    if (!d->commit())
        return false;
    d->rids << rid;
    d->pos = int(d->rids.size());
    return true;
}

bool RecordTable::updateRecord(const QList<Value>& values)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    if (values.size() > d->fields.size())
        return d->fail(QStringLiteral("值的个数多于字段的个数"));
    for (int i = 0; i < values.size(); ++i) {
        const QString problem = d->checkValue(i + 1, values[i]);
        if (!problem.isEmpty())
            return d->fail(problem);
    }
    if (!d->begin())
        return false;
    const qint64 rid = d->rids[d->pos - 1];
    QStringList mainSet, memoSet;
    for (int i = 0; i < values.size(); ++i)
        (isMemoFileType(d->fields[i].type) ? memoSet : mainSet) << column(i + 1) + QStringLiteral(" = ?");
    auto run = [&](const QString& table, const QStringList& sets, bool memo) {
        if (sets.isEmpty())
            return true;
        if (memo) {
            Statement ensure(d->db, "INSERT OR IGNORE INTO m.memo(rid) VALUES(?)");
            ensure.bindInt64(1, rid);
            if (ensure.step() != SQLITE_DONE)
                return false;
        }
        Statement s(d->db, QStringLiteral("UPDATE %1 SET %2 WHERE rid = ?").arg(table, sets.join(QLatin1Char(','))));
        int idx = 1;
        for (int i = 0; i < values.size(); ++i)
            if (isMemoFileType(d->fields[i].type) == memo)
                bindValue(s.get(), idx++, values[i]);
        s.bindInt64(idx, rid);
        return s.step() == SQLITE_DONE;
    };
    if (!run(QStringLiteral("main.records"), mainSet, false) || !run(QStringLiteral("m.memo"), memoSet, true))
        return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    return d->commit();
}

bool RecordTable::findRecord(const RecordFilter& filter)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    const int start = std::max(d->pos, 1);
    if (start > d->rids.size()) {
        d->pos = int(d->rids.size()) + 1;
        return false;
    }
    bool found = false;
    d->scan(filter, start, [&] {
        if (matches(filter, *this)) {
            found = true;
            return false;
        }
        return true;
    });
    if (!found)
        d->pos = int(d->rids.size()) + 1;
    return found;
}

int RecordTable::countRecordsWhere(const RecordFilter& filter)
{
    if (!d->db)
        return 0;
    d->refreshIfChanged();
    const int saved = d->pos;
    int n = 0;
    d->scan(filter, 1, [&] {
        if (matches(filter, *this))
            ++n;
        return true;
    });
    d->pos = saved;
    return n;
}

bool RecordTable::setFieldWhere(const RecordFilter& filter, const QString& fieldName, const Value& value)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    const int p = fieldPosition(fieldName);
    if (!p)
        return d->fail(QStringLiteral("没有字段“%1”").arg(fieldName));
    const QString problem = d->checkValue(p, value);
    if (!problem.isEmpty())
        return d->fail(problem);
    QVector<qint64> hits;
    if (!collectMatches(*this, d.get(), filter, &hits))
        return false;
    if (hits.isEmpty())
        return true;
    if (!d->begin())
        return false;
    const bool memo = isMemoFileType(d->fields[p - 1].type);
    Statement ensure(d->db, "INSERT OR IGNORE INTO m.memo(rid) VALUES(?)", memo);
    Statement s(d->db,
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE rid = ?")
            .arg(memo ? QStringLiteral("m.memo") : QStringLiteral("main.records"), column(p)));
    for (qint64 rid : hits) {
        if (memo) {
            ensure.reset();
            ensure.bindInt64(1, rid);
            ensure.step();
        }
        s.reset();
        bindValue(s.get(), 1, value);
        s.bindInt64(2, rid);
        if (s.step() != SQLITE_DONE)
            return d->rollback(QStringLiteral("写入记录失败：") + sqliteError(d->db));
    }
    s.finalize();
    ensure.finalize();
    return d->commit();
}

namespace {

// Writes records into a target table in one transaction over its record and memo files, replacing
// whatever the target held. `rows` yields the records one by one as full value vectors of the source;
// `columns` maps each target field to a source position.
class TableWriter
{
public:
    bool begin(const QString& targetPath, const FieldDefinitions& fields, QString* error)
    {
        m_fields = fields;
        m_path = targetPath;
        m_withMemo = hasMemoFields(fields);
        const QString edb = edbPath(targetPath);
        const QFileInfo info(edb);
        if (!info.dir().exists())
            return fail(error, QStringLiteral("文件夹不存在：%1").arg(info.dir().path()));
        // A target that is no table of ours (foreign, damaged, enciphered) is replaced whole.
        if (info.exists()) {
            QFile f(edb);
            QByteArray head;
            if (f.open(QIODevice::ReadOnly))
                head = f.read(16);
            if (!head.startsWith(sqliteMagic) && !RecordTable::removeTableFiles(targetPath))
                return fail(error, QStringLiteral("无法替换表文件：%1").arg(edb));
        }
        if (sqlite3_open_v2(edb.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            return fail(error, QStringLiteral("无法写入表 %1：%2").arg(edb, sqliteError(m_db)));
        configure(m_db);
        QString err;
        if (m_withMemo && !exec(m_db, QStringLiteral("ATTACH DATABASE %1 AS m").arg(quoted(edtPath(targetPath))), &err))
            return fail(error, QStringLiteral("无法写入表 %1：%2").arg(edtPath(targetPath), err));
        if (!exec(m_db, QStringLiteral("BEGIN IMMEDIATE"), &err)) {
            // A damaged SQLite file: start it afresh.
            sqlite3_close(m_db);
            m_db = nullptr;
            if (err.contains(QStringLiteral("malformed")) || err.contains(QStringLiteral("not a database"))) {
                RecordTable::removeTableFiles(targetPath);
                return begin(targetPath, fields, error);
            }
            return fail(error, QStringLiteral("无法写入表（可能正被其他程序使用）：%1").arg(err));
        }
        if (!writeSchema(m_db, fields, m_withMemo, &err)) {
            if (err.contains(QStringLiteral("malformed")) || err.contains(QStringLiteral("not a database"))) {
                exec(m_db, QStringLiteral("ROLLBACK"), nullptr);
                sqlite3_close(m_db);
                m_db = nullptr;
                RecordTable::removeTableFiles(targetPath);
                return begin(targetPath, fields, error);
            }
            return fail(error, QStringLiteral("写入表失败：%1").arg(err));
        }
        QStringList mainCols { QStringLiteral("rid"), QStringLiteral("del") }, memoCols { QStringLiteral("rid") };
        for (int i = 0; i < fields.size(); ++i)
            (isMemoFileType(fields[i].type) ? memoCols : mainCols) << column(i + 1);
        auto marks = [](int n) {
            QStringList m;
            for (int i = 0; i < n; ++i)
                m << QStringLiteral("?");
            return m.join(QLatin1Char(','));
        };
        m_insMain = std::make_unique<Statement>(m_db,
            QStringLiteral("INSERT INTO main.records(%1) VALUES(%2)")
                .arg(mainCols.join(QLatin1Char(',')), marks(int(mainCols.size()))));
        if (m_withMemo)
            m_insMemo = std::make_unique<Statement>(m_db,
                QStringLiteral("INSERT INTO m.memo(%1) VALUES(%2)")
                    .arg(memoCols.join(QLatin1Char(',')), marks(int(memoCols.size()))));
        return true;
    }

    // Appends a record with the columns of a source row as they are stored (no conversion).
    bool addRaw(sqlite3_stmt* source, const QVector<int>& sourceColumns, bool deleted, QString* error)
    {
        ++m_rid;
        if (!insertRecord(m_insMain->get(), m_insMemo ? m_insMemo->get() : nullptr, m_fields, m_rid, deleted,
                [&](sqlite3_stmt* st, int idx, int field) {
                    sqlite3_bind_value(st, idx, sqlite3_column_value(source, sourceColumns[field]));
                }))
            return fail(error, QStringLiteral("写入表失败：%1").arg(sqliteError(m_db)));
        reportProgress(m_rid);
        return true;
    }

    bool commit(QString* error)
    {
        m_insMain.reset();
        m_insMemo.reset();
        QString err;
        if (!exec(m_db, QStringLiteral("COMMIT"), &err)) {
            abort();
            return fail(error, QStringLiteral("写入表失败：%1").arg(err));
        }
        sqlite3_close(m_db);
        m_db = nullptr;
        if (!m_withMemo)
            QFile::remove(edtPath(m_path));
        return true;
    }

    void abort()
    {
        m_insMain.reset();
        m_insMemo.reset();
        if (m_db) {
            exec(m_db, QStringLiteral("ROLLBACK"), nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

    ~TableWriter() { abort(); }

private:
    static bool fail(QString* error, const QString& e)
    {
        if (error)
            *error = e;
        return false;
    }
    sqlite3* m_db = nullptr;
    FieldDefinitions m_fields;
    QString m_path;
    bool m_withMemo = false;
    qint64 m_rid = 0;
    std::unique_ptr<Statement> m_insMain, m_insMemo;
};

bool samePath(const QString& a, const QString& b)
{
    const QFileInfo fa(edbPath(a)), fb(edbPath(b));
    return fa.absoluteFilePath() == fb.absoluteFilePath()
        || (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

} // namespace

// Copies the records at the given rids (in that order) into `targetPath` with the source positions
// `positions`.
static bool writeRecords(
    RecordTable::Private* d, const QString& targetPath, const QVector<qint64>& order, const QVector<int>& positions)
{
    FieldDefinitions targetFields;
    for (int p : positions)
        targetFields << d->fields[p - 1];
    RecordTable::Private::ReadLock lock(d);
    TableWriter writer;
    if (!writer.begin(targetPath, targetFields, &d->error))
        return false;
    QVector<int> columnOf;
    Statement s(d->db, d->selectColumns(true, &columnOf) + QStringLiteral(" WHERE r.rid = ?"));
    if (!s.ok()) {
        d->error = QStringLiteral("读取表失败：") + sqliteError(d->db);
        return false;
    }
    QVector<int> sourceColumns(positions.size());
    for (int i = 0; i < positions.size(); ++i)
        sourceColumns[i] = columnOf[positions[i] - 1];
    for (qint64 rid : order) {
        s.reset();
        s.bindInt64(1, rid);
        if (s.step() != SQLITE_ROW) {
            d->error = QStringLiteral("读取表失败（表文件可能已损坏）：") + sqliteError(d->db);
            return false;
        }
        if (!writer.addRaw(s.get(), sourceColumns, s.columnInt(1) != 0, &d->error))
            return false;
    }
    s.finalize();
    return writer.commit(&d->error);
}

bool RecordTable::copyRecordsTo(const QString& targetPath, const RecordFilter& filter, const QStringList& fieldNames)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (samePath(targetPath, d->path))
        return d->fail(QStringLiteral("不能把表复制到它自己"));
    QVector<int> positions;
    if (fieldNames.isEmpty()) {
        positions.resize(d->fields.size());
        std::iota(positions.begin(), positions.end(), 1);
    } else {
        for (const QString& name : fieldNames) {
            const int p = fieldPosition(name);
            if (!p)
                return d->fail(QStringLiteral("没有字段“%1”").arg(name));
            if (positions.contains(p))
                return d->fail(QStringLiteral("字段“%1”重复").arg(name));
            positions << p;
        }
    }
    QVector<qint64> order;
    if (filter.isEmpty())
        order = d->rids;
    else if (!collectMatches(*this, d.get(), filter, &order))
        return false;
    return writeRecords(d.get(), targetPath, order, positions);
}

namespace {

// Orders sort keys: null keys first, then numbers by value, then texts by their GB18030 bytes (so
// Chinese texts come in the order of the GBK code page, by pronunciation for the common characters).
struct KeyedRecord
{
    qint64 rid;
    int kind; // 0 null, 1 number, 2 text, 3 bytes
    double number;
    QByteArray bytes;
};

bool keyLess(const KeyedRecord& a, const KeyedRecord& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    return a.bytes < b.bytes;
}

KeyedRecord makeKey(qint64 rid, const Value& v)
{
    KeyedRecord k { rid, 0, 0, {} };
    if (v.isNumeric()) {
        k.kind = 1;
        k.number = v.number();
    } else if (v.type() == FieldType::Logical) {
        k.kind = 1;
        k.number = v.logical() ? 1 : 0;
    } else if (v.isText()) {
        k.kind = 2;
        k.bytes = gb18030::encode(v.text());
    } else if (v.isBytes()) {
        k.kind = 3;
        k.bytes = v.bytes();
    }
    return k;
}

} // namespace

bool RecordTable::sortTableByKey(const QString& targetPath, const SortKey& key, bool descending)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (samePath(targetPath, d->path))
        return d->fail(QStringLiteral("不能把表排序到它自己"));
    const int saved = d->pos;
    std::vector<KeyedRecord> keys;
    keys.reserve(d->rids.size());
    if (!d->scan({}, 1, [&] {
            keys.push_back(makeKey(d->rids[d->pos - 1], key(*this)));
            return true;
        })) {
        d->pos = saved;
        return false;
    }
    d->pos = saved;
    if (descending)
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return keyLess(b, a); });
    else
        std::stable_sort(keys.begin(), keys.end(), keyLess);
    QVector<qint64> order;
    order.reserve(int(keys.size()));
    for (const auto& k : keys)
        order << k.rid;
    QVector<int> positions(d->fields.size());
    std::iota(positions.begin(), positions.end(), 1);
    return writeRecords(d.get(), targetPath, order, positions);
}

bool RecordTable::sortTableByField(const QString& targetPath, const QString& fieldName)
{
    const int p = fieldPosition(fieldName);
    if (!p)
        return d->fail(QStringLiteral("没有字段“%1”").arg(fieldName));
    return sortTableByKey(targetPath, [p](const RecordTable& t) { return t.readField(p); });
}

bool RecordTable::appendRecordsFrom(RecordTable& other)
{
    if (!d->db || !other.isOpen())
        return d->fail(QStringLiteral("表没有打开"));
    if (&other == this || samePath(other.path(), d->path))
        return d->fail(QStringLiteral("不能把表追加到它自己"));
    d->refreshIfChanged();
    other.d->refreshIfChanged();
    // Source position for each of our fields (0: none, the field stays blank).
    QVector<int> from(d->fields.size());
    for (int i = 0; i < d->fields.size(); ++i)
        from[i] = other.fieldPosition(d->fields[i].name);
    if (!d->begin())
        return false;
    qint64 rid = d->nextRid();
    Statement insMain(d->db, d->insertSql(false));
    std::unique_ptr<Statement> insMemo = d->memoInsertStatement();
    QVector<int> columnOf;
    RecordTable::Private* od = other.d.get();
    Statement s(od->db, od->selectColumns(true, &columnOf) + QStringLiteral(" ORDER BY r.rid"));
    if (!s.ok())
        return d->rollback(QStringLiteral("读取表失败：") + sqliteError(od->db));
    QVector<Value> row(d->fields.size());
    QVector<qint64> added;
    int rc;
    qint64 n = 0;
    while ((rc = s.step()) == SQLITE_ROW) {
        for (int i = 0; i < d->fields.size(); ++i) {
            row[i] = from[i] ? columnValue(s.get(), columnOf[from[i] - 1], od->fields[from[i] - 1].type) : Value();
            const QString problem = d->checkValue(i + 1, row[i]);
            if (!problem.isEmpty()) {
                insMain.finalize();
                insMemo.reset();
                return d->rollback(QStringLiteral("第 %1 条记录：%2").arg(n + 1).arg(problem));
            }
        }
        if (!d->insertRow(insMain, insMemo.get(), rid, s.columnInt(1) != 0, row)) {
            insMain.finalize();
            insMemo.reset();
            return d->rollback(d->error);
        }
        added << rid++;
        reportProgress(++n);
    }
    s.finalize();
    insMain.finalize();
    insMemo.reset();
    if (rc != SQLITE_DONE)
        return d->rollback(QStringLiteral("读取表失败（表文件可能已损坏）：") + sqliteError(od->db));
    if (!d->commit())
        return false;
    d->rids += added;
    return true;
}

bool RecordTable::deleteRecords()
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    if (d->pos < 1 || d->pos > d->rids.size())
        return d->fail(QStringLiteral("没有当前记录"));
    if (!d->begin())
        return false;
    Statement s(d->db, "UPDATE main.records SET del = 1 WHERE rid = ?");
    s.bindInt64(1, d->rids[d->pos - 1]);
    if (s.step() != SQLITE_DONE)
        return d->rollback(QStringLiteral("删除记录失败：") + sqliteError(d->db));
    s.finalize();
    return d->commit();
}

bool RecordTable::deleteRecords(const RecordFilter& filter)
{
    if (filter.isEmpty())
        return deleteRecords();
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    d->refreshIfChanged();
    QVector<qint64> hits;
    if (!collectMatches(*this, d.get(), filter, &hits))
        return false;
    if (hits.isEmpty())
        return true;
    if (!d->begin())
        return false;
    Statement s(d->db, "UPDATE main.records SET del = 1 WHERE rid = ?");
    for (qint64 rid : hits) {
        s.reset();
        s.bindInt64(1, rid);
        if (s.step() != SQLITE_DONE)
            return d->rollback(QStringLiteral("删除记录失败：") + sqliteError(d->db));
    }
    s.finalize();
    return d->commit();
}

bool RecordTable::isRecordDeleted() const
{
    if (!d->db || d->pos < 1 || d->pos > d->rids.size())
        return false;
    d->refreshIfChanged();
    if (!d->loadCurrent())
        return false;
    return d->cached[d->fields.size()].logical();
}

// Deletes the records of `where` ("" for all) from both files in one transaction.
static bool deleteStoredRecords(RecordTable::Private* d, const QString& where, const QString& failure)
{
    if (!d->db)
        return d->fail(QStringLiteral("表没有打开"));
    if (!d->begin())
        return false;
    QString err;
    bool ok = true;
    if (d->withMemo)
        ok = exec(d->db,
            where.isEmpty()
                ? QStringLiteral("DELETE FROM m.memo")
                : QStringLiteral("DELETE FROM m.memo WHERE rid IN (SELECT rid FROM main.records WHERE %1)").arg(where),
            &err);
    reportProgress(0);
    ok = ok
        && exec(d->db,
            QStringLiteral("DELETE FROM main.records")
                + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
            &err);
    if (!ok)
        return d->rollback(failure + err);
    if (!d->commit())
        return false;
    d->loadRids();
    d->pos = 1;
    return true;
}

bool RecordTable::purgeDeletedRecords()
{
    return deleteStoredRecords(d.get(), QStringLiteral("del <> 0"), QStringLiteral("删除记录失败："));
}

bool RecordTable::removeAllRecords()
{
    return deleteStoredRecords(d.get(), QString(), QStringLiteral("清空表失败："));
}

// ---- TableSession

TableSession::~TableSession()
{
    closeAllTables();
}

bool TableSession::openTable(const QString& path, const QString& password)
{
    auto table = std::make_unique<RecordTable>();
    if (!table->open(path, password)) {
        m_error = table->errorString();
        return false;
    }
    closeTable(table->alias());
    m_tables << table.release();
    m_current = m_tables.last();
    return true;
}

bool TableSession::selectTable(const QString& alias)
{
    RecordTable* t = table(alias);
    if (!t) {
        m_error = QStringLiteral("没有打开名为“%1”的表").arg(alias);
        return false;
    }
    m_current = t;
    return true;
}

void TableSession::closeTable(const QString& alias)
{
    RecordTable* t = alias.isEmpty() ? m_current : table(alias);
    if (!t)
        return;
    m_tables.removeOne(t);
    if (m_current == t)
        m_current = nullptr;
    delete t;
}

void TableSession::closeAllTables()
{
    qDeleteAll(m_tables);
    m_tables.clear();
    m_current = nullptr;
}

RecordTable* TableSession::current() const
{
    return m_current;
}

RecordTable* TableSession::table(const QString& alias) const
{
    for (RecordTable* t : m_tables)
        if (t->alias() == alias)
            return t;
    return nullptr;
}

bool TableSession::appendRecordsFrom(const QString& alias)
{
    RecordTable* other = table(alias);
    if (!m_current || !other) {
        m_error = QStringLiteral("没有打开名为“%1”的表").arg(alias);
        return false;
    }
    if (!m_current->appendRecordsFrom(*other)) {
        m_error = m_current->errorString();
        return false;
    }
    return true;
}

} // namespace records
