/*
 * Registers .edb files with a freedesktop-style desktop. It writes a shared-mime-info package
 * mapping *.edb to the type, a hidden desktop entry whose Exec runs the program on the file, and
 * default and added associations in the user's mimeapps.list. Paths come from the generic data and
 * config locations of QStandardPaths. Registration stops at the first failing step, keeping files
 * already written. On success it can start the update tools that rebuild the mime and desktop
 * databases.
 */
#include "report_editor/logic/EdbFileType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace edbfiletype {

namespace {

QString dataHome()
{
    // This may be empty. registerEdbFileType refuses to run in that case.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    // Creates missing parent folders, such as mime/packages, before writing.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Only a fully written file is committed. An uncommitted QSaveFile is discarded, so the old
    // file stays intact.
    return file.write(bytes) == bytes.size() && file.commit();
}

// One argument of an Exec key: quoted, with the characters the rules reserve inside quotes escaped.
QString quotedArgument(const QString& argument)
{
    // For example, /opt/a"b becomes "/opt/a\"b".
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

// A value of a desktop entry: backslashes doubled, as every string value is read.
QString desktopValue(const QString& value)
{
    // Desktop entries unescape string values once, so the \" produced by quoting is stored as \\"
    // and read back as \".
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return escaped;
}

QByteArray mimePackage()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>墨数据库</comment>\n"
                          "    <glob pattern=\"*.edb\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(QLatin1String(mimeType))
        .toUtf8();
}

QByteArray desktopEntry(const QString& programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=版式台\n"
                          "Comment=报表模板编辑器\n"
                          "Exec=%1\n"
                          "MimeType=%2;\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n")
        .arg(desktopValue(execLine(programPath)), QLatin1String(mimeType))
        .toUtf8();
}

// `lines` with `key=value` set in `section`: an existing key is replaced, a missing one added at the
// end of its section, a missing section added at the end.
void setEntry(QStringList& lines, const QString& section, const QString& key, const QString& value)
{
    // Sections are found by their header on a trimmed line, so indented headers still match.
    const QString header = u'[' + section + u']';
    const QString entry = key + u'=' + value;
    int start = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == header) {
            start = i;
            break;
        }
    if (start < 0) {
        // A new section is separated from earlier text by one blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines << header << entry;
        return;
    }
    int end = start + 1;
    // A section runs until the next line that starts with '['.
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'['))
        ++end;
    for (int i = start + 1; i < end; ++i) {
        const QString line = lines[i].trimmed();
        // Keys are compared without surrounding blanks. A line with no '=' never matches, even if
        // its text equals the key. Only the first match is replaced.
        if (line.section(u'=', 0, 0).trimmed() == key && line.contains(u'=')) {
            lines[i] = entry;
            return;
        }
    }
    // After the section's last entry, before blank lines that part it from the next.
    int insertAt = end;
    // For example, with lines [A], x=1, blank, [B]: end is 3 and insertAt moves back to 2, so the
    // entry follows x=1 and the blank line stays.
    while (insertAt > start + 1 && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, entry);
}

bool writeMimeAppsList()
{
    const QString path = mimeAppsListPath();
    QStringList lines;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        lines = QString::fromUtf8(existing.readAll()).split(u'\n');
        existing.close();
        // Trailing empty lines are dropped and exactly one final newline is written, so repeated
        // registration does not pile up blank lines.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QString type = QLatin1String(mimeType);
    const QString desktop = QLatin1String(desktopFileName);
    setEntry(lines, QStringLiteral("Default Applications"), type, desktop);
    // The whole value is replaced, so the type lists only this desktop file here afterwards.
    setEntry(lines, QStringLiteral("Added Associations"), type, desktop + u';');
    return writeWhole(path, (lines.join(u'\n') + u'\n').toUtf8());
}

void updateDesktopDatabases()
{
    // Each tool runs only if it is found. It is started detached and its result is not awaited.
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        QProcess::startDetached(mime, { dataHome() + QStringLiteral("/mime") });
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty())
        QProcess::startDetached(desktop, { dataHome() + QStringLiteral("/applications") });
}

} // namespace

QString mimePackagePath()
{
    return dataHome() + QStringLiteral("/mime/packages/matchdesk-edb.xml");
}

QString desktopEntryPath()
{
    return dataHome() + QStringLiteral("/applications/") + QLatin1String(desktopFileName);
}

QString mimeAppsListPath()
{
    return configHome() + QStringLiteral("/mimeapps.list");
}

QString execLine(const QString& programPath)
{
    QString program = quotedArgument(programPath);
    // A literal % of the path would read as a field code.
    program.replace(u'%', QStringLiteral("%%"));
    return program + QStringLiteral(" %f");
}

} // namespace edbfiletype

bool registerEdbFileType(const QString& programPath, bool updateDatabases)
{
    using namespace edbfiletype;
    // A line break in the path would end the Exec key and start another.
    for (const QChar c : programPath)
        if (c.category() == QChar::Other_Control)
            return false;
    if (programPath.isEmpty() || dataHome().isEmpty() || configHome().isEmpty())
        return false;
    // The mime package is written before the desktop entry, which names its type, and the
    // association list comes last.
    if (!writeWhole(mimePackagePath(), mimePackage()))
        return false;
    if (!writeWhole(desktopEntryPath(), desktopEntry(programPath)))
        return false;
    if (!writeMimeAppsList())
        return false;
    if (updateDatabases)
        updateDesktopDatabases();
    return true;
}
