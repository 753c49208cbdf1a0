// Snapshot and export of 1k / 10k / 100k generated members: the snapshot lsk (also over members with
// 20 KB photos, which it leaves out), the export table, the text export in each mode, the CSV and the .xls
// workbook, each from the whole export table; and the CSV of a kept export table that
// bench/engine_sqlite_compare.sh also has the sqlite3 shell write.
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "common/MemberRecord.h"
#include "common/export/SpreadsheetWriter.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "reporting/logic/MemberSnapshot.h"
#include "reporting/logic/TextExportWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

// A data directory with `count` generated members, the current directory while it lives.
class BenchDataDirectory
{
public:
    // With `photoBytes`, every member has a photo of that size, as a real archive does.
    explicit BenchDataDirectory(int count, int photoBytes = 0)
    {
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        const QString path = datastore::dataPath(datastore::memberTable);
        if (photoBytes == 0) {
            benchmembers::writeGeneratedMemberTable(path, count);
            return;
        }
        records::RecordTable::createTable(path, member::fieldDefinitions());
        records::RecordTable table;
        table.open(path);
        std::mt19937 rng(count);
        const QByteArray photo(photoBytes, 'j');
        table.beginTransaction();
        for (int i = 0; i < count; ++i) {
            QList<records::Value> values = benchmembers::generatedMember(rng, i);
            values[member::photoPosition - 1] = records::Value(photo);
            table.addRecord(values);
        }
        table.commitTransaction();
    }
    ~BenchDataDirectory() { QDir::setCurrent(m_previous); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The export table as a full export makes it: every member, the 29 exportable fields.
void makeExportTable()
{
    membersnapshot::snapshotSelectedMembers({});
    membersnapshot::copySnapshotToExportTable(membersnapshot::snapshotFieldNames());
}

void BM_SnapshotAllMembers(benchmark::State& state)
{
    BenchDataDirectory dir(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(membersnapshot::snapshotSelectedMembers({}));
}

void BM_SnapshotAllMembersWithPhotos(benchmark::State& state)
{
    BenchDataDirectory dir(int(state.range(0)), 20 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(membersnapshot::snapshotSelectedMembers({}));
}

void BM_SnapshotOneCategory(benchmark::State& state)
{
    BenchDataDirectory dir(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            membersnapshot::snapshotSelectedMembers({ QStringLiteral("学历"), QStringLiteral("本科") }));
}

void BM_ExportTable(benchmark::State& state)
{
    BenchDataDirectory dir(int(state.range(0)));
    membersnapshot::snapshotSelectedMembers({});
    for (auto _ : state)
        benchmark::DoNotOptimize(membersnapshot::copySnapshotToExportTable(membersnapshot::snapshotFieldNames()));
}

void textExport(benchmark::State& state, const textexport::Options& options, const char* file)
{
    BenchDataDirectory dir(int(state.range(0)));
    makeExportTable();
    for (auto _ : state) {
        const textexport::Result result = textexport::exportTableToText(
            datastore::dataPath(membersnapshot::exportTable), dir.file(QString::fromUtf8(file)), options);
        if (!result.ok)
            state.SkipWithError(result.error.toUtf8().constData());
    }
}

void BM_TextBlankSeparated(benchmark::State& state)
{
    textExport(state, { textexport::Mode::BlankSeparated, 0, {} }, "会员档案.txt");
}

void BM_TextFixedWidth(benchmark::State& state)
{
    textExport(state, { textexport::Mode::FixedWidth, 10, {} }, "会员档案.txt");
}

void BM_TextCsv(benchmark::State& state)
{
    textExport(state, { textexport::Mode::Separated, 0, QStringLiteral(",") }, "会员档案.csv");
}

void BM_Spreadsheet(benchmark::State& state)
{
    BenchDataDirectory dir(int(state.range(0)));
    makeExportTable();
    for (auto _ : state) {
        const spreadsheet::ExportResult result = spreadsheet::exportTableToSpreadsheet(
            datastore::dataPath(membersnapshot::exportTable), dir.file(QStringLiteral("会员档案.xls")));
        if (!result.ok())
            state.SkipWithError(result.error.toUtf8().constData());
    }
}

// The export table of a full export of the kept generated member table: its 29 exportable fields, made
// once in benchDirectory() as export_<count>; the CSV goes to export_<count>.csv beside it.
void BM_TextCsvOfKeptTable(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString exportTable = benchmembers::benchDirectory() + QStringLiteral("/export_%1").arg(count);
    records::RecordTable kept;
    if (!kept.open(exportTable) || kept.recordCount() != count) {
        kept.close();
        records::RecordTable members;
        members.open(benchmembers::generatedMemberTable(count));
        QStringList fields;
        for (int position = 1; position <= 29; ++position)
            fields << member::fieldName(position);
        if (!members.copyRecordsTo(exportTable, {}, fields))
            state.SkipWithError(members.errorString().toUtf8().constData());
    }
    kept.close();
    const QString target = exportTable + QStringLiteral(".csv");
    benchmembers::timed(state, [&] {
        const textexport::Result result = textexport::exportTableToText(
            exportTable, target, { textexport::Mode::Separated, 0, QStringLiteral(",") });
        if (!result.ok)
            state.SkipWithError(result.error.toUtf8().constData());
        return result.ok;
    });
}
BENCHMARK(BM_TextCsvOfKeptTable)->Apply(benchmembers::memberCounts)->Unit(benchmark::kMillisecond);

} // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_SnapshotAllMembers) SIZES;
BENCHMARK(BM_SnapshotAllMembersWithPhotos) SIZES;
BENCHMARK(BM_SnapshotOneCategory) SIZES;
BENCHMARK(BM_ExportTable) SIZES;
BENCHMARK(BM_TextBlankSeparated) SIZES;
BENCHMARK(BM_TextFixedWidth) SIZES;
BENCHMARK(BM_TextCsv) SIZES;
BENCHMARK(BM_Spreadsheet) SIZES;

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
