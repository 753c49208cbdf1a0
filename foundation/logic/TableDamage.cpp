#include "foundation/logic/TableDamage.h"

#include "common/records/RecordTable.h"
#include "common/records/TableCheck.h"
#include "foundation/logic/DataStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

namespace tabledamage {

namespace {

QString advice(const QString& name, const QString& reason)
{
    return QStringLiteral("表“%1”已损坏，无法读取：\n%2\n\n请用“数据恢复”从备份中恢复数据。").arg(name, reason);
}

// What tells one state of a table's files from another: their sizes and times of change.
QString filesState(const QString& name)
{
    QString state;
    for (const QString& extension : { QStringLiteral(".edb"), QStringLiteral(".edt") }) {
        const QFileInfo info(datastore::dataPath(name) + extension);
        state += QStringLiteral("%1:%2:%3;")
                     .arg(extension)
                     .arg(info.exists() ? info.size() : -1)
                     .arg(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0);
    }
    return state;
}

// The damage last found of each table, with the state of its files then.
QHash<QString, std::pair<QString, QString>>& foundDamage()
{
    static QHash<QString, std::pair<QString, QString>> found;
    return found;
}

QString findDamage(const QString& name);
QString openingDamage(const QString& name);

void remember(const QString& name, const QString& state, const QString& message)
{
    if (message.isEmpty())
        foundDamage().remove(name);
    else
        foundDamage().insert(name, { state, message });
}

} // namespace

QString damageMessage(const QString& name)
{
    const QString state = filesState(name);
    const QString message = findDamage(name);
    remember(name, state, message);
    return message;
}

void findDamageAside(const QString& name, const QObject* context, std::function<void(const QString& message)> found)
{
    const QString state = filesState(name);
    if (const QString message = openingDamage(name); !message.isEmpty()) {
        remember(name, state, message);
        found(message);
        return;
    }
    // The tables of the engine stay on this thread; the check of the files reads them on its own.
    const QString path = datastore::dataPath(name);
    QPointer<const QObject> guard(context);
    QThreadPool::globalInstance()->start([name, path, state, guard, found = std::move(found)] {
        const QString damage = records::damageOfTableFiles(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                // Told already when a read of the table found it first (damageMessage); files changed since
                // (a restore) leave the damage to be found anew.
                if (!guard || !knownDamage(name).isEmpty() || filesState(name) != state)
                    return;
                const QString message = damage.isEmpty() ? QString() : advice(name, damage);
                remember(name, state, message);
                found(message);
            },
            Qt::QueuedConnection);
    });
}

QString knownDamage(const QString& name)
{
    const auto it = foundDamage().constFind(name);
    return it != foundDamage().constEnd() && it->first == filesState(name) ? it->second : QString();
}

namespace {

// The damage that keeps the table from opening at all; empty when it opens.
QString openingDamage(const QString& name)
{
    const QString path = datastore::dataPath(name);
    records::RecordTable table;
    if (table.open(path))
        return {};
    // The reason names the file; where the engine's does not, the check of the files finds which.
    const QString error = table.errorString();
    if (error.contains(path))
        return advice(name, error);
    const QString damage = records::damageOfTableFiles(path);
    return advice(name, damage.isEmpty() ? QStringLiteral("%1（%2.edb）").arg(error, path) : damage);
}

QString findDamage(const QString& name)
{
    if (const QString message = openingDamage(name); !message.isEmpty())
        return message;
    const QString damage = records::damageOfTableFiles(datastore::dataPath(name));
    return damage.isEmpty() ? QString() : advice(name, damage);
}

} // namespace

QString failureMessage(const QString& name, const QString& error)
{
    if (const QString known = knownDamage(name); !known.isEmpty())
        return known;
    const QString damage = damageMessage(name);
    return damage.isEmpty() ? error : damage;
}

QString categoryListMessage(const QString& category, const QString& damage)
{
    return QStringLiteral(
        "分类“%1”的值列表文件已损坏：\n%2：%3\n\n无法读取的行不再列出；请用“数据恢复”从备份中恢复数据。")
        .arg(category, QDir::toNativeSeparators(datastore::categoryListPath(category)), damage);
}

bool isNewReport(const QString& name, const QString& message)
{
    static QSet<QString> reported;
    const QString key = name + QLatin1Char('\n') + filesState(name) + QLatin1Char('\n') + message;
    if (reported.contains(key))
        return false;
    reported.insert(key);
    return true;
}

} // namespace tabledamage
