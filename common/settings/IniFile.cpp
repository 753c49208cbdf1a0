#include "common/settings/IniFile.h"

#include "common/SystemErrors.h"
#include "common/text/Gb18030.h"
#include "common/text/TextFile.h"

#include <QFile>

#include <cerrno>

namespace ini {
namespace {

// The file is handled as raw GB18030 lines: names are compared as encoded bytes and the lines a write does
// not touch are written back byte for byte, so garbage or foreign bytes in the file are never lost.
struct Lines
{
    QList<QByteArray> lines;
    bool ok = true;
    QString error;
};

Lines readFileLines(const QString& path)
{
    Lines result;
    QFile file(path);
    if (!file.exists())
        return result;
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int failure = errno;
        result.ok = false;
        result.error = QStringLiteral("无法读取设置文件 %1：%2")
                           .arg(path, systemerrors::deviceReason(file, failure, systemerrors::Access::Read));
        return result;
    }
    result.lines = textfile::splitLines(file.readAll());
    return result;
}

bool isSectionLine(const QByteArray& line)
{
    return line.startsWith('[') && line.endsWith(']');
}

QByteArray sectionLine(const QString& section)
{
    return '[' + gb18030::encode(section) + ']';
}

// '=' is never part of a GB18030 character, so the first one ends the key.
bool isKeyLine(const QByteArray& line, const QByteArray& key)
{
    return line.size() > key.size() && line.at(key.size()) == '=' && line.startsWith(key);
}

struct Position
{
    qsizetype section = -1; // index of the section line
    qsizetype key = -1; // index of the key line within that section
    qsizetype end = -1; // index after the section's last non-empty line
};

// The first section of that name holding the key, else the first section of that name.
Position find(const QList<QByteArray>& lines, const QByteArray& header, const QByteArray& key)
{
    Position first;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) != header)
            continue;
        Position here;
        here.section = i;
        here.end = i + 1;
        for (qsizetype j = i + 1; j < lines.size() && !isSectionLine(lines.at(j)); ++j) {
            if (!lines.at(j).trimmed().isEmpty())
                here.end = j + 1;
            if (here.key < 0 && isKeyLine(lines.at(j), key))
                here.key = j;
        }
        if (here.key >= 0)
            return here;
        if (first.section < 0)
            first = here;
    }
    return first;
}

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

QString readIniValue(const QString& path, const QString& section, const QString& key, const QString& defaultValue)
{
    const Lines file = readFileLines(path);
    if (!file.ok)
        return defaultValue;
    const QByteArray keyBytes = gb18030::encode(key);
    const Position at = find(file.lines, sectionLine(section), keyBytes);
    if (at.key < 0)
        return defaultValue;
    // The value is the text as written, blanks included: "是 " is not "是".
    return gb18030::decode(file.lines.at(at.key).mid(keyBytes.size() + 1));
}

bool writeIniValue(
    const QString& path, const QString& section, const QString& key, const QString& value, QString* error)
{
    const auto hasLineBreak
        = [](const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    // A name or value that would change the file's structure is refused rather than written.
    if (section.isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']'))) {
        setError(error, QStringLiteral("设置的节名“%1”不能使用。").arg(section));
        return false;
    }
    if (key.isEmpty() || hasLineBreak(key) || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('['))) {
        setError(error, QStringLiteral("设置的键名“%1”不能使用。").arg(key));
        return false;
    }
    if (hasLineBreak(value)) {
        setError(error, QStringLiteral("设置“%1”的值不能含有换行符。").arg(key));
        return false;
    }

    Lines file = readFileLines(path);
    if (!file.ok) {
        setError(error, file.error);
        return false;
    }
    const QByteArray header = sectionLine(section);
    const QByteArray keyBytes = gb18030::encode(key);
    const QByteArray line = keyBytes + '=' + gb18030::encode(value);
    const Position at = find(file.lines, header, keyBytes);
    if (at.key >= 0) {
        file.lines[at.key] = line;
    } else if (at.section >= 0) {
        file.lines.insert(at.end, line);
    } else {
        if (!file.lines.isEmpty() && !file.lines.last().trimmed().isEmpty())
            file.lines.append(QByteArray());
        file.lines.append(header);
        file.lines.append(line);
    }

    QByteArray bytes;
    for (const QByteArray& l : std::as_const(file.lines))
        bytes += l + "\r\n";
    QString writeError;
    if (!textfile::writeFileAtomically(path, bytes, &writeError)) {
        setError(error, QStringLiteral("无法保存设置：%1").arg(writeError));
        return false;
    }
    return true;
}

} // namespace ini
