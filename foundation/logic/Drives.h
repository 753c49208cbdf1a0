#pragma once

#include <QList>
#include <QString>

#include <optional>

// The drives a drive box offers, each a letter with a root folder. Drive c is the user's home folder unless
// the installation setting driveC names another folder; d, e, … are the mounted volumes, removable media
// first. The environment variable MATCHDESK_DRIVES ("c=/path;d=/other") replaces the whole list (tests).
namespace drives {

struct Drive
{
    QString letter; // lower case, "c"
    QString root; // the folder standing for the drive's root, without a trailing slash
};

QList<Drive> availableDrives();
// The root of the drive of this letter (any case), or nothing when the machine has no such drive.
std::optional<QString> driveRoot(const QString& letter);

// The name of the backup folder directly under a drive's root.
inline const QString backupFolderName = QStringLiteral("鸿雁卷宗台账备份");
// <root of the drive>/鸿雁卷宗台账备份, or nothing when there is no such drive.
std::optional<QString> backupFolderOf(const QString& letter);

} // namespace drives
