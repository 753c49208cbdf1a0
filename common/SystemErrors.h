#pragma once

#include <QString>

class QIODevice;

// The reasons of failed file and folder operations, as short Chinese texts for the operator's messages. The
// system's own words go to the log with the error number, where a developer looks for them.
namespace systemerrors {

enum class Access { Read, Write };

// The reason for the error number a failed system call left in errno. A missing path reads as a missing file
// when reading and as a missing folder when writing. A number without a reason of its own keeps its number.
QString reason(int errorNumber, Access access = Access::Write);

// Why a file cannot be written at `path`, found by looking at its folder: missing, on a read-only file
// system, full, or closed to this user. Empty when the folder shows no such reason.
QString probeWriteReason(const QString& path);

// The reason of a failed step on `device`: from `errorNumber` (errno caught right after the step) when it is
// set; else, for a file, from a look at its folder; else the device's kind of failure.
QString deviceReason(const QIODevice& device, int errorNumber, Access access = Access::Write);

} // namespace systemerrors
