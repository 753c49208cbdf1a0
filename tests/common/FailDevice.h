#pragma once

#include <QIODevice>

#include <algorithm>
#include <cerrno>

// A device that takes `room` bytes and then fails every write as the system does: errno set to
// `errorNumber` (ENOSPC for a full disk, EIO for a failing medium) and an error text of its own, which the
// program must not show, since it is no reason the operator can read.
class FailDevice : public QIODevice
{
public:
    FailDevice(qint64 room, int errorNumber)
        : m_room(room)
        , m_errorNumber(errorNumber)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    QByteArray written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_room <= 0) {
            setErrorString(QStringLiteral("FAILDEVICE"));
            errno = m_errorNumber;
            return -1;
        }
        const qint64 taken = std::min(length, m_room);
        m_written.append(data, taken);
        m_room -= taken;
        return taken;
    }

private:
    qint64 m_room;
    int m_errorNumber;
    QByteArray m_written;
};
