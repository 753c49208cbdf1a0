#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary data directory that is the current directory while the object lives.
class ScopedDataDirectory {
public:
    ScopedDataDirectory();
    ~ScopedDataDirectory();
    QString path() const { return m_dir.path(); }
    // path() + "/" + name
    QString file(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The folder of the test programs (where matchdesk.conf and the helper programs are).
QString testBinaryDirectory();
