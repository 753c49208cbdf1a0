#pragma once

#include <QByteArrayView>

#include <optional>

struct sqlite3;

// What the record engine adds to each SQLite connection, so that conditions and sorts run inside SQLite
// give the answers of the engine's C++ routines:
// - the collation "gb18030": texts in the order of their GB18030 bytes (the order sortTableByKey gives);
// - the function md_datetime(text): the date-time value that toDateTime reads from a stored date text,
//   NULL where it reads none (a NULL text reads as the empty text);
// - the function md_gb18030_length(text): the text's length in GB18030 bytes (what a text field's size
//   limits), NULL for NULL.
namespace records::sqlfunctions {

bool registerAll(sqlite3* db);

// Compares two UTF-8 texts as their GB18030 encodings compare byte by byte (<0, 0, >0).
int compareGb18030(QByteArrayView a, QByteArrayView b);
// The length in GB18030 bytes of a UTF-8 text, as gb18030::byteLength counts it.
qint64 gb18030Length(QByteArrayView utf8);
// The longest start of a UTF-8 text whose GB18030 length is at most `limit` bytes, never splitting a
// character (as text::leftText cuts): its length in UTF-8 bytes; `length` gets its GB18030 length.
qsizetype gb18030Prefix(QByteArrayView utf8, qint64 limit, qint64* length);
// The date-time value of a stored date text in UTF-8, as datetime::toDateTime reads it.
std::optional<double> storedDateTime(QByteArrayView utf8);

} // namespace records::sqlfunctions
