#pragma once

#include <QString>
#include <QStringList>

// Plain text files of the programs: GB18030, one value per line, every line ended by CR LF.
namespace textfile {

struct ReadResult {
    bool ok = false;
    QStringList lines;
    QString error;
    // True when the file held bytes that are no GB18030 (read as U+FFFD; the file is not changed).
    bool hadInvalidBytes = false;
};

// Reads every line; a last line without CR LF reads the same as with it; a lone LF also ends a line.
// With `createIfMissing`, a missing file is created empty and reads as no lines.
ReadResult readLines(const QString& path, bool createIfMissing = false);
// Writes every line with CR LF through a temporary file: a failed write leaves the old file whole.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);
// The whole file as a text (for the calendar text and similar).
ReadResult readText(const QString& path);

} // namespace textfile
