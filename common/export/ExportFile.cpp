/*
 * Writes a file through a hidden temporary file in the same folder. open() resolves a link, checks
 * the folder and creates the temporary file exclusively; write() appends to it; commit() syncs,
 * closes and renames it over the target. Any failing step goes through fail(), which keeps the
 * reason, sets m_failed and calls discard(), so every later write() or commit() returns false. The
 * destructor discards as well, so an object that is never committed leaves no file behind.
 */
#include "common/export/ExportFile.h"

#include "common/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

ExportFile::ExportFile(const QString& path)
    : m_path(path)
{
}

ExportFile::~ExportFile()
{
    // After a successful commit the descriptor is already -1 and the temporary name is empty, so
    // this does nothing. Otherwise it closes and removes the unfinished file.
    discard();
}

void ExportFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

QString ExportFile::errorString() const
{
    // Empty while no step has failed.
    return m_reason.isEmpty() ? QString()
                              : QStringLiteral("不能写入文件 %1：%2").arg(QDir::toNativeSeparators(m_path), m_reason);
}

bool ExportFile::fail(const QString& reason)
{
    m_failed = true;
    m_reason = reason;
    discard();
    return false;
}

bool ExportFile::failWithErrno(int errorNumber)
{
    return fail(systemerrors::reason(errorNumber));
}

bool ExportFile::open()
{
    QFileInfo info(m_path);
    // A link is written through: the file it names is replaced, the link stays.
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    if (!info.dir().exists())
        return fail(systemerrors::reason(ENOENT));
    if (info.isDir())
        return fail(systemerrors::reason(EISDIR));
    // The resolved path is what commit() renames onto, so a link's target is replaced and the link
    // itself is kept.
    m_target = QFile::encodeName(info.absoluteFilePath());

    struct stat earlier;
    const bool replaces = ::stat(m_target.constData(), &earlier) == 0;
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary file sits in the target's own folder, so the final rename stays on one
        // file system. For report.xls it is named like ".report.xls.<random base-36>.tmp". O_EXCL
        // makes a name that is already taken fail with EEXIST, which retries with a new random
        // number. Any other error stops at once.
        const QByteArray candidate
            = folder + "/." + name + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        m_fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = candidate;
            break;
        }
        if (errno != EEXIST)
            return failWithErrno(errno);
    }
    // All 100 attempts found their names taken.
    if (m_fd < 0)
        return failWithErrno(EEXIST);
    // The new file keeps the rights of the one it replaces.
    if (replaces)
        ::fchmod(m_fd, earlier.st_mode & 07777);
    return true;
}

bool ExportFile::write(const QByteArray& bytes)
{
    if (m_failed || m_fd < 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take only part of the bytes; the loop advances past what was written. EINTR
    // retries the same rest.
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failWithErrno(errno);
        }
        data += written;
        left -= written;
    }
    return true;
}

bool ExportFile::commit()
{
    if (m_failed || m_fd < 0)
        return false;
    // A full disk may show only here: file systems that allocate late report it at the sync or the close.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return failWithErrno(errno);
    const int fd = m_fd;
    // The field is cleared before close, so a close that fails is not closed a second time by
    // discard().
    m_fd = -1;
    if (::close(fd) != 0)
        return failWithErrno(errno);
    if (std::rename(m_temporary.constData(), m_target.constData()) != 0)
        return failWithErrno(errno);
    // The temporary name now belongs to the target, so clearing it keeps discard() from unlinking
    // that name later.
    m_temporary.clear();
    return true;
}
