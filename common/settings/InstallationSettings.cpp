/*
 * Fills an InstallationSettings from the [install] group of a UTF-8 conf file, each field starting
 * at its shipped value, so a missing file or key leaves that value. get reads once, from the file
 * MATCHDESK_CONF names or else matchdesk.conf beside the executable, and keeps the result for the
 * whole process.
 */
#include "common/settings/InstallationSettings.h"

#include "common/text/TextFile.h"

#include <QCoreApplication>
#include <QFile>

// A small reader of its own rather than QSettings: QSettings would turn a value with a comma into a list
// and give backslashes and quotes meanings, and a pass phrase must be read exactly as written.
InstallationSettings InstallationSettings::readFrom(const QString& confPath)
{
    InstallationSettings settings;
    QFile file(confPath);
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    QByteArray bytes = file.readAll();
    // Without this a byte order mark would stay in front of the first line's text, and a first
    // line "[install]" would then not count as a header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    bool inInstall = false;
    for (const QByteArray& raw : textfile::splitLines(bytes)) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inInstall = line.mid(1, line.size() - 2).trimmed() == QLatin1String("install");
            continue;
        }
        // Only the first '=' divides key from value, so "dataPassPhrase = a=b" gives "a=b". A key
        // given twice keeps its last value, and unknown keys are passed over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inInstall || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("dataPassPhrase"))
            settings.dataPassPhrase = value;
        else if (key == QLatin1String("passwordKey"))
            settings.passwordKey = value;
        else if (key == QLatin1String("initialAdministratorPassword"))
            settings.initialAdministratorPassword = value;
        else if (key == QLatin1String("postalTablePassword"))
            settings.postalTablePassword = value;
        else if (key == QLatin1String("driveC"))
            settings.driveC = value;
    }
    return settings;
}

const InstallationSettings& InstallationSettings::get()
{
    // Read on the first call only, so later changes to the file or to the variable are not seen.
    static const InstallationSettings settings = [] {
        const QString named = qEnvironmentVariable("MATCHDESK_CONF");
        return readFrom(
            named.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/matchdesk.conf") : named);
    }();
    return settings;
}
