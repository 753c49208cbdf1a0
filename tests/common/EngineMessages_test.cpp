/*
 * Tests that SQLite failures met by RecordTable reach the user as Chinese messages while the
 * engine's own English words go only to the Qt log. A table at a path is kept in path.edb and
 * path.edt, and damage to the .edt must make open fail with a message naming that file.
 * engineReason turns a SQLite result code and the engine's message into a Chinese reason. On a
 * folder mounted and then made read-only, every way of writing a table must report that the disk
 * is read-only.
 */
#include "common/records/EngineMessages.h"
#include "common/records/RecordTable.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace records;

namespace {

// The log lines written while the object lives.
class LogCapture
{
public:
    // Installs itself as Qt's message handler and restores the previous one when destroyed, so
    // nothing reaches the previous handler meanwhile. The lines live in a function-local static
    // that outlives each capture, so tests clear it themselves.
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler m_previous = nullptr;
};

// Whether a message holds an English word once the file names in it are taken out.
bool holdsEnglish(QString message, const QString& table)
{
    // The table file names are removed first because paths contain Latin letters. Only runs of
    // three or more letters count as a word.
    message.remove(table + QStringLiteral(".edb"));
    message.remove(table + QStringLiteral(".edt"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    return message.contains(word);
}

void makeTable(const QString& path)
{
    QString error;
    // One text field of width 10 and one memo field, then 200 records with 300-character memos in
    // one transaction, so the .edt holds real content for the damage to hit.
    ASSERT_TRUE(RecordTable::createTable(path,
        { { QStringLiteral("name"), FieldType::Text, 10 }, { QStringLiteral("note"), FieldType::Memo, 0 } }, &error))
        << error.toStdString();
    RecordTable t;
    ASSERT_TRUE(t.open(path));
    ASSERT_TRUE(t.beginTransaction());
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("n%1").arg(i)), Value::memo(QString(300, QLatin1Char('x'))) }));
    ASSERT_TRUE(t.commitTransaction());
}

} // namespace

