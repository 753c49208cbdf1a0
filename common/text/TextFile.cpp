/*
 * Reads and writes the programs' GB18030 text files and reports each failure as a message that
 * names the path. readBytes is the one reader behind readFileBytes, readLines and readText, and it
 * flags bytes that are not valid GB18030 without failing. Writes go through writeFileAtomically;
 * writeLines feeds it the lines encoded and each ended by CRLF. splitLines cuts the bytes read at
 * LF or CRLF.
 */
#include "common/text/TextFile.h"

#include "common/SystemErrors.h"
#include "common/export/ExportFile.h"
#include "common/text/Gb18030.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>

namespace textfile {
namespace {

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// Reads the whole file; with `createIfMissing` a missing file is made empty first.
ReadResult readBytes(const QString& path, bool createIfMissing, QByteArray* bytes)
{
    ReadResult result;
    QFile file(path);
    if (!file.exists()) {
        if (!createIfMissing) {
            result.error = QStringLiteral("文件 %1 不存在。").arg(path);
            return result;
        }
        // NewOnly: a file another program made meanwhile is never truncated.
        errno = 0;
        const bool made = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        const int failure = errno;
        // Open may fail because another program made the file in the meantime; the file then
        // exists and is read as it is.
        if (!made && !file.exists()) {
            result.error = QStringLiteral("无法建立文件 %1：%2").arg(path, systemerrors::deviceReason(file, failure));
            return result;
        }
        file.close();
    }
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int failure = errno;
        result.error = QStringLiteral("无法读取文件 %1：%2")
                           .arg(path, systemerrors::deviceReason(file, failure, systemerrors::Access::Read));
        return result;
    }
    errno = 0;
    *bytes = file.readAll();
    // A failed read shows only in error(); the partial bytes are then dropped, so callers never
    // get half a file.
    if (file.error() != QFileDevice::NoError) {
        const int failure = errno;
        result.error = QStringLiteral("无法读取文件 %1：%2")
                           .arg(path, systemerrors::deviceReason(file, failure, systemerrors::Access::Read));
        bytes->clear();
        return result;
    }
    result.ok = true;
    // Invalid bytes do not fail the read, and an empty file is never checked, so it counts as
    // valid.
    result.hadInvalidBytes = !bytes->isEmpty() && !gb18030::isValid(*bytes);
    return result;
}

} // namespace

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    // LF is never part of a GB18030 character, so cutting at it never splits one.
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool ended = end >= 0;
        if (!ended)
            end = bytes.size();
        qsizetype stop = end;
        // Only a CR just before an LF is dropped, and a lone CR stays in the line. For example,
        // "a\r\nb\n\nc" gives "a", "b", "", "c", and a final LF adds no empty line.
        if (ended && stop > start && bytes.at(stop - 1) == '\r')
            --stop;
        lines.append(bytes.mid(start, stop - start));
        start = end + 1;
    }
    return lines;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // The temporary file would replace a write-protected file just the same; respect the protection.
    if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        const int failure = errno;
        setError(error,
            failure == EACCES || failure == EPERM
                ? QStringLiteral("文件 %1 是只读的，不能写入。").arg(path)
                : QStringLiteral("无法写入文件 %1：%2").arg(path, systemerrors::reason(failure)));
        return false;
    }
    ExportFile file(path);
    // The checks run in order: a failed open skips the write, and a failed write skips commit. The
    // message takes the file's own reason.
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        setError(error, QStringLiteral("无法写入文件 %1：%2").arg(path, file.reason()));
        return false;
    }
    return true;
}

bool readFileBytes(const QString& path, QByteArray* bytes, QString* error)
{
    const ReadResult result = readBytes(path, false, bytes);
    if (!result.ok)
        setError(error, result.error);
    return result.ok;
}

ReadResult readLines(const QString& path, bool createIfMissing)
{
    QByteArray bytes;
    ReadResult result = readBytes(path, createIfMissing, &bytes);
    if (!result.ok)
        return result;
    const QList<QByteArray> raw = splitLines(bytes);
    result.lines.reserve(raw.size());
    for (const QByteArray& line : raw)
        result.lines.append(gb18030::decode(line));
    return result;
}

bool writeLines(const QString& path, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // A line break inside a line would come back from readLines as two lines, so such a list
        // is refused before anything is written.
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) {
            setError(error, QStringLiteral("第 %1 行含有换行符，不能写入文件 %2。").arg(i + 1).arg(path));
            return false;
        }
        bytes += gb18030::encode(line);
        // Every line, the last one too, ends in CRLF: ["a", ""] writes "a\r\n\r\n", which
        // splitLines reads back as "a" and "". An empty list writes an empty file.
        bytes += "\r\n";
    }
    return writeFileAtomically(path, bytes, error);
}

ReadResult readText(const QString& path)
{
    QByteArray bytes;
    ReadResult result = readBytes(path, false, &bytes);
    if (result.ok)
        result.text = gb18030::decode(bytes);
    return result;
}

} // namespace textfile
