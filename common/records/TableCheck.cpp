#include "common/records/TableCheck.h"

#include "common/records/EngineMessages.h"
#include "common/records/TableStorage.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace records {

namespace {

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 n = 0;
    for (int i = 0; i < size; ++i)
        n = (n << 8) | quint8(bytes.at(at + i));
    return n;
}

// A file shorter than its header says has lost its end: cut short by a full disk, a broken copy or an
// interrupted transfer.
QString lengthDamage(const QString& file)
{
    // Read through the engine: a descriptor of our own, once closed, would drop the locks that the table's
    // connections in this program hold on the file.
    QByteArray header;
    qint64 size = 0;
    if (!storage::readFileStart(file, 100, &header, &size))
        return QStringLiteral("无法读取文件 %1").arg(file);
    if (header.size() < 100 || !header.startsWith(storage::sqliteMagic))
        return QStringLiteral("文件 %1 不是表文件，或表文件已损坏").arg(file);
    const quint32 rawPageSize = bigEndian(header, 16, 2);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const quint32 pages = bigEndian(header, 28, 4);
    // The page count in the header holds only while it was written with the last change.
    const bool countValid = pages > 0 && bigEndian(header, 92, 4) == bigEndian(header, 24, 4);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("文件 %1 的文件头已损坏").arg(file);
    if (countValid && size < pageSize * pages)
        return QStringLiteral("文件 %1 不完整（应有 %2 字节，只有 %3 字节）").arg(file).arg(pageSize * pages).arg(size);
    if (size % pageSize != 0)
        return QStringLiteral("文件 %1 不完整（长度不是整页）").arg(file);
    return {};
}

// Reads every page of a record file through the engine's own check.
QString pageDamage(const QString& file)
{
    sqlite3* db = nullptr;
    QString damage;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        damage = QStringLiteral("无法打开文件 %1：%2").arg(file, engineReason(db));
    } else {
        sqlite3_busy_timeout(db, 10000); // a writer of the table in another program is waited for
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK) {
            damage = QStringLiteral("文件 %1 已损坏：%2").arg(file, engineReason(db));
        } else {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                if (QByteArray(text) != "ok") {
                    engineReason(SQLITE_CORRUPT, QString::fromUtf8(text)); // the engine's words go to the log
                    damage = QStringLiteral("文件 %1 中有数据页已损坏").arg(file);
                }
            } else {
                damage = QStringLiteral("文件 %1 已损坏：%2").arg(file, engineReason(db));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return damage;
}

} // namespace

QString damageOfTableFiles(const QString& path)
{
    const QString edb = storage::edbPath(path);
    QString damage = lengthDamage(edb);
    if (damage.isEmpty())
        damage = pageDamage(edb);
    const QString edt = storage::edtPath(path);
    if (damage.isEmpty() && QFileInfo::exists(edt))
        damage = lengthDamage(edt);
    return damage;
}

} // namespace records