TEST(EngineMessages, DamagedMemoFilesAreReportedInChineseWithTheFileAndTheEnginesWordsGoToTheLog)
{
    struct Damage
    {
        const char* what;
        std::function<void(QByteArray&)> apply;
        const char* engineWords;
    };
    // Each damage is paired with the words SQLite itself uses for it, which are looked for in the
    // log and not in the user's message.
    const QList<Damage> damages {
        { "cut short", [](QByteArray& b) { b.truncate(b.size() / 3); }, "malformed" },
        { "zeroed", [](QByteArray& b) { b.fill('\0'); }, "not a database" },
        { "garbled header", [](QByteArray& b) { b.replace(0, 16, QByteArray(16, 'Z')); }, "not a database" },
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        ScopedDataDirectory dir;
        const QString path = dir.file(QStringLiteral("t"));
        makeTable(path);
        QByteArray bytes = readBytes(path + QStringLiteral(".edt"));
        damage.apply(bytes);
        writeBytes(path + QStringLiteral(".edt"), bytes);

        // The capture starts before open and its lines are cleared, so only this round's log is
        // checked.
        LogCapture log;
        LogCapture::lines().clear();
        RecordTable t;
        ASSERT_FALSE(t.open(path));
        const QString message = t.errorString();
        EXPECT_TRUE(message.contains(path + QStringLiteral(".edt"))) << message.toStdString();
        EXPECT_FALSE(holdsEnglish(message, path)) << message.toStdString();
        EXPECT_TRUE(LogCapture::lines().join(QLatin1Char('\n')).contains(QLatin1String(damage.engineWords)))
            << LogCapture::lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(EngineMessages, EveryResultCodeHasAChineseReason)
{
    LogCapture log;
    QList<int> codes;
    // Takes the primary codes from SQLITE_ERROR to SQLITE_NOTADB, which run consecutively in
    // sqlite3.h, plus some extended codes. sqlite3_errstr supplies the engine's English text for
    // each.
    for (int code = SQLITE_ERROR; code <= SQLITE_NOTADB; ++code)
        codes << code;
    codes << SQLITE_IOERR_SHORT_READ << SQLITE_IOERR_WRITE << SQLITE_READONLY_DBMOVED << SQLITE_CANTOPEN_ISDIR
          << SQLITE_CONSTRAINT_UNIQUE << SQLITE_BUSY_TIMEOUT;
    for (int code : codes) {
        const QString reason = engineReason(code, QString::fromUtf8(sqlite3_errstr(code)));
        EXPECT_FALSE(reason.isEmpty()) << code;
        EXPECT_FALSE(holdsEnglish(reason, QString())) << code << " " << reason.toStdString();
    }
}

TEST(EngineMessages, AMissingTableOrColumnKeepsItsName)
{
    LogCapture log;
    // The name quoted in the engine's message is carried into the reason, and the rest of the
    // reason must be Chinese.
    const QString table = engineReason(SQLITE_ERROR, QStringLiteral("no such table: m.memo"));
    EXPECT_TRUE(table.contains(QLatin1String("m.memo"))) << table.toStdString();
    EXPECT_FALSE(holdsEnglish(QString(table).remove(QLatin1String("m.memo")), QString()));
    const QString column = engineReason(SQLITE_ERROR, QStringLiteral("no such column: f7"));
    EXPECT_TRUE(column.contains(QLatin1String("f7"))) << column.toStdString();
    EXPECT_FALSE(holdsEnglish(engineReason(SQLITE_ERROR, QStringLiteral("near \"x\": syntax error")), QString()));
}

namespace {

// A folder on a medium that turned read-only after its tables were written.
class ReadOnlyFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = dir.file(QStringLiteral("只读"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // A 4 MiB file system is mounted on the folder. makeReadOnly turns it read-only only after
        // the table and two records are written.
        disk = std::make_unique<SizeLimitedFolder>(folder, 4 * 1024 * 1024);
        if (!disk->active())
            GTEST_SKIP() << "a file system cannot be mounted here (mounting needs the superuser)";
        table = folder + QStringLiteral("/通讯录");
        ASSERT_TRUE(RecordTable::createTable(table,
            { { QStringLiteral("姓名"), FieldType::Text, 10 }, { QStringLiteral("备注"), FieldType::Memo, 0 } }));
        RecordTable t;
        ASSERT_TRUE(t.open(table));
        for (const char* name : { "王五", "李四" })
            ASSERT_TRUE(t.addRecord({ Value(QString::fromUtf8(name)) }));
        t.close();
        ASSERT_TRUE(disk->makeReadOnly());
    }

    ScopedDataDirectory dir;
    QString folder;
    QString table;
    std::unique_ptr<SizeLimitedFolder> disk;
};

// Every way of writing a table there says the disk is read-only, as the program's other writers do.
TEST_F(ReadOnlyFolderTest, EveryWriteOfATableSaysTheDiskIsReadOnly)
{
    // Each write returns the error text it produced. The calls' own results are ignored because
    // only the message is checked.
    const std::pair<const char*, std::function<QString()>> writes[] = {
        { "a sort into a new table",
            [&] {
                RecordTable t;
                t.open(table);
                t.sortTableByField(folder + QStringLiteral("/排序"), QStringLiteral("姓名"));
                return t.errorString();
            } },
        { "a copy into a new table",
            [&] {
                RecordTable t;
                t.open(table);
                t.copyRecordsTo(folder + QStringLiteral("/导出库"));
                return t.errorString();
            } },
        { "a new table",
            [&] {
                QString error;
                RecordTable::createTable(
                    folder + QStringLiteral("/lsk"), { { QStringLiteral("行"), FieldType::Text, 4 } }, &error);
                return error;
            } },
        { "an added record",
            [&] {
                RecordTable t;
                t.open(table);
                t.addRecord({ Value(QStringLiteral("赵六")) });
                return t.errorString();
            } },
    };
    for (const auto& [what, write] : writes) {
        const QString reason = write();
        EXPECT_TRUE(reason.contains(QStringLiteral("磁盘是只读的"))) << what << ": " << reason.toStdString();
    }
}

} // namespace
