#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

// A folder turned into a small file system of its own (a size-limited tmpfs) while the object lives: writes
// into it fail with the system's own "no space left" once it is full. Mounting needs the superuser; where
// it cannot be done, active() is false and the test must be skipped.
class SizeLimitedFolder
{
public:
    SizeLimitedFolder(const QString& path, qint64 bytes)
        : m_path(QFile::encodeName(path))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_active = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SizeLimitedFolder()
    {
        if (m_active)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    SizeLimitedFolder(const SizeLimitedFolder&) = delete;
    SizeLimitedFolder& operator=(const SizeLimitedFolder&) = delete;
    bool active() const { return m_active; }

    // Makes the file system read-only, as a write-protected medium is: writes fail with EROFS.
    bool makeReadOnly()
    {
        return m_active && ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Fills the file system up with the file `path` inside it, so the next write that needs room fails.
    static void fillUp(const QString& path)
    {
        QFile filler(path);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray chunk(64 * 1024, 'x');
        while (filler.write(chunk) == chunk.size()) { }
        for (const QByteArray& small : { QByteArray(1024, 'x'), QByteArray(1, 'x') })
            while (filler.write(small) == small.size()) { }
    }

private:
    QByteArray m_path;
    bool m_active = false;
};
