/*
 * Turns a failed SQLite call into a Chinese reason for the operator, after logging the engine's
 * own text and code as a warning. engineReason(sqlite3*) reads the connection's extended code and
 * message and hands them to engineReason(int, QString). That function switches on the primary
 * code. Generic errors are told apart by their message text in genericReason, and I/O errors by
 * their extended code in ioReason.
 */
#include "common/records/EngineMessages.h"

#include <QRegularExpression>
#include <QtDebug>

namespace records {

namespace {

// The generic SQLITE_ERROR carries its meaning in its text: the few texts a damaged or foreign table
// gives are named; the name of the missing table or column is kept.
QString genericReason(const QString& engineText)
{
    // Both patterns are anchored to the whole message, and the captured table or column name goes
    // into the reason unchanged.
    static const QRegularExpression missingTable(QStringLiteral("^no such table: (.+)$"));
    // Covers both "no such column: x" and "table t has no column named x". The colon is optional
    // because the second form has none. For example, "table people has no column named age"
    // captures "age".
    static const QRegularExpression missingColumn(
        QStringLiteral("^(?:no such column|table \\S+ has no column named):? (.+)$"));
    if (const auto m = missingTable.match(engineText); m.hasMatch())
        return QStringLiteral("表文件缺少数据表“%1”，文件可能已损坏或不是本程序的表").arg(m.captured(1));
    if (const auto m = missingColumn.match(engineText); m.hasMatch())
        return QStringLiteral("表文件缺少字段“%1”，文件可能已损坏或不是本程序的表").arg(m.captured(1));
    if (engineText.startsWith(QLatin1String("database is already attached")))
        return QStringLiteral("该表文件已被打开");
    if (engineText.startsWith(QLatin1String("too many attached databases")))
        return QStringLiteral("同时打开的表文件过多");
    if (engineText.contains(QLatin1String("syntax error")))
        return QStringLiteral("数据库引擎无法执行该操作（语句有误）");
    return QStringLiteral("数据库引擎执行出错");
}

// Takes the full extended code, because the I/O variants differ only above the low byte; any
// variant not listed gets the general disk error.
QString ioReason(int extendedCode)
{
    switch (extendedCode) {
    case SQLITE_IOERR_SHORT_READ:
        return QStringLiteral("表文件读取不完整，文件可能被截断");
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
        return QStringLiteral("写入磁盘失败");
    case SQLITE_IOERR_READ:
        return QStringLiteral("读取磁盘失败");
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_DELETE_NOENT:
        return QStringLiteral("无法删除日志文件");
    case SQLITE_IOERR_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_UNLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
        return QStringLiteral("无法锁定表文件");
    default:
        return QStringLiteral("磁盘读写出错");
    }
}

} // namespace

QString engineReason(int resultCode, const QString& engineText)
{
    qWarning().noquote() << "record engine:" << engineText << "(code" << resultCode << ")";
    // Masking with 0xff keeps the primary code, so an extended code such as SQLITE_IOERR_WRITE
    // (SQLITE_IOERR | 3<<8) lands on the SQLITE_IOERR case.
    switch (resultCode & 0xff) {
    // SQLITE_OK also goes to the text matching; a message that matches none of the patterns gives
    // the general engine error.
    case SQLITE_OK:
    case SQLITE_ERROR:
        return genericReason(engineText);
    case SQLITE_INTERNAL:
        return QStringLiteral("数据库引擎内部错误");
    case SQLITE_PERM:
        return QStringLiteral("没有访问表文件的权限");
    case SQLITE_ABORT:
        return QStringLiteral("操作被中止");
    case SQLITE_BUSY:
        return QStringLiteral("表文件正被其他程序使用，请稍后再试");
    case SQLITE_LOCKED:
        return QStringLiteral("表正被另一操作锁定");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    case SQLITE_READONLY:
        return QStringLiteral("表文件是只读的，无法写入");
    case SQLITE_INTERRUPT:
        return QStringLiteral("操作被中断");
    case SQLITE_IOERR:
        return ioReason(resultCode);
    case SQLITE_CORRUPT:
        return QStringLiteral("表文件已损坏");
    case SQLITE_NOTFOUND:
        return QStringLiteral("数据库引擎不支持该操作");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开表文件（文件或文件夹不存在或不可访问）");
    case SQLITE_PROTOCOL:
        return QStringLiteral("表文件的锁定出错");
    case SQLITE_EMPTY:
        return QStringLiteral("表文件为空");
    case SQLITE_SCHEMA:
        return QStringLiteral("表的结构在操作中被改变");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据过大，无法存入表中");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据不符合表的约束（如重复的关键字）");
    case SQLITE_MISMATCH:
        return QStringLiteral("数据类型不符");
    case SQLITE_MISUSE:
        return QStringLiteral("数据库引擎调用有误");
    case SQLITE_NOLFS:
        return QStringLiteral("系统不支持大文件");
    case SQLITE_AUTH:
        return QStringLiteral("数据库引擎拒绝了该操作");
    case SQLITE_FORMAT:
        return QStringLiteral("表文件格式有误");
    case SQLITE_RANGE:
        return QStringLiteral("参数超出范围");
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是表文件，或表文件已损坏");
    // Codes outside the switch are shown with their full number, extended bits included.
    default:
        return QStringLiteral("数据库引擎出错（代码 %1）").arg(resultCode);
    }
}

QString engineReason(sqlite3* db)
{
    // With no handle there is no error to read, so the reason given is that the engine could not
    // be opened.
    if (!db)
        return QStringLiteral("无法打开数据库引擎");
    // The extended code is passed rather than the primary one, so that ioReason can tell I/O
    // errors apart.
    return engineReason(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace records
