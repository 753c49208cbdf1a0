#pragma once

#include <QByteArray>
#include <QString>

// The one GB18030 codec of the programs. GB18030 is byte-identical to GBK for every GBK character and
// encodes every other character too, so nothing is lost. Text files (category lists, kqzt.ini, exports)
// are written in it, and lengths the programs count in bytes are GB18030 byte counts.
namespace gb18030 {

QByteArray encode(const QString& text);
// Decodes GB18030 bytes; a byte sequence that is no GB18030 becomes U+FFFD, never an error.
QString decode(const QByteArray& bytes);
// True when `bytes` is valid GB18030 throughout.
bool isValid(const QByteArray& bytes);
// Length of `text` in GB18030 bytes (1 for ASCII, 2 for GBK characters, 4 for the rest).
int byteLength(const QString& text);
// Length in bytes of the character starting at `text[index]` (a surrogate pair counts as one).
int charByteLength(const QString& text, int index);

} // namespace gb18030
