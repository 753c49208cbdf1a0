#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// An export file written beside its final name and renamed into place at commit(), so a write that fails
// (a full or read-only disk) leaves an earlier file of that name whole. Every write is checked.
class ExportFile
{
public:
    explicit ExportFile(const QString& path);
    ~ExportFile();

    bool open();
    bool write(const QByteArray& bytes);
    // Renames the written file into place; without it (or after a failed write) nothing is replaced.
    bool commit();
    // Why the last step failed, in the program's language.
    QString errorString() const { return m_error; }

    // Test hook: every export file fails as a full disk would once this many bytes were written in all
    // (negative: never).
    static void setWriteLimitForTesting(qint64 bytes);

private:
    bool fail(const QString& reason);

    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};
