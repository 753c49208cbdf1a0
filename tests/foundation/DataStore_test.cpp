/*
 * Checks the datastore and basicsettings helpers against a fresh ScopedDataDirectory in each test.
 * The tests cover path building, category list files, enciphered fields and the unit name,
 * operator password checks, and settings with defaults. Values are written through the same
 * helpers that read them back. Some tests also write raw values through RecordTable to produce
 * damaged tables.
 */
#include "common/Cipher.h"
#include "common/settings/InstallationSettings.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace datastore;
using basicsettings::readUnitName;
using basicsettings::unitTitle;
using records::RecordTable;
using records::Value;

TEST(DataStore, UnitTitleDropsTheLastSixteenBytes)
{
    struct Case
    {
        QString name;
        QString title;
    } cases[] = {
        { QString(), QString() },
        { QStringLiteral("婚姻介绍服务中心"), QString() }, // exactly 16 bytes
        { QStringLiteral("A婚姻介绍服务中心"), QStringLiteral("A") },
        { QStringLiteral("禾岫鸿雁婚姻介绍服务中心"), QStringLiteral("禾岫鸿雁") },
        // 19 bytes: the 3 bytes left would split 岫, so only 禾 stays.
        { QStringLiteral("禾岫abcdefghijklmno"), QStringLiteral("禾") },
    };
    // Worked case: 禾岫鸿雁婚姻介绍服务中心 has 12 characters, or 24 bytes at two bytes each, as the 16-byte
    // case shows. Dropping 16 bytes leaves 8, the four characters 禾岫鸿雁.
    for (const auto& c : cases)
        EXPECT_EQ(unitTitle(c.name), c.title) << c.name.toStdString();
}

TEST(DataStore, PathsFollowTheCurrentDirectory)
{
    ScopedDataDirectory a;
    // Paths resolve against the innermost ScopedDataDirectory. Once b's scope ends they follow a
    // again.
    EXPECT_EQ(dataPath(QStringLiteral("数据库")), a.file("数据库"));
    {
        ScopedDataDirectory b;
        EXPECT_EQ(iniPath(), b.file("kqzt.ini"));
    }
    EXPECT_EQ(categoryListPath(QStringLiteral("民族")), a.file("设置/民族设置"));
}

TEST(DataStore, CategoryListsAreCreatedEmptyWhenMissing)
{
    ScopedDataDirectory dir;
    // Only the 设置 folder is made. The list file stays missing until readCategoryList creates it.
    QDir().mkpath(dir.file("设置"));
    EXPECT_TRUE(readCategoryList(QStringLiteral("学历")).isEmpty());
    EXPECT_TRUE(QFile::exists(dir.file("设置/学历设置")));
    // Empty values survive a write and read in their place.
    ASSERT_TRUE(
        writeCategoryList(QStringLiteral("学历"), { QStringLiteral("本科"), QString(), QStringLiteral("硕士") }));
    EXPECT_EQ(readCategoryList(QStringLiteral("学历")),
        (QStringList { QStringLiteral("本科"), QString(), QStringLiteral("硕士") }));
    EXPECT_EQ(categoryNames().size(), 12);
}

