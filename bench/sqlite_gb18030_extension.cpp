// A loadable extension that gives the sqlite3 shell what the record engine adds to its connections (the
// collation "gb18030" and md_datetime()), so that bench/engine_sqlite_compare.sh can have the shell do
// exactly the engine's work: sqlite3 -cmd ".load build/bin/gb18030collation" ...
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "common/records/SqlFunctions.h"

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    return records::sqlfunctions::registerAll(db) ? SQLITE_OK : SQLITE_ERROR;
}
