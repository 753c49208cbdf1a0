#pragma once

#include <QString>

// The postal-code and area-code lookup over the shipped table qh, which is protected by the table password
// of the installation. A search writes its result into the table qhcx, protected by the same password, so
// that no copy of qh lies readable in the data directory.
namespace postalcodes {

inline const QString resultTableName = QStringLiteral("qhcx");

QString postalTablePassword();
QString resultTablePath(); // dataDirectory + "/qhcx"

// Makes the key of qh's table password on a thread of its own, so that the first search of a program run
// finds it made (making it takes a good part of a second on purpose); a search started before it is done
// waits for it instead of making it twice. What fails here is left for the search to report.
void prepareSearch();

// Replaces qhcx by the records of qh of which one of the fields 1 to 4 holds `keyword`, letter case
// respected. False (with `error`) when qh cannot be read or qhcx cannot be written.
bool searchPostalCodes(const QString& keyword, QString* error = nullptr);

// Deletes qhcx.
bool removeResultTable();

} // namespace postalcodes
