/*
 * Builds the list of lettered drives that a drive box offers, and turns a letter into its root
 * folder or backup folder. availableDrives either parses the environment override or scans the
 * mounted volumes. The scan leaves out the home folder, system mounts, and memory or package file
 * systems. driveRoot and backupFolderOf rebuild the list on every call, so a volume mounted in the
 * meantime appears at the next lookup.
 */
#include "foundation/logic/Drives.h"

#include "common/settings/InstallationSettings.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace drives {

namespace {

QString withoutTrailingSlash(QString path)
{
    path = QDir::cleanPath(path);
    // cleanPath already drops most trailing slashes. The loop stops at size 1, so the root stays
    // "/" instead of becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// "c=/tmp/x;d=/tmp/y": letters a to z, each once, each with a folder.
QList<Drive> drivesFromEnvironment(const QString& spec)
{
    QList<Drive> list;
    for (const QString& part : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Only one character before '=' is accepted: "c=/x" passes, while "cd=/x" and "=/x" are
        // skipped.
        if (eq != 1)
            continue;
        const QString letter = part.left(1).toLower();
        const QString root = part.mid(2).trimmed();
        if (letter.front() < QLatin1Char('a') || letter.front() > QLatin1Char('z') || root.isEmpty())
            continue;
        // Letters are lowered first, so a repeated letter keeps its first folder: "c=/a;C=/b"
        // gives only c=/a.
        if (std::any_of(list.cbegin(), list.cend(), [&](const Drive& d) { return d.letter == letter; }))
            continue;
        list.append({ letter, withoutTrailingSlash(root) });
    }
    return list;
}

// Removable media are mounted by the desktop under these folders.
bool isRemovableMount(const QString& root)
{
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
        || root.startsWith(QLatin1String("/mnt/"));
}

// The system's own mounts are no place for a backup.
bool isSystemMount(const QString& root)
{
    static const QStringList systemFolders { QStringLiteral("/boot"), QStringLiteral("/efi"), QStringLiteral("/snap"),
        QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"), QStringLiteral("/run"),
        QStringLiteral("/var"), QStringLiteral("/usr"), QStringLiteral("/tmp"), QStringLiteral("/etc") };
    if (root == QLatin1String("/"))
        return true;
    // This test comes before the system list because /run/media/... would otherwise match /run and
    // be dropped.
    if (isRemovableMount(root))
        return false;
    // Matching folder + '/' as a prefix catches /var and /var/lib but not a sibling such as
    // /variable.
    return std::any_of(systemFolders.cbegin(), systemFolders.cend(),
        [&](const QString& folder) { return root == folder || root.startsWith(folder + QLatin1Char('/')); });
}

} // namespace

QList<Drive> availableDrives()
{
    const QString spec = qEnvironmentVariable("MATCHDESK_DRIVES");
    if (!spec.trimmed().isEmpty())
        return drivesFromEnvironment(spec);

    QList<Drive> list;
    const QString driveC = InstallationSettings::get().driveC;
    const QString home = withoutTrailingSlash(driveC.isEmpty() ? QDir::homePath() : driveC);
    list.append({ QStringLiteral("c"), home });

    QStringList removable, fixed;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = withoutTrailingSlash(volume.rootPath());
        // Memory and package file systems are gone at the next start or cannot be written: no backup place.
        static const QList<QByteArray> transientTypes { "tmpfs", "devtmpfs", "ramfs", "squashfs" };
        // Skipping home keeps the drive c folder from appearing a second time under another
        // letter.
        if (root == home || isSystemMount(root) || transientTypes.contains(volume.fileSystemType()))
            continue;
        (isRemovableMount(root) ? removable : fixed).append(root);
    }
    std::sort(removable.begin(), removable.end());
    std::sort(fixed.begin(), fixed.end());
    // Letters d to z allow 23 volumes, and the rest are dropped. Each group is sorted by path, so
    // /media/u/USB, /srv and /data give d=/media/u/USB, e=/data, f=/srv.
    char letter = 'd';
    for (const QString& root : removable + fixed) {
        if (letter > 'z')
            break;
        list.append({ QString(QLatin1Char(letter++)), root });
    }
    return list;
}

std::optional<QString> driveRoot(const QString& letter)
{
    const QString wanted = letter.trimmed().toLower();
    for (const Drive& drive : availableDrives()) {
        if (drive.letter == wanted)
            return drive.root;
    }
    return std::nullopt;
}

std::optional<QString> backupFolderOf(const QString& letter)
{
    const std::optional<QString> root = driveRoot(letter);
    if (!root)
        return std::nullopt;
    // A root of "/" would otherwise produce a double slash before backupFolderName, so the empty
    // prefix gives "/" followed by the name.
    return (*root == QLatin1String("/") ? QString() : *root) + QLatin1Char('/') + backupFolderName;
}

} // namespace drives
