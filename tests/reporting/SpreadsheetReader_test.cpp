/*
 * Checks the spreadsheet reader against workbook streams from the project's own writer and against
 * fixture files. recordsOf and firstRecord walk the raw record headers so that a single field can
 * be patched in place. Each damage case then starts from one good stream and changes only one
 * thing. Other tests cover day-number text in both date systems, refusal of every truncated
 * stream, and claimed counts far larger than the data present.
 */
#include "common/export/SpreadsheetReader.h"

#include "common/export/SpreadsheetWriter.h"
#include "tests/reporting/ImportFixtures.h"
#include "tests/reporting/WorkbookReader.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using spreadsheet::CellKind;
using spreadsheet::ReadFailure;
using spreadsheet::SpreadsheetReader;

namespace {

// The records of a workbook stream: type and offset of each header.
struct RecordAt
{
    // Record type, read little-endian from the first two header bytes.
    quint16 type;
    // Byte offset of the record's four-byte header in the stream, so body fields sit at offset +
    // 4.
    qsizetype offset;
    // Body length from the header; the next record starts at offset + 4 + size.
    quint16 size;
};

QList<RecordAt> recordsOf(const QByteArray& stream)
{
    QList<RecordAt> records;
    // Stops once fewer than four bytes remain, so a partial header at the end is skipped. A record
    // whose size runs past the end is still listed.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        records.append({ type, at, size });
        at += 4 + size;
    }
    return records;
}

qsizetype firstRecord(const QByteArray& stream, quint16 type)
{
    for (const RecordAt& r : recordsOf(stream))
        if (r.type == type)
            return r.offset;
    // -1 when no record of that type is present.
    return -1;
}

// A workbook our writer makes: two sheets of shared strings, the second after a spill.
QByteArray writtenStream()
{
    // A spill point of 2 puts the header, K0 and K1 on Sheet1, and the header and K2 on Sheet2.
    SpreadsheetWriter writer({ QStringLiteral("卡号"), QStringLiteral("姓名") }, 2);
    for (int i = 0; i < 3; ++i)
        writer.addRow({ QStringLiteral("K%1").arg(i), QStringLiteral("名字%1").arg(i) });
    return writer.workbookStream();
}

TEST(SpreadsheetReaderTest, OurOwnStreamReadsBackWithItsSheets)
{
    const spreadsheet::ReadResult read = SpreadsheetReader::readStream(writtenStream());
    // A ReadResult tests true only on success; on failure, error.message carries the reason shown
    // here.
    ASSERT_TRUE(read) << read.error.message.toStdString();
    ASSERT_EQ(read.workbook->worksheets().size(), 2u);
    const spreadsheet::Worksheet& second = read.workbook->worksheets()[1];
    EXPECT_EQ(second.name(), QStringLiteral("Sheet2"));
    EXPECT_EQ(read.workbook->rowTexts(second, 0, 2), QStringList({ "卡号", "姓名" }));
    // Row 0 of every sheet repeats the header, so the third data row lands at row 1 of the second
    // sheet.
    EXPECT_EQ(read.workbook->rowTexts(second, 1, 2), QStringList({ "K2", "名字2" }));
}

TEST(SpreadsheetReaderTest, TheDateSystemAndTheBiffVersionComeFromTheWorkbook)
{
    struct Case
    {
        const char* file;
        int biff;
        bool dates1904;
    } cases[] = {
        { "dates_1900.xls", 8, false },
        { "dates_1904.xls", 8, true },
        { "dates_1904_libreoffice.xls", 8, true },
        { "biff5_gbk.xls", 5, false },
    };
    // Each fixture must open and report its own BIFF version and date system; the 1904 setting is
    // checked in two BIFF8 files, and one BIFF5 file checks the older version.
    for (const Case& c : cases) {
        const auto read = SpreadsheetReader::readFile(importfixtures::workbook(QString::fromUtf8(c.file)));
        ASSERT_TRUE(read) << c.file << ": " << read.error.message.toStdString();
        EXPECT_EQ(read.workbook->biffVersion(), c.biff) << c.file;
        EXPECT_EQ(read.workbook->uses1904Dates(), c.dates1904) << c.file;
    }
}

