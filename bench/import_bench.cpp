// The spreadsheet import of a full BIFF8 worksheet (65 535 rows: 65 534 members under the header row) into
// an empty member table, beside the sqlite3 shell loading the same rows from a CSV file (.import in one
// transaction into a table of the sheet's columns), and the merge of a 100 000-member folder into a member
// table of 100 000 others.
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

namespace {

using benchmembers::benchDirectory;

const QList<int> sheetPositions { 1, 2, 3, 4, 5, 17, 19, 21 };

// The rows of the full worksheet: a header row and 65 534 generated members with eight columns.
const QList<QStringList>& fullRows()
{
    static QList<QStringList> rows;
    if (!rows.isEmpty())
        return rows;
    QStringList header;
    for (int p : sheetPositions)
        header << member::fieldName(p);
    rows << header;
    std::mt19937 rng(65535);
    for (int i = 1; i < 65535; ++i) {
        const QList<records::Value> member = benchmembers::generatedMember(rng, i);
        QStringList row;
        for (int p : sheetPositions)
            row << member[p - 1].text();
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
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        records::RecordTable::createTable(datastore::dataPath(datastore::memberTable), member::fieldDefinitions());
        state.ResumeTiming();
        const auto result = spreadsheetimport::importMembers(workbook, fullMapping());
        if (result.status != spreadsheetimport::ImportStatus::Imported)
            state.SkipWithError(result.error.toUtf8().constData());
        imported = result.counts.imported;
    }
    state.counters["imported"] = imported;
}
BENCHMARK(BM_ImportFullWorksheet)->Unit(benchmark::kMillisecond)->Iterations(benchmembers::firstRunOnly() ? 1 : 3);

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

// The sqlite3 shell loading the same rows from CSV in one transaction into a new table of the sheet's
// columns (the shell's start included, a few milliseconds).
void BM_ShellImportCsv(benchmark::State& state)
{
    const QString csv = fullCsv();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    QStringList columns;
    for (int p : sheetPositions)
        columns << QStringLiteral("\"%1\" TEXT").arg(member::fieldName(p));
    const QString script = QStringLiteral("CREATE TABLE t(%1);\nBEGIN;\n.import --csv --skip 1 '%2' t\nCOMMIT;\n")
                               .arg(columns.join(QLatin1Char(',')), csv);
    const QString database = benchDirectory() + QStringLiteral("/shell.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(database);
        state.ResumeTiming();
        QProcess process;
        process.start(shell, { database });
        process.write(script.toUtf8());
        process.closeWriteChannel();
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError(process.readAllStandardError().constData());
    }
}
BENCHMARK(BM_ShellImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// Members K0000000 … of `count`, with card numbers from `firstCard` on.
void writeMembers(const QString& path, int count, int firstCard)
{
    records::RecordTable::createTable(path, member::fieldDefinitions());
    records::RecordTable table;
    table.open(path);
    std::mt19937 rng(count + firstCard);
    table.beginTransaction();
    for (int i = 0; i < count; ++i)
        table.addRecord(benchmembers::generatedMember(rng, firstCard + i));
    table.commitTransaction();
}

void copyTable(const QString& from, const QString& to)
{
    for (const char* ext : { ".edb", ".edt" }) {
        QFile::remove(to + QLatin1String(ext));
        QFile::copy(from + QLatin1String(ext), to + QLatin1String(ext));
    }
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
    for (auto _ : state) {
        state.PauseTiming();
        copyTable(storedMaster, dir + QLatin1Char('/') + datastore::memberTable);
        for (const char* ext : { "/1.edb", "/1.edt" })
            QFile::remove(folder + QLatin1String(ext));
        copyTable(sourceMaster, folder + QLatin1Char('/') + datastore::memberTable);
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
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmembers::firstRunOnly() ? 1 : 3);

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
