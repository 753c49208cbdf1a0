#pragma once

#include <QString>

// The ini file of the programs (kqzt.ini): GB18030 text, "[section]" lines and "key=value" lines.
// Every read names a default, used when the file, the section or the key is missing; every write
// replaces the value at once through a temporary file, so a failed write leaves the old file whole.
// A file with garbage lines still gives every key it does hold; the garbage is kept on rewrite.
namespace ini {

QString readIniValue(const QString& path, const QString& section, const QString& key, const QString& defaultValue);
// False (with `error` set) when the file cannot be written; the old file is then unchanged.
bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value,
    QString* error = nullptr);

} // namespace ini
