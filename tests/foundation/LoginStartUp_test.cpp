/*
 * Runs the built matchdesk program as a child process and checks how it starts. The tests cover
 * installing a data directory from the command line with no display available, refusing a second
 * install or a missing folder argument, and ending with exit code 1 after reporting a damaged
 * basic-settings table. runMatchdesk starts the binary with a chosen environment and working
 * directory and waits for it. It collects the exit code, crash status and standard error into a
 * ProgramRun, which each test then inspects.
 */
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Path of the program under test, next to the test binaries. Each test asserts that it exists
// first, so a missing build fails at once rather than as a puzzling process error.
QString matchdesk()
{
    return testBinaryDirectory() + QStringLiteral("/matchdesk");
}

// Outcome of one run. When the process times out, the defaults (exitCode -1, crashed false) stay,
// and errors holds a fixed text instead of stderr.
struct ProgramRun
{
    int exitCode = -1;
    bool crashed = false;
    QString errors;
};

// Blocks until the process ends or 60000 ms pass. On timeout the process is killed and waited for,
// so no child outlives the test.
ProgramRun runMatchdesk(
    const QStringList& arguments, const QString& workingDirectory, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(matchdesk(), arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("did not end");
        return run;
    }
    run.exitCode = process.exitCode();
    // A crash gives a non-normal exit status, and its exit code means nothing, so tests check
    // crashed separately from exitCode.
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

TEST(LoginStartUp, InstallDataWritesADataDirectoryWithoutAnyScreen)
{
    ASSERT_TRUE(QFile::exists(matchdesk()));
    ScopedDataDirectory folder;
    // The target name has a blank and non-ASCII characters, so the install path must survive
    // argument passing and file-name encoding.
    const QString target = folder.file(QStringLiteral("新的 数据"));
    // No screen at all: the installer must not need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

    // The working directory is the parent folder, not target, so the program must create the
    // target folder from its argument alone.
    const ProgramRun first = runMatchdesk({ QStringLiteral("--install-data"), target }, folder.path(), environment);
    EXPECT_EQ(first.exitCode, 0) << first.errors.toStdString();
    EXPECT_FALSE(first.crashed);
    // Both tables must exist afterwards, one with an ASCII name and one with a non-ASCII name.
    EXPECT_TRUE(records::RecordTable::tableExists(target + QStringLiteral("/dlmm")));
    EXPECT_TRUE(records::RecordTable::tableExists(target + QStringLiteral("/数据库")));

    // A second install into the same folder is refused with a message and exit code 1.
    const ProgramRun second = runMatchdesk({ QStringLiteral("--install-data"), target }, folder.path(), environment);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_FALSE(second.crashed);
    EXPECT_FALSE(second.errors.trimmed().isEmpty());

    // If the folder argument is left out, the program must also exit with 1 without crashing.
    const ProgramRun missing = runMatchdesk({ QStringLiteral("--install-data") }, folder.path(), environment);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.crashed);
}

TEST(LoginStartUp, DamagedStoreIsReportedAndTheProgramEndsWithoutACrash)
{
    ASSERT_TRUE(QFile::exists(matchdesk()));
    // true gives an installed data directory. Its basic-settings table is then created again below
    // with text fields.
    ScopedDataDirectory data { true };
    QString error;
    // 单位名称 holding a text instead of enciphered bytes.
    const QString path = datastore::dataPath(datastore::basicSettingsTable);
    ASSERT_TRUE(records::RecordTable::createTable(path,
        { { datastore::unitNameField, records::FieldType::Text, 40 },
            { datastore::diaryPasswordField, records::FieldType::Text, 4 } },
        &error))
        << error.toStdString();
    {
        // The inner block ends the table object's life before the program is started, so the child
        // reads the finished record.
        records::RecordTable table;
        ASSERT_TRUE(table.open(path));
        ASSERT_TRUE(
            table.addRecord({ records::Value(QStringLiteral("禾岫鸿雁")), records::Value(QStringLiteral("假")) }));
    }

    // In test mode the report is written to stderr instead of waiting in a box.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MATCHDESK_TEST"), QStringLiteral("1"));
    // With no arguments this is a normal start inside the data directory. The program must find
    // the damaged field, report it and exit with 1.
    const ProgramRun run = runMatchdesk({}, data.path(), environment);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    // The report must name the damaged field.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("单位名称"))) << run.errors.toStdString();
}
