// A loadable extension that gives the sqlite3 shell what the record engine adds to its connections (the
// collation "gb18030" and md_datetime()), so that bench/engine_sqlite_compare.sh can have the shell do
// exactly the engine's work: sqlite3 -cmd ".load build/bin/gb18030collation" ...
//
// For the comparison's own timing it also gives the shell a clock and a file move, so that the shell's
// time of an operation covers what the engine's covers: its new files created, written, closed and moved
// over the previous result.
//   SELECT md_bench_start();          -- starts the clock (wall and the process's CPU time)
//   SELECT md_bench_stop();           -- "Bench time: WALL CPU", milliseconds since the start
//   SELECT md_rename('from', 'to');   -- rename(2), replacing 'to'; an error names the failure
//   SELECT md_gb18030(text);          -- the text's GB18030 bytes, as the engine's text export writes them
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "common/records/SqlFunctions.h"
#include "common/text/Gb18030.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

timespec startedWall {};
timespec startedCpu {};

double millisecondsSince(clockid_t clock, const timespec& start)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec - start.tv_sec) * 1e3 + double(now.tv_nsec - start.tv_nsec) / 1e6;
}

void benchStart(sqlite3_context* context, int, sqlite3_value**)
{
    clock_gettime(CLOCK_MONOTONIC, &startedWall);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &startedCpu);
    sqlite3_result_null(context);
}

void benchStop(sqlite3_context* context, int, sqlite3_value**)
{
    const double wall = millisecondsSince(CLOCK_MONOTONIC, startedWall);
    const double cpu = millisecondsSince(CLOCK_PROCESS_CPUTIME_ID, startedCpu);
    char text[80];
    std::snprintf(text, sizeof text, "Bench time: %.3f %.3f", wall, cpu);
    sqlite3_result_text(context, text, -1, SQLITE_TRANSIENT);
}

void renameFile(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* from = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* to = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!from || !to) {
        sqlite3_result_error(context, "md_rename: two file names are needed", -1);
        return;
    }
    if (std::rename(from, to) != 0) {
        sqlite3_result_error(context, std::strerror(errno), -1);
        return;
    }
    sqlite3_result_int(context, 1);
}

void gb18030Bytes(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray bytes = gb18030::encode(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
    sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (!records::sqlfunctions::registerAll(db))
        return SQLITE_ERROR;
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    if (sqlite3_create_function(db, "md_bench_start", 0, flags, nullptr, benchStart, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function(db, "md_bench_stop", 0, flags, nullptr, benchStop, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function(db, "md_rename", 2, flags, nullptr, renameFile, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_function(
               db, "md_gb18030", 1, flags | SQLITE_DETERMINISTIC, nullptr, gb18030Bytes, nullptr, nullptr)
            != SQLITE_OK)
        return SQLITE_ERROR;
    return SQLITE_OK;
}