TEST(SpreadsheetReaderTest, DayNumbersGiveExactDatesInBothSystemsAndNumbersOutsideThem)
{
    // In the 1900 system, day 60 gives 1900-02-29, a day that calendar lacks, so 61 is 1900-03-01
    // and later days line up. Numbers below 1 come back as plain number text, as do those past
    // 9999-12-31 (2958465, or 2957003 in the 1904 system).
    struct Case
    {
        double day;
        CellKind kind;
        bool dates1904;
        // A Time drops whole days and rounds to the second: 1.999999 is 86399.91 seconds into its
        // day, rounds to 86400 and wraps to 00:00:00. An Elapsed value turns days into hours:
        // 0.0125 days is 0.3 hours, shown as 00:18:00.
        const char* text;
    } cases[] = {
        { 1, CellKind::Date, false, "1900-01-01" },
        { 59, CellKind::Date, false, "1900-02-28" },
        { 60, CellKind::Date, false, "1900-02-29" },
        { 61, CellKind::Date, false, "1900-03-01" },
        { 73109, CellKind::Date, false, "2100-02-28" },
        { 73110, CellKind::Date, false, "2100-03-01" },
        { 2958465, CellKind::Date, false, "9999-12-31" },
        { 2958465.9999999, CellKind::DateTime, false, "9999-12-31 23:59:59" },
        { 2958466, CellKind::Date, false, "2958466" },
        { 0, CellKind::Date, false, "0" },
        { -3, CellKind::Date, false, "-3" },
        { 0, CellKind::Date, true, "1904-01-01" },
        { 59, CellKind::Date, true, "1904-02-29" },
        { 71648, CellKind::Date, true, "2100-03-01" },
        { 2957003, CellKind::Date, true, "9999-12-31" },
        { 2957004, CellKind::Date, true, "2957004" },
        { 45000.5, CellKind::DateTime, false, "2023-03-15 12:00:00" },
        { 45000, CellKind::DateTime, false, "2023-03-15" },
        { 45000.75, CellKind::Date, false, "2023-03-15" },
        { 0.5, CellKind::Time, false, "12:00:00" },
        { 1.999999, CellKind::Time, false, "00:00:00" },
        // A date is the day the number falls in; within a millisecond of midnight it is the next one.
        { 43831.9999999, CellKind::Date, false, "2020-01-01" },
        { 43831.99999999999, CellKind::Date, false, "2020-01-02" },
        { 43831.9999999, CellKind::DateTime, false, "2020-01-02" },
        { 43831.99998, CellKind::DateTime, false, "2020-01-01 23:59:58" },
        // Elapsed times count the whole days as hours.
        { 1.5, CellKind::Elapsed, false, "36:00:00" },
        { 0.0125, CellKind::Elapsed, true, "00:18:00" },
        { -1.25, CellKind::Elapsed, false, "-30:00:00" },
    };
    // A DateTime whose rounded time is midnight shows the date alone: .9999999 rounds 43831 up to
    // 2020-01-02, and 45000 shows no time. On the last day, 2958465.9999999 stays at 23:59:59
    // rather than rolling past 9999-12-31.
    for (const Case& c : cases)
        EXPECT_EQ(spreadsheet::dayNumberText(c.day, c.kind, c.dates1904), QString::fromUtf8(c.text))
            << c.day << (c.dates1904 ? " (1904)" : "");
}

