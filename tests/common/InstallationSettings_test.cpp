/*
 * Checks how installation settings are read from a conf file: a missing file and the shipped file
 * both give the built-in values, and only keys in the install group are taken. The MATCHDESK_CONF
 * environment variable names the file that get() reads, and get() keeps the result.
 */
#include "common/settings/InstallationSettings.h"

#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The bytes are written unchanged, so each test controls the BOM, line ends and UTF-8 text
// exactly; a failed ASSERT here ends only this helper, not the calling test.
void writeConf(const QString& path, const char* utf8Text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(utf8Text);
}

void expectShippedValues(const InstallationSettings& s)
{
    EXPECT_EQ(s.dataPassPhrase, QStringLiteral("r5t8"));
    EXPECT_EQ(s.passwordKey, QStringLiteral("7"));
    EXPECT_EQ(s.initialAdministratorPassword, QStringLiteral("574"));
    EXPECT_EQ(s.postalTablePassword, QStringLiteral("927415"));
    EXPECT_EQ(s.driveC, QString());
}

} // namespace

TEST(InstallationSettings, MissingFileGivesTheShippedValues)
{
    ScopedDataDirectory dir;
    expectShippedValues(InstallationSettings::readFrom(dir.file(QStringLiteral("matchdesk.conf"))));
}

TEST(InstallationSettings, TheShippedFileHoldsTheShippedValues)
{
    const QString shipped = testBinaryDirectory() + QStringLiteral("/matchdesk.conf");
    ASSERT_TRUE(QFile::exists(shipped));
    expectShippedValues(InstallationSettings::readFrom(shipped));
}

TEST(InstallationSettings, ReadsTheInstallGroupExactly)
{
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("matchdesk.conf"));
    // The text holds a BOM, comments starting with '#' and ';', the same key in another group,
    // spaces around '=', an empty value and LF-only lines; the value read is trimmed, while its
    // quotes and backslash are kept as written.
    writeConf(path,
        "\xEF\xBB\xBF# a comment\r\n"
        "[other]\r\n"
        "passwordKey=9\r\n"
        "[install]\r\n"
        "; another comment\r\n"
        "dataPassPhrase = a,b=\"c\\d\" \r\n"
        "initialAdministratorPassword=\r\n"
        "driveC=/媒体/备份盘\n"
        "garbage line\n"
        "unknownKey=1");
    const InstallationSettings s = InstallationSettings::readFrom(path);
    EXPECT_EQ(s.dataPassPhrase, QStringLiteral("a,b=\"c\\d\""));
    EXPECT_EQ(s.passwordKey, QStringLiteral("7")) << "only the [install] group counts";
    // An empty value replaces the built-in one rather than falling back to it.
    EXPECT_EQ(s.initialAdministratorPassword, QString());
    EXPECT_EQ(s.postalTablePassword, QStringLiteral("927415"));
    EXPECT_EQ(s.driveC, QStringLiteral("/媒体/备份盘"));
}

TEST(InstallationSettings, EnvironmentNamesTheFile)
{
    // get() reads once per program; this is the only test of this program that asks it.
    ScopedDataDirectory dir;
    const QString path = dir.file(QStringLiteral("其他.conf"));
    writeConf(path, "[install]\npasswordKey=3\npostalTablePassword=111\n");
    qputenv("MATCHDESK_CONF", path.toUtf8());
    const InstallationSettings& s = InstallationSettings::get();
    // The variable is unset right after the call, yet the values come from its file, and keys the
    // file lacks keep their built-in values.
    qunsetenv("MATCHDESK_CONF");
    EXPECT_EQ(s.passwordKey, QStringLiteral("3"));
    EXPECT_EQ(s.postalTablePassword, QStringLiteral("111"));
    EXPECT_EQ(s.dataPassPhrase, QStringLiteral("r5t8"));
    EXPECT_EQ(&InstallationSettings::get(), &s);
}
