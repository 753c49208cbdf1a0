// The spreadsheet import of a full BIFF8 worksheet (65 535 rows: 65 534 members under the header row) into
// an empty member table, beside the sqlite3 shell doing the same work on the same rows from a CSV file (the
// same stored records and memo rows after the same checks, in one transaction) and, for reference, the
// shell's plain .import of the rows into a table of the sheet's columns; and the merge of a 100 000-member
// folder into a member table of 100 000 others.
#include "bench/BenchDataDirectory.h"
#include "common/MemberRecord.h"
#include "common/export/SpreadsheetWriter.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "reporting/logic/MergeData.h"
#include "reporting/logic/SpreadsheetImport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <random>

#include <sys/resource.h>

namespace {

using benchmembers::benchDirectory;

const QList<int> sheetPositions { 1, 2, 3, 4, 5, 17, 19, 21 };

// The rows of the full worksheet: a header row and 65 534 generated members with eight columns. A few
// rows are left out by the import's checks: every 1000th repeats the card number of the row before, the
// 500th of each thousand has none, the 250th of each five thousand only white space, and row 30 000 is empty.
const QList<QStringList>& fullRows()
{
    static QList<QStringList> rows;
    if (!rows.isEmpty())
        return rows;
    QStringList header;
    for (int p : sheetPositions)
        header << member::fieldName(p);
    rows << header;
    const int card = int(sheetPositions.indexOf(member::cardNumberPosition));
    std::mt19937 rng(65535);
    for (int i = 1; i < 65535; ++i) {
        const QList<records::Value> member = benchmembers::generatedMember(rng, i);
        QStringList row;
        for (int p : sheetPositions)
            row << member[p - 1].text();
        if (i % 1000 == 0)
            row[card] = rows.last()[card];
        else if (i % 1000 == 500)
            row[card].clear();
        else if (i % 5000 == 250)
            row[card] = QStringLiteral(" \u3000 ");
        if (i == 30000)
            row = QStringList(row.size(), QString());
        rows << row;
    }
    return rows;
}

// The worksheet as our export writes it (shared strings).
QString fullWorkbook()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    SpreadsheetWriter writer(fullRows().first());
    for (qsizetype r = 1; r < fullRows().size(); ++r)
        writer.addRow(fullRows()[r]);
    path = benchDirectory() + QStringLiteral("/full.xls");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.fileBytes()) <= 0)
        path.clear();
    return path;
}

// The same sheet as a CSV file (header line first), every value quoted.
QString fullCsv()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = benchDirectory() + QStringLiteral("/full.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray out;
    for (const QStringList& row : fullRows()) {
        QStringList quoted;
        for (const QString& cell : row)
            quoted << QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                    + QLatin1Char('"');
        out += quoted.join(QLatin1Char(',')).toUtf8() + "\n";
    }
    file.write(out);
    return path;
}

QList<spreadsheetimport::ColumnMapping> fullMapping()
{
    QList<spreadsheetimport::ColumnMapping> mappings;
    for (int i = 0; i < sheetPositions.size(); ++i)
        mappings.append({ member::fieldName(sheetPositions[i]), i + 1, member::fieldName(sheetPositions[i]) });
    return mappings;
}

// A data directory of its own as the current directory, with an empty member table.
QString dataDirectory()
{
    const QString dir = benchDirectory() + QStringLiteral("/data");
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
    return dir;
}

void BM_ImportFullWorksheet(benchmark::State& state)
{
    const QString workbook = fullWorkbook();
    dataDirectory();
    const QString path = datastore::dataPath(datastore::memberTable);
    int imported = 0;
    // Steady: after one import of the run untimed.
    if (!benchmembers::firstRunOnly()) {
        records::RecordTable::createTable(path, member::fieldDefinitions());
        spreadsheetimport::importMembers(workbook, fullMapping());
    }
    for (auto _ : state) {
        state.PauseTiming();
        records::RecordTable::createTable(path, member::fieldDefinitions());
        state.ResumeTiming();
        const auto result = spreadsheetimport::importMembers(workbook, fullMapping());
        if (result.status != spreadsheetimport::ImportStatus::Imported)
            state.SkipWithError(result.error.toUtf8().constData());
        imported = result.counts.imported;
    }
    state.counters["imported"] = imported;
}
BENCHMARK(BM_ImportFullWorksheet)->Unit(benchmark::kMillisecond)->Iterations(benchmembers::firstRunOnly() ? 1 : 3);

