#pragma once

#include "common/export/ExportProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The text export: one line per record of a table, GB18030 text with CR LF line ends and no header line.
namespace textexport {

enum class Mode {
    BlankSeparated, // every value followed by four spaces
    FixedWidth, // every value cut or padded with spaces to exactly `width` bytes
    Separated, // every value followed by `separator`, quoted where it needs it; an empty one joins the values
};

struct Options
{
    Mode mode = Mode::BlankSeparated;
    int width = 10;
    QString separator = QStringLiteral(",");
};

// Narrowest fixed width: a Chinese character takes two bytes.
constexpr int minimumWidth = 2;

// The width typed for the fixed-width mode: a whole number of at least 2, else nothing.
std::optional<int> parseWidth(const QString& typed);

// The bytes of one record's line, its CR LF included. In the separated mode a value holding the
// separator, a double quote, CR or LF is put in double quotes with its quotes doubled (with an empty
// separator the values stand joined, as they are); in the fixed
// mode the cut falls before a character that would not fit whole, and spaces fill the rest.
QByteArray recordLine(const QStringList& values, const Options& options);

struct Result
{
    bool ok = false;
    bool sourceNotOpened = false;
    bool cancelled = false; // by the user, at a step of `progress`: nothing written
    QString error; // why, in the program's language
    int recordCount = 0;
};

// Writes every record of the table at `sourceTable` into `targetPath`, fields in table order, in one
// pass over the table; the file is written beside the target and renamed into place, so a failed
// write leaves an earlier file whole. `progress` gets the record count as maximum and steps per record.
Result exportTableToText(
    const QString& sourceTable, const QString& targetPath, const Options& options, const ExportProgress& progress = {});

} // namespace textexport