TEST(DataStore, EncipheredFieldsAndTheAgencyName)
{
    ScopedDataDirectory dir;
    const QString phrase = InstallationSettings::get().dataPassPhrase;
    // With no table readUnitName gives no value at all. With a table but no record, or with an
    // empty field, it gives an empty name.
    EXPECT_FALSE(readUnitName().has_value()); // no table at all
    ASSERT_TRUE(RecordTable::createTable(dir.file("基本设置"), basicSettingsFields()));
    // A table without its record gives an empty name.
    ASSERT_EQ(readUnitName().value_or(QStringLiteral("?")), QString());
    {
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("基本设置")));
        ASSERT_TRUE(t.addRecord());
        EXPECT_EQ(readUnitName().value_or(QStringLiteral("?")), QString()); // an empty field is an empty name
        ASSERT_TRUE(writeEnciphered(t, unitNameField, QStringLiteral("禾岫鸿雁婚姻介绍服务中心"), phrase));
        // The stored bytes differ from the name's UTF-8, so the field is not kept in clear.
        EXPECT_NE(t.readField(unitNameField).bytes(), QStringLiteral("禾岫鸿雁婚姻介绍服务中心").toUtf8());
    }
    // Read back after t's scope has closed it, through the current directory.
    EXPECT_EQ(readUnitName().value_or(QString()), QStringLiteral("禾岫鸿雁婚姻介绍服务中心"));
    {
        // Bytes enciphered under another pass phrase, or garbage, are a damaged table.
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("基本设置")));
        t.firstRecord();
        ASSERT_TRUE(t.writeField(unitNameField, Value(cipher::encipherBytes("x", QStringLiteral("other")))));
    }
    QString error;
    // Damage shows as no value plus a non-empty error text, not as an empty name.
    EXPECT_FALSE(readUnitName(&error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // A text where bytes belong is a damaged table too.
    records::FieldDefinitions wrong = basicSettingsFields();
    wrong[0].type = records::FieldType::Text;
    ASSERT_TRUE(RecordTable::createTable(dir.file("基本设置"), wrong));
    {
        RecordTable t;
        ASSERT_TRUE(t.open(dir.file("基本设置")));
        ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("明文")) }));
    }
    EXPECT_FALSE(readUnitName().has_value());
}

TEST(DataStore, OperatorPasswordsAreVerifiedNotDeciphered)
{
    ScopedDataDirectory dir;
    ASSERT_TRUE(RecordTable::createTable(dir.file("dlmm"), operatorFields()));
    RecordTable t;
    ASSERT_TRUE(t.open(dir.file("dlmm")));
    ASSERT_TRUE(t.addRecord({ Value(QStringLiteral("管理员")) }));
    ASSERT_TRUE(writeOperatorPassword(t, QStringLiteral("574")));
    // The stored bytes never contain the plain digits.
    EXPECT_FALSE(t.readField(operatorPasswordField).bytes().contains("574"));
    EXPECT_TRUE(operatorPasswordMatches(t, QStringLiteral("574")));
    // Matching is exact: empty, a trailing space, one digit off and one digit extra all fail.
    for (const QString& wrong : { QString(), QStringLiteral("574 "), QStringLiteral("575"), QStringLiteral("5740") })
        EXPECT_FALSE(operatorPasswordMatches(t, wrong)) << wrong.toStdString();
    // An empty password can be stored and then matches an empty entry.
    ASSERT_TRUE(writeOperatorPassword(t, QString()));
    EXPECT_TRUE(operatorPasswordMatches(t, QString()));
    // The rights field is enciphered with the password key and deciphers back to the same text.
    ASSERT_TRUE(writeEnciphered(t, operatorRightsField, QStringLiteral("半"), InstallationSettings::get().passwordKey));
    EXPECT_EQ(readEnciphered(t, operatorRightsField, InstallationSettings::get().passwordKey).value_or(QString()),
        QStringLiteral("半"));
}

TEST(DataStore, SettingsAreReadWithDefaultsAndYesIsExact)
{
    ScopedDataDirectory dir;
    // With nothing stored, the given default comes back.
    EXPECT_EQ(
        readSetting(QStringLiteral("杂项"), QStringLiteral("上次登陆用户"), QStringLiteral("0")), QStringLiteral("0"));
    // settingIsYes falls back to its default, here 是, when nothing is stored.
    EXPECT_TRUE(settingIsYes(QStringLiteral("杂项"), QStringLiteral("退出提示"), QStringLiteral("是")));
    // A stored value overrides the default, and 是 with a trailing space is not yes.
    ASSERT_TRUE(writeSetting(QStringLiteral("杂项"), QStringLiteral("退出提示"), QStringLiteral("是 ")));
    EXPECT_FALSE(settingIsYes(QStringLiteral("杂项"), QStringLiteral("退出提示"), QStringLiteral("是")));
    ASSERT_TRUE(writeSetting(QStringLiteral("杂项"), QStringLiteral("退出提示"), QStringLiteral("是")));
    EXPECT_TRUE(settingIsYes(QStringLiteral("杂项"), QStringLiteral("退出提示"), QStringLiteral("否")));
}
