#include "common/records/RecordTablePrivate.h"

#include "common/records/SqlFunctions.h"
#include "common/records/TableWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace records {

CheckedTables& checkedTables()
{
    static CheckedTables t;
    return t;
}

std::pair<FileIdentity, FileIdentity> identities(const QString& path)
{
    return { fileIdentity(edbPath(path)), fileIdentity(edtPath(path)) };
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
    positionLost = false;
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
        installInterruptCheck();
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

void RecordTable::Private::installInterruptCheck()
{
    if (!db)
        return;
    if (!keepGoing) {
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        db, interruptSteps, [](void* self) { return static_cast<Private*>(self)->keepGoing() ? 0 : 1; }, this);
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
    // Taken first: a change landing while the ids are read is seen by the next look.
    dataVersion = currentDataVersion();
    // The mark, the largest id and the file's counter under one read lock: no writer comes in between.
    const bool own = sqlite3_get_autocommit(db) && exec(db, QStringLiteral("BEGIN"), nullptr);
    const auto done = [&](bool ok) {
        if (own)
            exec(db, QStringLiteral("COMMIT"), nullptr);
        return ok;
    };
    Statement top(db,
        QStringLiteral("SELECT (SELECT v FROM main.meta WHERE k = '%1'), (SELECT coalesce(max(rid), 0) FROM "
                       "main.records), (SELECT v FROM main.meta WHERE k = '%2')")
            .arg(QLatin1String(denseIdsKey), QLatin1String(idGapsKey)));
    if (!top.ok() || top.step() != SQLITE_ROW)
        return done(failSql(QStringLiteral("读取表失败")));
    bool numeric = false;
    const quint32 mark = top.columnText(0).toUInt(&numeric);
    const qint64 largest = top.columnInt64(1);
    const QByteArray gapBytes = top.columnBlob(2);
    top.finalize();
    const std::optional<quint32> counter = encrypted ? std::nullopt : changeCounter(db, QStringLiteral("main"));
    // A purge of this connection's own transaction leaves the counter where it was until the commit; its gaps
    // are in the file by then unless they were too many.
    if (!holesMade && numeric && counter && *counter == mark && largest <= std::numeric_limits<int>::max()) {
        // The gaps as the mark's write left them: ascending and below the largest id, else not trusted.
        QVector<qint64> gaps;
        bool sound = gapBytes.size() % 8 == 0 && gapBytes.size() / 8 <= RecordIds::maxGaps;
        for (qsizetype i = 0; sound && i < gapBytes.size(); i += 8) {
            qint64 g = 0;
            memcpy(&g, gapBytes.constData() + i, 8);
            g = qFromLittleEndian(g);
            sound = g >= 1 && g < largest && (gaps.isEmpty() || g > gaps.last());
            gaps << g;
        }
        if (sound) {
            rids.setCompact(largest, std::move(gaps));
            gapsInFile = true;
            return done(true);
        }
    }
    QVector<qint64> listed;
    Statement s(db, "SELECT rid FROM main.records ORDER BY rid");
    if (!s.ok())
        return done(failSql(QStringLiteral("读取表失败")));
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        listed << s.columnInt64(0);
    if (rc != SQLITE_DONE)
        return done(failSql(QStringLiteral("读取表失败")));
    rids.setListed(std::move(listed));
    gapsInFile = false;
    return done(true);
}

bool RecordTable::Private::writeIdsMark()
{
    // Left unmarked, the commit moves the file's counter past an earlier mark, which then counts no more.
    if (!writeCounter || holesMade || !idsCurrent || !rids.isCompact())
        return true;
    if (!gapsInFile && !writeIdGaps())
        return false;
    Statement s(
        db, QStringLiteral("INSERT OR REPLACE INTO main.meta(k, v) VALUES('%1', ?)").arg(QLatin1String(denseIdsKey)));
    s.bindText(1, QString::number(quint32(*writeCounter + 1)));
    if (s.step() == SQLITE_DONE)
        return true;
    error = sqliteError(db); // read before the statement is finalized
    return false;
}

bool RecordTable::Private::writeIdGaps()
{
    if (rids.gaps().isEmpty()) {
        Statement s(db, QStringLiteral("DELETE FROM main.meta WHERE k = '%1'").arg(QLatin1String(idGapsKey)));
        gapsInFile = s.step() == SQLITE_DONE;
        if (!gapsInFile)
            error = sqliteError(db);
        return gapsInFile;
    }
    QByteArray bytes(rids.gaps().size() * 8, Qt::Uninitialized);
    for (qsizetype i = 0; i < rids.gaps().size(); ++i) {
        const qint64 g = qToLittleEndian(rids.gaps()[i]);
        memcpy(bytes.data() + i * 8, &g, 8);
    }
    Statement s(
        db, QStringLiteral("INSERT OR REPLACE INTO main.meta(k, v) VALUES('%1', ?)").arg(QLatin1String(idGapsKey)));
    s.bindBlob(1, bytes);
    gapsInFile = s.step() == SQLITE_DONE;
    if (!gapsInFile)
        error = sqliteError(db);
    return gapsInFile;
}

void RecordTable::Private::refreshIfChanged() const
{
    auto* self = const_cast<Private*>(this);
    if (!db || encrypted || scanStmt || judging)
        return;
    const qint64 currentRid = (pos >= 1 && pos <= rids.size()) ? rids[pos - 1] : -1;
    const int oldPos = pos;
    // A new table put in place of this one: read the new one, from the same record number.
    if (!inTransaction && !fileStillInPlace()) {
        if (self->reopenReplaced())
            self->pos = std::min(std::max(oldPos, 0), int(rids.size()) + 1);
        // The record under that number may be another one: a write of it waits for the caller to move.
        self->positionLost = currentRid >= 0;
        return;
    }
    const qint64 v = currentDataVersion();
    if (v == dataVersion)
        return;
    ++self->outsideChanges;
    if (!self->loadLayout())
        return;
    self->loadRids();
    self->cleanFields.clear();
    self->foreignFields.clear();
    self->loadCleanMarks();
    invalidateCache();
    if (currentRid >= 0) {
        const int index = rids.indexOf(currentRid);
        self->pos = index >= 0 ? index + 1 : std::min(oldPos, int(rids.size()) + 1);
    } else {
        self->pos = std::min(oldPos, int(rids.size()) + 1);
    }
}

bool RecordTable::Private::fileStillInPlace() const
{
    return encrypted || storage::fileIdentity(edbPath(path)).sameFile(fileIdentity);
}

bool RecordTable::Private::reopenReplaced()
{
    const QString tablePath = path;
    ++replacements;
    ++outsideChanges;
    closeDb();
    return openFiles(tablePath, QString());
}

} // namespace records