// 选择 on a workbook of many sheets, Sheet1 to SheetN under one header row (one member each, as the export
// writes a sheet of one row): the header rows of all of them are compared once, so the time grows with the
// number of sheets, not with its square.
void BM_HeadersOfManySheets(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    SpreadsheetWriter writer({ QStringLiteral("卡号"), QStringLiteral("姓名") }, 1);
    for (int i = 0; i < sheets; ++i)
        writer.addRow({ QStringLiteral("M%1").arg(i), QStringLiteral("会员%1").arg(i) });
    const QString path = benchDirectory() + QStringLiteral("/sheets-%1.xls").arg(sheets);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.fileBytes()) <= 0)
        return state.SkipWithError("cannot write the workbook");
    file.close();
    int found = 0;
    for (auto _ : state) {
        QString error;
        const auto headers = spreadsheetimport::readWorksheetHeaders(path, &error);
        if (!headers)
            return state.SkipWithError(error.toUtf8().constData());
        found = int(headers->sheetNames.size());
    }
    state.counters["sheets"] = found;
}
BENCHMARK(BM_HeadersOfManySheets)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmembers::firstRunOnly() ? 1 : 3);

// The engine's part of the import: the rows of the full worksheet added to an empty member table in one
// transaction, with the eight fields the import maps (bench/engine_sqlite_compare.sh sets the shell's
// .import of the same rows beside it).
void BM_AddWorksheetRows(benchmark::State& state)
{
    static const QList<int> positions { 1, 2, 3, 4, 5, 17, 19, 21 };
    std::mt19937 rng(65535);
    QList<QList<records::Value>> rows;
    for (int i = 1; i < 65535; ++i) {
        const QList<records::Value> member = benchmembers::generatedMember(rng, i);
        QList<records::Value> row(member::fieldCount);
        for (int p : positions)
            row[p - 1] = member[p - 1];
        rows << row;
    }
    dataDirectory();
    const QString path = datastore::dataPath(datastore::memberTable);
    for (auto _ : state) {
        state.PauseTiming();
        records::RecordTable::createTable(path, member::fieldDefinitions());
        state.ResumeTiming();
        records::RecordTable table;
        table.open(path);
        table.beginTransaction();
        for (const auto& row : rows)
            if (!table.addRecord(row))
                state.SkipWithError(table.errorString().toUtf8().constData());
        table.commitTransaction();
    }
}
BENCHMARK(BM_AddWorksheetRows)->Unit(benchmark::kMillisecond)->Iterations(benchmembers::firstRunOnly() ? 1 : 3);

// Copies the table `from` (both files) to `to`.
void copyTable(const QString& from, const QString& to)
{
    for (const char* ext : { ".edb", ".edt" }) {
        QFile::remove(to + QLatin1String(ext));
        QFile::copy(from + QLatin1String(ext), to + QLatin1String(ext));
    }
}

// The sqlite3 shell's side of the import: the engine's SQL functions (md_gb18030_length) as the extension
// built beside the benchmarks.
QString shellProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

QString shellExtension()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/gb18030collation");
}

// An empty member table as the engine creates it (empty_members.edb/.edt), the shell's starting point.
QString emptyMemberTable()
{
    static QString path;
    if (path.isEmpty()) {
        path = benchDirectory() + QStringLiteral("/empty_members");
        if (!records::RecordTable::createTable(path, member::fieldDefinitions()))
            path.clear();
    }
    return path;
}

