#pragma once

#include "common/records/RecordTable.h"

#include <QStringView>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace records::storage {

// Writes `text` as UTF-8 to `out` (room for three bytes per UTF-16 unit), byte for byte as
// QString::toUtf8 writes it (a lone surrogate as '?'); the number of bytes written.
qsizetype writeUtf8(char* out, QStringView text);

// The statements that add records one after another to a table of one layout (addRecord; an import adds
// tens of thousands in one transaction). Prepared once; a field is bound again only where its value is
// given, or where it turns blank after a value; texts are bound as UTF-8 straight from one buffer of the
// record, without a copy of their own.
class RecordInserter
{
public:
    // For the record file `main` and, when `withMemo`, the memo file `m` of the connection.
    RecordInserter(sqlite3* db, const FieldDefinitions& fields, bool withMemo);
    ~RecordInserter();
    RecordInserter(const RecordInserter&) = delete;
    RecordInserter& operator=(const RecordInserter&) = delete;

    bool ok() const;
    bool writesMemo() const { return m_memo != nullptr; }
    // Inserts `values` (the fields beyond them blank) as record `rid`, not deleted, into the record file and
    // the memo file. False when SQLite refused a row; its reason is the connection's error, and a record row
    // written before the memo row failed stays in the transaction.
    bool insert(qint64 rid, const QList<Value>& values);

private:
    // One statement and the fields it binds, in the order of its parameters after the leading ones.
    struct Part
    {
        sqlite3_stmt* statement = nullptr;
        int firstField = 0; // parameter index of fields[0]
        std::vector<int> fields;
        std::vector<char> blank; // per field: whether the statement holds NULL for it
    };
    // A field's value made ready for binding: nothing, UTF-8 in m_utf8 at `offset`, or another value.
    struct Prepared
    {
        enum Kind : uint8_t { Blank, Utf8, Other } kind = Blank;
        const QString* text = nullptr; // of a text value
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    std::unique_ptr<Part> preparePart(sqlite3* db, const FieldDefinitions& fields, bool memo);
    void forgetBindings(Part* part);
    bool bindAndStep(Part& part, qint64 rid, const QList<Value>& values);

    std::string m_utf8; // the texts of the record being inserted (its size is the room); parameters point into it
    std::vector<Prepared> m_prepared; // per field
    std::unique_ptr<Part> m_main;
    std::unique_ptr<Part> m_memo;
};

} // namespace records::storage
