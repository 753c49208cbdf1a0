#pragma once

#include <QString>

#include <sqlite3.h>

namespace records {

// The reason SQLite gives for a failed call, as a Chinese text for the operator's messages. The
// engine's own words go to the log, where a developer looks for them.
QString engineReason(int resultCode, const QString& engineText);

// The reason of the last failed call on `db`.
QString engineReason(sqlite3* db);

} // namespace records
