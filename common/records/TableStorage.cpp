#include "common/records/TableStorage.h"

#include "common/records/EngineMessages.h"
#include "common/records/SqliteStatement.h"

#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <limits>

namespace records {

namespace storage {

namespace {

std::function<void(qint64)>& progressHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}

std::function<void(BulkWriteStage)>& stageHook()
{
    static std::function<void(BulkWriteStage)> hook;
    return hook;
}

} // namespace

void reportProgress(qint64 n, bool always)
{
    if (progressHook() && (always || n % 1000 == 0))
        progressHook()(n);
}

void reportStage(BulkWriteStage stage)
{
    if (stageHook())
        stageHook()(stage);
}

FileIdentity fileIdentity(const QString& path)
{
    struct stat st;
    FileIdentity id;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

bool replaceFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool readThroughHandle(sqlite3* db, const char* schema, qint64 length, QByteArray* bytes, qint64* size)
{
    sqlite3_file* file = nullptr;
    sqlite3_int64 fileSize = 0;
    if (!db || sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || file->pMethods->xFileSize(file, &fileSize) != SQLITE_OK)
        return false;
    const qint64 n = length < 0 ? fileSize : std::min<qint64>(length, fileSize);
    if (n > std::numeric_limits<int>::max())
        return false;
    QByteArray out(n, Qt::Uninitialized);
    if (n > 0 && file->pMethods->xRead(file, out.data(), int(n), 0) != SQLITE_OK)
        return false;
    *bytes = std::move(out);
    if (size)
        *size = fileSize;
    return true;
}

bool readFileStart(const QString& file, qint64 length, QByteArray* bytes, qint64* size)
{
    sqlite3* db = nullptr;
    // Opening reads nothing of the file: any file opens, and no journal is looked at.
    const bool ok
        = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && readThroughHandle(db, "main", length, bytes, size);
    sqlite3_close_v2(db);
    return ok;
}

QString previousEdtPath(const QString& path)
{
    return path + QStringLiteral(".edt-previous");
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
    // Asked for every column of every statement the engine builds.
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < 256; ++i)
            out << QLatin1Char('f') + QString::number(i);
        return out;
    }();
    return position >= 0 && position < names.size() ? names[position] : QLatin1Char('f') + QString::number(position);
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
Value sqlValue(sqlite3_value* value, FieldType declared)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return blankValue(declared);
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(value);
        if (declared == FieldType::Logical)
            return Value::logical(n != 0);
        if (declared == FieldType::Number)
            return Value::number(double(n));
        if (declared == FieldType::DateTime)
            return Value::dateTime(double(n));
        return Value::integer(n);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(value);
        if (declared == FieldType::DateTime)
            return Value::dateTime(d);
        return Value::number(d);
    }
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const QString s = QString::fromUtf8(p, sqlite3_value_bytes(value));
        return declared == FieldType::Memo ? Value::memo(s) : Value(s);
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(value));
        return Value(QByteArray(p, sqlite3_value_bytes(value)));
    }
    }
    return {};
}

Value columnValue(sqlite3_stmt* stmt, int index, FieldType declared)
{
    // The column's value is only read here, on the connection's own thread.
    return sqlValue(sqlite3_column_value(stmt, index), declared);
}

