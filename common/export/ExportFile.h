#pragma once

#include <QByteArray>
#include <QString>

// A file written beside its final name and renamed into place at commit(), so a write that fails (a full or
// read-only disk) leaves an earlier file of that name whole and no half-written file behind. Every step is a
// system call checked at once, so its reason is the system's own error, in the program's language.
class ExportFile
{
public:
    explicit ExportFile(const QString& path);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool open();
    bool write(const QByteArray& bytes);
    // Puts the written bytes on the disk and renames the file into place; without it (or after a failed
    // step) nothing is replaced and the temporary file is removed.
    bool commit();
    // Why the last step failed: "不能写入文件 <file>：<reason>".
    QString errorString() const;
    // The reason alone, such as "磁盘已满".
    QString reason() const { return m_reason; }

private:
    bool fail(const QString& reason);
    bool failWithErrno(int errorNumber);
    void discard();

    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    QString m_reason;
    bool m_failed = false;
};
