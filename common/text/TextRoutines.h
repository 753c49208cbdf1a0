#pragma once

#include <QString>
#include <QStringList>

// Text routines of the programs. Lengths and positions counted in bytes are GB18030 byte counts;
// a cut never splits a character.
namespace text {

int textLength(const QString& text);
// The longest start of `text` of at most `bytes` bytes (empty for 0 or less).
QString leftText(const QString& text, int bytes);
// The longest end of `text` of at most `bytes` bytes.
QString rightText(const QString& text, int bytes);
// `text` without any blank (ASCII blanks, tabs and the full-width blank U+3000).
QString removeAllSpaces(const QString& text);
// 1-based character position of `needle` in `haystack` from `from` (1-based), 0 when absent. Matches
// whole characters only, so no part of a Chinese character ever matches a letter. Positions count the
// text's QChars (a character outside the BMP takes two), not bytes.
int findText(const QString& haystack, const QString& needle, int from = 1, bool ignoreCase = false);
// The number a text spells (leading and trailing blanks allowed, decimal point, sign); 0 when it is none.
double toNumber(const QString& text);
// The text of a number: integers without a decimal point, others with up to 15 significant digits.
QString toText(double number);

} // namespace text
