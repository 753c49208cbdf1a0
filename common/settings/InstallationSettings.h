#pragma once

#include <QString>

// Settings of the installation: a config file `matchdesk.conf` beside the programs (or the file named by
// the environment variable MATCHDESK_CONF), UTF-8, keys of the group [install]. A missing file or key gives the
// shipped value; blanks around a key or value are not part of it, and a key present with no value is empty.
struct InstallationSettings
{
    QString dataPassPhrase = QStringLiteral("r5t8");
    QString passwordKey = QStringLiteral("7");
    QString initialAdministratorPassword = QStringLiteral("574");
    QString postalTablePassword = QStringLiteral("927415");
    // The folder standing for drive c; empty means the user's home folder.
    QString driveC;

    // The settings as read at first use.
    static const InstallationSettings& get();
    static InstallationSettings readFrom(const QString& confPath);
};