// The statements that make the shell do the import's work on the member table open as `main`, with its
// memo file `memo` and the worksheet's rows as the CSV file `csv`: the rows read into a temporary table in
// the transaction of the write; every value's GB18030 length against its field's size (the import cuts what
// is longer; these rows need no cut); the rows counted that have no value, no card number, or one stored or
// met before; each remaining row's first card number kept through an index of the card numbers; the rows
// stored as records numbered on from the last one, empty cells as blank fields, each with its memo row; one
// commit, with the journal and the syncs of the engine's own connections.
QString shellImportStatements(const QString& memo, const QString& csv)
{
    // What QChar::isSpace counts as white space, as character codes; a blank text starts with one.
    const QString spaces = QStringLiteral(
        "9,10,11,12,13,32,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,"
        "12288");
    const records::FieldDefinitions fields = member::fieldDefinitions();
    QStringList sheetColumns, fieldColumns, values, tooLong, empty;
    for (int i = 0; i < sheetPositions.size(); ++i) {
        const int p = sheetPositions[i];
        const QString c = QStringLiteral("c%1").arg(i + 1);
        const int size = fields[p - 1].size;
        sheetColumns << c + QStringLiteral(" TEXT");
        fieldColumns << QStringLiteral("f%1").arg(p);
        values << QStringLiteral("nullif(s.%1, '')").arg(c);
        tooLong << QStringLiteral("(md_gb18030_length(%1) > %2)").arg(c).arg(size);
        empty << QStringLiteral("%1 = ''").arg(c);
    }
    const QString card = QStringLiteral("c%1").arg(sheetPositions.indexOf(member::cardNumberPosition) + 1);
    const QString blank
        = QStringLiteral("(%1 = '' OR (unicode(%1) IN (%2) AND trim(%1, char(%2)) = ''))").arg(card, spaces);
    return QStringLiteral(
        "ATTACH '%1' AS m;\n"
        "PRAGMA main.journal_mode=DELETE; PRAGMA m.journal_mode=DELETE; PRAGMA synchronous=FULL;\n"
        "PRAGMA temp_store=MEMORY;\n"
        "BEGIN IMMEDIATE;\n"
        "CREATE TEMP TABLE sheet(%2);\n"
        ".import --csv --skip 1 --schema temp '%3' sheet\n"
        "SELECT sum(%6) FROM temp.sheet;\n"
        "CREATE TEMP TABLE cards(k TEXT PRIMARY KEY, n INTEGER) WITHOUT ROWID;\n"
        "INSERT OR IGNORE INTO temp.cards(k) SELECT f2 FROM main.records WHERE f2 IS NOT NULL;\n"
        "INSERT OR IGNORE INTO temp.cards(k, n) SELECT %7, rowid FROM temp.sheet WHERE NOT %5 ORDER BY rowid;\n"
        "SELECT count(*) FILTER (WHERE %4), count(*) FILTER (WHERE %5 AND NOT (%4)),"
        " count(*) FILTER (WHERE NOT %5) - (SELECT count(*) FROM temp.cards WHERE n IS NOT NULL) FROM temp.sheet;\n"
        "CREATE TEMP TABLE start AS SELECT coalesce(max(rid), 0) AS rid FROM main.records;\n"
        "INSERT INTO main.records(del,%8) SELECT 0,%9 FROM temp.sheet s"
        " JOIN temp.cards k ON k.k = s.%7 AND k.n = s.rowid ORDER BY s.rowid;\n"
        "INSERT INTO m.memo(rid) SELECT rid FROM main.records WHERE rid > (SELECT rid FROM temp.start);\n"
        "COMMIT;\n")
        .arg(memo, sheetColumns.join(QLatin1Char(',')), csv, empty.join(QStringLiteral(" AND ")), blank,
            tooLong.join(QStringLiteral(" + ")), card, fieldColumns.join(QLatin1Char(',')),
            values.join(QLatin1Char(',')));
}

// Writes the shell's import script (shell_import.sql, for bench/engine_sqlite_compare.sh too) for the member
// table shell_imported.edb/.edt of the bench folder; the file's path.
QString shellImportScript()
{
    const QString csv = fullCsv();
    const QString base = benchDirectory() + QStringLiteral("/shell_imported");
    const QString script = benchDirectory() + QStringLiteral("/shell_import.sql");
    QFile file(script);
    if (csv.isEmpty() || !file.open(QIODevice::WriteOnly)
        || file.write(shellImportStatements(base + QStringLiteral(".edt"), csv).toUtf8()) <= 0)
        return {};
    return script;
}

// Runs the shell on `database` with `script` as its input; the CPU time it took (ms), or a negative number
// when it failed (the reason in `error`).
double runShell(const QStringList& arguments, const QByteArray& script, QByteArray* error)
{
    rusage before {};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess process;
    process.start(shellProgram(), arguments);
    process.write(script);
    process.closeWriteChannel();
    const bool done
        = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    const QByteArray stderrText = process.readAllStandardError();
    if (!done || !stderrText.isEmpty()) {
        *error = stderrText.isEmpty() ? QByteArray("the shell failed") : stderrText;
        return -1;
    }
    rusage after {};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);
}