TEST(SpreadsheetReaderTest, DamagedStreamsAreRefusedWithTheReason)
{
    const QByteArray good = writtenStream();
    // Writes a 32-bit little-endian value over four bytes at the given offset; the stream keeps
    // its size.
    const auto patch32 = [](QByteArray& s, qsizetype at, quint32 v) { qToLittleEndian(v, s.data() + at); };
    struct Case
    {
        // Patches address a record body at firstRecord + 4 plus a field offset. For example, the
        // first case sets the 32-bit field at body offset 6 of the first 0x00FD record to 1000.
        const char* what;
        std::function<void(QByteArray&)> damage;
        ReadFailure failure;
    } cases[] = {
        { "a shared string index beyond the table",
            [&](QByteArray& s) { patch32(s, firstRecord(s, 0x00FD) + 4 + 6, 1000); }, ReadFailure::Damaged },
        { "a sheet beyond the stream", [&](QByteArray& s) { patch32(s, firstRecord(s, 0x0085) + 4, 0x7FFFFFF0); },
            ReadFailure::Damaged },
        { "two sheets at one place",
            [&](QByteArray& s) {
                // The first 0x0085 record; its body opens with the 32-bit value copied below.
                const qsizetype first = firstRecord(s, 0x0085);
                const quint32 offset = qFromLittleEndian<quint32>(s.constData() + first + 4);
                // The header after that record starts at first + 4 + its size; its body field gets
                // the same value.
                const qsizetype second = first + 4 + qFromLittleEndian<quint16>(s.constData() + first + 2);
                patch32(s, second + 4, offset);
            },
            ReadFailure::Damaged },
        { "a string longer than its records",
            [&](QByteArray& s) {
                // Sets the 16-bit field at body offset 8 of the first 0x00FC record to 60000;
                // offset 8 lies past the two 32-bit fields that open the body.
                const qsizetype sst = firstRecord(s, 0x00FC);
                qToLittleEndian<quint16>(60000, s.data() + sst + 4 + 8);
            },
            ReadFailure::Damaged },
        { "a record running past the end", [&](QByteArray& s) { s.chop(2); }, ReadFailure::Damaged },
        { "a password", [&](QByteArray& s) { s.insert(firstRecord(s, 0x0042), QByteArray("\x2F\x00\x00\x00", 4)); },
            ReadFailure::Encrypted },
        { "no workbook start", [&](QByteArray& s) { s[0] = 'x'; }, ReadFailure::NotWorkbook },
    };
    // Each case must fail with its own ReadFailure and a non-empty message, so Encrypted and
    // NotWorkbook are told apart from general damage.
    for (const Case& c : cases) {
        QByteArray stream = good;
        c.damage(stream);
        const spreadsheet::ReadResult read = SpreadsheetReader::readStream(stream);
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(read.error.failure, c.failure) << c.what;
        EXPECT_FALSE(read.error.message.isEmpty()) << c.what;
    }
}

TEST(SpreadsheetReaderTest, ClaimedCountsTakeNoMemoryTheFileDoesNotHold)
{
    // The shared-string table claims four thousand million strings and holds five.
    QByteArray stream = writtenStream();
    // Patches the 32-bit field at body offset 4. Reading must still succeed, and row 2 of Sheet1
    // (header, K0, then K1) must resolve against the strings actually stored.
    qToLittleEndian<quint32>(0xFFFFFFFF, stream.data() + firstRecord(stream, 0x00FC) + 4 + 4);
    const spreadsheet::ReadResult read = SpreadsheetReader::readStream(stream);
    ASSERT_TRUE(read) << read.error.message.toStdString();
    EXPECT_EQ(read.workbook->rowTexts(read.workbook->worksheets()[0], 2, 2), QStringList({ "K1", "名字1" }));
}

TEST(SpreadsheetReaderTest, AWorkbookCutShortAnywhereIsRefusedNeverReadInPart)
{
    const QByteArray stream = writtenStream();
    // Every prefix, from zero bytes up to one byte short, must fail with a message, so no cut
    // point yields a partial workbook.
    for (qsizetype size = 0; size < stream.size(); ++size) {
        const spreadsheet::ReadResult read = SpreadsheetReader::readStream(stream.left(size));
        EXPECT_FALSE(read) << size;
        EXPECT_FALSE(read.error.message.isEmpty()) << size;
    }
    // The compound file cut anywhere.
    SpreadsheetWriter writer({ QStringLiteral("卡号") });
    writer.addRow({ QStringLiteral("K1") });
    const QByteArray file = writer.fileBytes();
    // Steps through the compound file 7 bytes at a time; the results aren't checked, so this only
    // requires each call to return.
    for (qsizetype size = 0; size < file.size(); size += 7)
        SpreadsheetReader::readFileBytes(file.left(size));
}

} // namespace
