#pragma once

#include <QString>

// Writes a complete fresh data directory into `dir` (created when missing): the shipped tables with their
// first records, the category lists, the diary and address-book folders and the shipped files. The store
// is built in a staging folder inside `dir` and moved into place with the member table last, so a failed
// install leaves nothing that looks like a data directory. Refuses a `dir` that already holds a member
// table or any other entry of the store.
bool installDataDirectory(const QString& dir, QString* error);