// The sqlite3 shell doing the import's work on the same rows (read from CSV): an empty member table of the
// engine's layout filled with the same stored records and memo rows, in one transaction, after the same
// checks (the shell's start included, a few milliseconds). shell_cpu_ms: the shell's CPU time.
void BM_ShellImportSameWork(benchmark::State& state)
{
    if (shellProgram().isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    const QString empty = emptyMemberTable();
    const QString script = shellImportScript();
    if (empty.isEmpty() || script.isEmpty()) {
        state.SkipWithError("cannot write the shell's files");
        return;
    }
    const QString base = benchDirectory() + QStringLiteral("/shell_imported");
    QFile input(script);
    input.open(QIODevice::ReadOnly);
    const QByteArray statements = input.readAll();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyTable(empty, base);
        state.ResumeTiming();
        QByteArray error;
        const double ms = runShell({ QStringLiteral("-batch"), QStringLiteral("-cmd"),
                                       QStringLiteral(".load ") + shellExtension(), base + QStringLiteral(".edb") },
            statements, &error);
        if (ms < 0) {
            state.SkipWithError(error.constData());
            return;
        }
        cpu += ms;
    }
    state.counters["shell_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_ShellImportSameWork)->Unit(benchmark::kMillisecond)->Iterations(3);

// For reference only, less work than the import does: the shell loading the same rows from CSV in one
// transaction into a new plain table of the sheet's eight columns (no member layout, no memo rows, no
// checks).
void BM_ShellImportCsvPlain(benchmark::State& state)
{
    const QString csv = fullCsv();
    if (shellProgram().isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    QStringList columns;
    for (int p : sheetPositions)
        columns << QStringLiteral("\"%1\" TEXT").arg(member::fieldName(p));
    const QString script = QStringLiteral("CREATE TABLE t(%1);\nBEGIN;\n.import --csv --skip 1 '%2' t\nCOMMIT;\n")
                               .arg(columns.join(QLatin1Char(',')), csv);
    const QString database = benchDirectory() + QStringLiteral("/shell.db");
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(database);
        state.ResumeTiming();
        QByteArray error;
        const double ms = runShell({ database }, script.toUtf8(), &error);
        if (ms < 0) {
            state.SkipWithError(error.constData());
            return;
        }
        cpu += ms;
    }
    state.counters["shell_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_ShellImportCsvPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

// Members K0000000 … of `count`, with card numbers from `firstCard` on; a table of an earlier run that holds
// them is kept (a million members take a while to generate).
void writeMembers(const QString& path, int count, int firstCard)
{
    {
        records::RecordTable kept;
        if (kept.open(path) && kept.recordCount() == count && kept.firstRecord()
            && kept.readField(member::cardNumberPosition).text()
                == QStringLiteral("K%1").arg(firstCard, 7, 10, QLatin1Char('0')))
            return;
    }
    records::RecordTable::createTable(path, member::fieldDefinitions());
    records::RecordTable table;
    table.open(path);
    std::mt19937 rng(count + firstCard);
    table.beginTransaction();
    for (int i = 0; i < count; ++i)
        table.addRecord(benchmembers::generatedMember(rng, firstCard + i));
    table.commitTransaction();
}

// range(0) members in the folder; range(1) of them have card numbers stored already.
void BM_MergeFolder(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int overlap = int(state.range(1));
    const QString dir = dataDirectory();
    const QString folder = benchDirectory() + QStringLiteral("/backup");
    QDir().mkpath(folder);
    const QString storedMaster = benchDirectory() + QStringLiteral("/stored_master");
    const QString sourceMaster = benchDirectory() + QStringLiteral("/source_master");
    writeMembers(storedMaster, count, 0);
    writeMembers(sourceMaster, count, count - overlap);
    int appended = 0;
    const auto prepare = [&] {
        copyTable(storedMaster, dir + QLatin1Char('/') + datastore::memberTable);
        for (const char* ext : { "/1.edb", "/1.edt" })
            QFile::remove(folder + QLatin1String(ext));
        copyTable(sourceMaster, folder + QLatin1Char('/') + datastore::memberTable);
    };
    // Steady: after one merge of the run untimed.
    if (!benchmembers::firstRunOnly()) {
        prepare();
        mergedata::mergeDataFolder(folder);
    }
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const mergedata::MergeResult result = mergedata::mergeDataFolder(folder);
        if (result.status != mergedata::MergeStatus::Merged)
            state.SkipWithError(result.error.toUtf8().constData());
        appended = result.appended;
    }
    state.counters["appended"] = appended;
}
BENCHMARK(BM_MergeFolder)
    ->Args({ 1000, 0 })
    ->Args({ 10000, 0 })
    ->Args({ 100000, 0 })
    ->Args({ 100000, 1000 })
    ->Apply([](benchmark::internal::Benchmark* b) {
        if (benchmembers::extraMemberCount() > 0)
            b->Args({ benchmembers::extraMemberCount(), 0 });
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmembers::firstRunOnly() ? 1 : 3);

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
