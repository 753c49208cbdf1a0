// The spreadsheet import of a full BIFF8 worksheet (65 535 rows: 65 534 members under the header row) into
// an empty member table, and the merge of a 100 000-member folder into a member table of 100 000 others.
#include "bench/BenchMembers.h"
#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "foundation/DataStore.h"
#include "reporting/logic/MergeData.h"
#include "reporting/logic/SpreadsheetImport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <random>

namespace {

QString benchDirectory()
{
    static QTemporaryDir temp;
    return temp.path();
}

// A bare BIFF8 workbook of one worksheet "Sheet1" whose cells are all texts (LABEL records), enough for
// freexl to read; the exporter's writer is not needed for that.
class TinyBiff8
{
public:
    void add(quint16 type, const QByteArray& data)
    {
        QByteArray head(4, '\0');
        qToLittleEndian<quint16>(type, head.data());
        qToLittleEndian<quint16>(quint16(data.size()), head.data() + 2);
        m_stream += head + data;
    }
    static QByteArray u16(quint16 v)
    {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray u32(quint32 v)
    {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray unicode(const QString& text, bool shortLength)
    {
        QByteArray b = shortLength ? QByteArray(1, char(text.size())) : u16(quint16(text.size()));
        b += char(1); // UTF-16LE characters
        for (QChar c : text)
            b += u16(c.unicode());
        return b;
    }
    static QByteArray bof(quint16 kind)
    {
        return u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x0006);
    }

    // rows[r][c]: the texts of the sheet.
    QByteArray workbook(const QList<QStringList>& rows)
    {
        m_stream.clear();
        add(0x0809, bof(0x0005));
        add(0x0042, u16(1200)); // code page UTF-16
        add(0x0022, u16(0)); // 1900 date system
        // One font and the 16 style XFs plus one cell XF, as readers expect.
        add(0x0031, u16(200) + u16(0) + u16(0x7FFF) + u16(400) + u16(0) + QByteArray(2, '\0') + unicode("Arial", true));
        for (int i = 0; i < 17; ++i)
            add(0x00E0, u16(0) + u16(0) + u16(i < 16 ? 0xFFF5 : 0x0001) + QByteArray(14, '\0'));
        const int boundSheetAt = m_stream.size();
        add(0x0085, u32(0) + u16(0) + unicode(QStringLiteral("Sheet1"), true));
        add(0x000A, {});
        const quint32 sheetStart = quint32(m_stream.size());
        qToLittleEndian(sheetStart, m_stream.data() + boundSheetAt + 4);

        add(0x0809, bof(0x0010));
        const int columns = rows.isEmpty() ? 0 : int(rows[0].size());
        add(0x0200, u32(0) + u32(quint32(rows.size())) + u16(0) + u16(quint16(columns)) + u16(0));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                add(0x0204, u16(quint16(r)) + u16(quint16(c)) + u16(16) + unicode(rows[r][c], false));
        add(0x000A, {});
        return m_stream;
    }

private:
    QByteArray m_stream;
};

bool writeOle2(const QString& path, const QByteArray& workbookStream)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink)
        return false;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const bool written = gsf_output_write(
        stream, size_t(workbookStream.size()), reinterpret_cast<const guint8*>(workbookStream.constData()));
    gsf_output_close(stream);
    g_object_unref(stream);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    return written;
}

// The full worksheet: a header row and 65 534 generated members with eight columns.
QString fullWorkbook()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    static const QList<int> positions { 1, 2, 3, 4, 5, 17, 19, 21 };
    QList<QStringList> rows;
    QStringList header;
    for (int p : positions)
        header << member::fieldName(p);
    rows << header;
    std::mt19937 rng(65535);
    for (int i = 1; i < 65535; ++i) {
        const QList<records::Value> member = benchmembers::generatedMember(rng, i);
        QStringList row;
        for (int p : positions)
            row << member[p - 1].text();
        rows << row;
    }
    path = benchDirectory() + QStringLiteral("/full.xls");
    writeOle2(path, TinyBiff8().workbook(rows));
    return path;
}

QList<spreadsheetimport::ColumnMapping> fullMapping()
{
    static const QList<int> positions { 1, 2, 3, 4, 5, 17, 19, 21 };
    QList<spreadsheetimport::ColumnMapping> mappings;
    for (int i = 0; i < positions.size(); ++i)
        mappings.append({ member::fieldName(positions[i]), i + 1, member::fieldName(positions[i]) });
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
BENCHMARK(BM_ImportFullWorksheet)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QCoreApplication>(argc, argv);
}