bool bindValue(sqlite3_stmt* stmt, int index, const Value& v)
{
    switch (v.type()) {
    case FieldType::Null:
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    case FieldType::Text:
    case FieldType::Memo: {
        // SQLite keeps texts in UTF-8: Qt's conversion is faster than SQLite's own from UTF-16.
        const QByteArray utf8 = v.text().toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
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
    return engineReason(db);
}

bool exec(sqlite3* db, const QString& sql, QString* error)
{
    char* msg = nullptr;
    if (const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg); rc != SQLITE_OK) {
        if (error)
            *error = engineReason(
                db ? sqlite3_extended_errcode(db) : rc, QString::fromUtf8(msg ? msg : sqlite3_errmsg(db)));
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

bool headerSaysWal(const QByteArray& head)
{
    // Bytes 18 and 19 of the header, the versions to write and read the file with, are 2 in the WAL mode.
    return head.size() >= 20 && (head[18] == 2 || head[19] == 2);
}

void configure(sqlite3* db, bool wal)
{
    sqlite3_busy_timeout(db, 10000);
    // A connection starts in the journal mode DELETE unless the file was put into the WAL mode (by another
    // program): only then is it set back, which reads and locks the file.
    if (wal)
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // The temporary tables of bulk work (the chosen ids, the keys of a merge) are scratch: kept in memory, with
    // their undo, instead of in files that are written and read back.
    // Files are read with a system call per page, never mapped: another program may cut a table file short or
    // write it anew while it is read, and a read of a mapped page beyond the file's new end would end this
    // program (SIGBUS) where a read by call answers a damaged table.
    sqlite3_exec(
        db, "PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=0;", nullptr, nullptr, nullptr);
}

std::optional<quint32> changeCounter(sqlite3* db, const QString& schema)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, schema.toUtf8().constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return std::nullopt;
    unsigned char header[100] = {};
    const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Only an empty file reads short and all zero: a new file.
        for (unsigned char b : header)
            if (b != 0)
                return std::nullopt;
        return 0;
    }
    // Bytes 18 and 19 are 1 in the rollback-journal mode; in the WAL mode the counter does not move.
    if (rc != SQLITE_OK || memcmp(header, sqliteMagic, sizeof sqliteMagic) != 0 || header[18] != 1 || header[19] != 1)
        return std::nullopt;
    return quint32(header[24]) << 24 | quint32(header[25]) << 16 | quint32(header[26]) << 8 | quint32(header[27]);
}

// Creates the schema of a layout on a connection whose main database is the record file and, for a
// layout with memo fields, whose attached database "m" is the memo file. Runs inside the caller's
// transaction; drops what an earlier layout left there.
bool writeSchema(sqlite3* db, const FieldDefinitions& fields, bool withMemo, QString* error, const QString& mainSchema,
    const QString& memoSchema, const QString& memoToken, bool fresh)
{
    const QString& s = mainSchema;
    const QString& ms = memoSchema;
    QString sql;
    if (!fresh) {
        sql = QStringLiteral("DROP TABLE IF EXISTS %1.records; DROP TABLE IF EXISTS %1.fields;"
                             "DROP TABLE IF EXISTS %1.meta;")
                  .arg(s);
        if (withMemo)
            sql += QStringLiteral("DROP TABLE IF EXISTS %1.memo; DROP TABLE IF EXISTS %1.meta;").arg(ms);
    }
    sql += QStringLiteral("CREATE TABLE %1.meta(k TEXT PRIMARY KEY, v TEXT);"
                          "CREATE TABLE %1.fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER "
                          "NOT NULL, size INTEGER NOT NULL);")
               .arg(s);
    sql += QStringLiteral("INSERT INTO %1.meta VALUES('format','%2'),('version','%3');")
               .arg(s, QLatin1String(formatName))
               .arg(formatVersion);
    if (withMemo && !memoToken.isEmpty())
        sql += QStringLiteral("INSERT INTO %1.meta VALUES('memo','%2');").arg(s, memoToken);
    QString records
        = QStringLiteral("CREATE TABLE %1.records(rid INTEGER PRIMARY KEY, del INTEGER NOT NULL DEFAULT 0").arg(s);
    QString memo = QStringLiteral("CREATE TABLE %1.memo(rid INTEGER PRIMARY KEY").arg(ms);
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
        sql += QStringLiteral("CREATE TABLE %1.meta(k TEXT PRIMARY KEY, v TEXT);"
                              "INSERT INTO %1.meta VALUES('format','%2-memo');")
                   .arg(ms, QLatin1String(formatName));
        if (!memoToken.isEmpty())
            sql += QStringLiteral("INSERT INTO %1.meta VALUES('token','%2');").arg(ms, memoToken);
    }
    if (!exec(db, sql, error))
        return false;
    Statement ins(db, QStringLiteral("INSERT INTO %1.fields(pos, name, type, size) VALUES(?,?,?,?)").arg(s));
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

} // namespace storage

void setBulkWriteProgressHook(std::function<void(qint64)> hook)
{
    storage::progressHook() = std::move(hook);
}

void setBulkWriteStageHook(std::function<void(BulkWriteStage)> hook)
{
    storage::stageHook() = std::move(hook);
}

} // namespace records
