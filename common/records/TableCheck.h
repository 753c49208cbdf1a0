#pragma once

#include <QString>

namespace records {

// Checks the files of the table at `path` (without extension) beyond what opening it reads: every page of
// the record file, and the memo file's length against the length its header gives. Empty when both are
// whole, else the damage: the file and the reason, in Chinese. Reads only.
QString damageOfTableFiles(const QString& path);

} // namespace records
