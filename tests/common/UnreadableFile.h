#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>

// Takes the read permission from a file while the object lives, so opening it fails with the system's own
// "permission denied". Permission bits do not stop the superuser (tests may run as root in containers), so
// then the calling thread also lays down its right to pass over them (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) until the object goes; the rights stay permitted and come back then.
class UnreadableFile
{
public:
    explicit UnreadableFile(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        struct stat info;
        if (::stat(m_path.constData(), &info) != 0)
            return;
        m_mode = info.st_mode & 07777;
        ::chmod(m_path.constData(), 0);
        if (::geteuid() == 0)
            m_rightsLaidDown = setOverrideRights(false);
        const int fd = ::open(m_path.constData(), O_RDONLY);
        if (fd >= 0)
            ::close(fd);
        m_active = fd < 0;
    }
    ~UnreadableFile()
    {
        if (m_rightsLaidDown)
            setOverrideRights(true);
        if (m_mode >= 0)
            ::chmod(m_path.constData(), mode_t(m_mode));
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // False when the file could not be made unreadable here; the test must then be skipped.
    bool active() const { return m_active; }

private:
    static bool setOverrideRights(bool on)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const __u32 rights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective = on ? (data[0].effective | (rights & data[0].permitted)) : (data[0].effective & ~rights);
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    QByteArray m_path;
    int m_mode = -1;
    bool m_rightsLaidDown = false;
    bool m_active = false;
};
