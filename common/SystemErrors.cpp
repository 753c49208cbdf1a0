/*
 * Turns failed file operations into short Chinese reasons for the operator and logs the system's
 * own wording with qWarning. reason() maps an errno value to a text. probeWriteReason() looks at a
 * target's folder with statvfs and access() when no errno is at hand. deviceReason() chooses among
 * three sources in order: the caller's errno, that folder probe (only for writes to a named file),
 * and the QFileDevice error kind.
 */
#include "common/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QtDebug>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace systemerrors {

QString reason(int errorNumber, Access access)
{
    // The log line comes before the switch, so even a mapped reason leaves strerror's text and the
    // number in the log. Calls from probeWriteReason log this way too.
    qWarning().noquote() << "system:" << QString::fromLocal8Bit(std::strerror(errorNumber)) << "(errno" << errorNumber
                         << ")";
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
    case EROFS:
        return QStringLiteral("磁盘是只读的（只读文件系统）");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case ENOENT:
        // For a write, the file is about to be created, so a missing path means its folder is
        // missing. For a read, it means the file itself is missing.
        return access == Access::Write ? QStringLiteral("文件夹不存在") : QStringLiteral("文件不存在");
    case ENOTDIR:
        return QStringLiteral("路径中的文件夹不存在");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EIO:
        return QStringLiteral("磁盘读写出错（输入输出错误）");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case EEXIST:
        return QStringLiteral("文件已存在");
    case EFBIG:
        return QStringLiteral("文件太大");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("同时打开的文件过多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被使用");
    case EXDEV:
        return QStringLiteral("不能在两个磁盘之间改名");
    case ENOTEMPTY:
        return QStringLiteral("文件夹不是空的");
    case ELOOP:
        return QStringLiteral("路径中的链接过多");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("设备不存在");
    default:
        // An unmapped number keeps its value in the text, so the operator can still quote it.
        return QStringLiteral("系统错误（错误号 %1）").arg(errorNumber);
    }
}

QString probeWriteReason(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // A missing folder is reported first, as ENOENT in its write sense.
    if (!QFileInfo(folder).isDir())
        return reason(ENOENT);
    const QByteArray encoded = QFile::encodeName(folder);
    struct statvfs volume;
    // A failed statvfs gives no reason by itself; the probe goes on to access(). A read-only
    // volume is reported before a full one, and running out of free inodes (f_favail) also reads
    // as full.
    if (::statvfs(encoded.constData(), &volume) == 0) {
        if (volume.f_flag & ST_RDONLY)
            return reason(EROFS);
        if (volume.f_bavail == 0 || volume.f_favail == 0)
            return reason(ENOSPC);
    }
    // Creating a file needs write access to its folder. access() leaves the exact cause in errno.
    if (::access(encoded.constData(), W_OK) != 0)
        return reason(errno);
    // An existing file is checked for write access too; a file that does not exist yet has nothing
    // to check.
    if (info.exists() && ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) != 0)
        return reason(errno);
    return {};
}

QString deviceReason(const QIODevice& device, int errorNumber, Access access)
{
    // The errno the caller caught right after the failed step names that exact failure, so it wins
    // over any guess.
    if (errorNumber != 0)
        return reason(errorNumber, access);
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    // The folder probe runs only for writes to a named file; reads and unnamed devices go straight
    // to the device's error kind.
    if (file && access == Access::Write && !file->fileName().isEmpty()) {
        const QString found = probeWriteReason(file->fileName());
        if (!found.isEmpty())
            return found;
    }
    qWarning().noquote() << "device:" << device.errorString();
    // A device that is not a file switches on UnspecifiedError and so lands in the default text.
    switch (file ? file->error() : QFileDevice::UnspecifiedError) {
    case QFileDevice::ReadError:
        return QStringLiteral("读取文件出错");
    case QFileDevice::OpenError:
        return QStringLiteral("无法打开文件");
    case QFileDevice::PermissionsError:
        return reason(EACCES, access);
    case QFileDevice::ResourceError:
        return QStringLiteral("系统资源不足（磁盘可能已满）");
    case QFileDevice::RenameError:
        return QStringLiteral("无法把临时文件改为正式的文件名");
    default:
        return access == Access::Write ? QStringLiteral("写入文件出错") : QStringLiteral("读取文件出错");
    }
}

} // namespace systemerrors
