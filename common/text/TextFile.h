#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Plain text files of the programs: GB18030, one value per line, every line ended by CR LF.
namespace textfile {

struct ReadResult
{
    bool ok = false;
    QStringList lines;
    QString error;
    // True when the file held bytes that are no GB18030 (read as U+FFFD; the file is not changed).
    bool hadInvalidBytes = false;
    // The whole file's text, filled by readText only.
    QString text;
};

// Reads every line; a last line without CR LF reads the same as with it; a lone LF also ends a line.
// With `createIfMissing`, a missing file is created empty and reads as no lines (ok, lines empty); when it
// cannot be created, ok is false with `error` set and the lines are empty all the same.
ReadResult readLines(const QString& path, bool createIfMissing = false);
// Writes every line with CR LF through a temporary file: a failed write leaves the old file whole.
// A line holding CR or LF is refused (it would read back as two values).
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);
// The whole file as a text (for the calendar text and similar).
ReadResult readText(const QString& path);

// The whole file's bytes; false (with `error` giving the reason in Chinese) when it cannot be read.
bool readFileBytes(const QString& path, QByteArray* bytes, QString* error = nullptr);

// The lines of raw file bytes, without their CR LF or LF; a last line without an ending counts the same.
QList<QByteArray> splitLines(const QByteArray& bytes);
// Replaces the whole file by `bytes` through a temporary file beside it; false (with `error`) when the file
// or its folder cannot be written, the old file then being unchanged.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace textfile
