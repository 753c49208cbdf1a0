/*
 * Maps the data directory onto paths, table layouts and kqzt.ini access, and stores its secrets.
 * Every path starts from dataDirectory(), which asks for the process's current directory on each
 * call, so changing that directory moves every table, list and setting lookup with it. Secrets use
 * two schemes. readEnciphered and writeEnciphered encipher and decipher a field under a pass
 * phrase. The operator password is only hashed and then verified. Category lists and ini values
 * are read from disk again on each call.
 */
#include "foundation/logic/DataStore.h"

#include "common/Cipher.h"
#include "common/ErrorText.h"
#include "common/settings/IniFile.h"
#include "common/text/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sodium.h>

#include <algorithm>

namespace datastore {

using records::FieldDefinitions;
using records::FieldType;
using records::RecordTable;
using records::Value;

QString dataDirectory()
{
    return QDir::currentPath();
}

bool holdsDataDirectory()
{
    // Each table is probed by its .edb file, because dataPath gives table names without an
    // extension.
    for (const QString& table : { basicSettingsTable, operatorTable, memberTable })
        if (QFileInfo::exists(dataPath(table) + QStringLiteral(".edb")))
            return true;
    return false;
}

QString dataPath(const QString& name)
{
    return dataDirectory() + QLatin1Char('/') + name;
}

QString iniPath()
{
    return dataPath(QStringLiteral("kqzt.ini"));
}

bool openTable(RecordTable& table, const QString& name, QString* error)
{
    // The message adds RecordTable::errorString(), read right after the failed open, so it
    // describes this attempt.
    if (table.open(dataPath(name)))
        return true;
    return errortext::fail(error, QStringLiteral("无法打开表 %1：%2").arg(name, table.errorString()));
}

QString reportEditorProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/版式台");
}

QString calculatorLauncher()
{
    return dataPath(QStringLiteral("计算器"));
}

QString helpDocument()
{
    return dataPath(QStringLiteral("帮助.html"));
}

FieldDefinitions operatorFields()
{
    return {
        { operatorNameField, FieldType::Text, 40 },
        { operatorPasswordField, FieldType::Bytes, 0 },
        { operatorRightsField, FieldType::Bytes, 0 },
    };
}

FieldDefinitions basicSettingsFields()
{
    return {
        { unitNameField, FieldType::Bytes, 0 },
        { diaryPasswordField, FieldType::Text, 4 },
    };
}

FieldDefinitions displayFieldFields()
{
    return { { QStringLiteral("字段名"), FieldType::Text, 20 } };
}

FieldDefinitions customReportFields()
{
    return {
        { QStringLiteral("报表名称"), FieldType::Text, 100 },
        { QStringLiteral("报表路径"), FieldType::Text, 1000 },
    };
}

FieldDefinitions reportBindingFields()
{
    return {
        { QStringLiteral("表名称"), FieldType::Text, 255 },
        { QStringLiteral("行"), FieldType::Text, 10 },
        { QStringLiteral("列"), FieldType::Text, 10 },
        { QStringLiteral("字段名称"), FieldType::Text, 20 },
        { QStringLiteral("ID"), FieldType::Text, 10 },
    };
}

const QStringList& categoryNames()
{
    static const QStringList names {
        QStringLiteral("民族"),
        QStringLiteral("国籍"),
        QStringLiteral("健康状况"),
        QStringLiteral("所学专业"),
        QStringLiteral("职务"),
        QStringLiteral("学历"),
        QStringLiteral("职称"),
        QStringLiteral("婚姻情况"),
        QStringLiteral("住房情况"),
        QStringLiteral("子女情况"),
        QStringLiteral("月收入"),
        QStringLiteral("年薪"),
    };
    return names;
}

QString categoryListPath(const QString& category)
{
    // For example, category 民族 gives <data directory>/设置/民族设置.
    return dataDirectory() + QStringLiteral("/设置/") + category + QStringLiteral("设置");
}

QStringList readCategoryList(const QString& category, QString* damage)
{
    const textfile::ReadResult read = textfile::readLines(categoryListPath(category), true);
    // When the read fails, the result is empty and damage carries the reader's error, so an
    // unreadable file is never taken for a list whose lines are merely damaged.
    if (!read.ok) {
        if (damage)
            *damage = read.error;
        return {};
    }
    QStringList values;
    int broken = 0;
    for (const QString& line : read.lines) {
        // A line is text only if decoding left no U+FFFD replacement character and it has no
        // control character below 0x20 other than tab. A zero-filled file, for instance, gives
        // lines of NULs, and all of them are dropped.
        const bool text = std::none_of(line.cbegin(), line.cend(),
            [](QChar c) { return c == QChar::ReplacementCharacter || (c.unicode() < 0x20 && c != u'\t'); });
        if (text)
            values << line;
        else
            ++broken;
    }
    if (damage)
        *damage = broken == 0 ? QString() : QStringLiteral("%1 行不是文字（文件可能被截断、清零或改乱）").arg(broken);
    return values;
}

bool writeCategoryList(const QString& category, const QStringList& values, QString* error)
{
    return textfile::writeLines(categoryListPath(category), values, error);
}

std::optional<QString> readEnciphered(
    const RecordTable& table, const QString& field, const QString& passPhrase, QString* error)
{
    const Value v = table.readField(field);
    if (!v.isBytes()) {
        if (error)
            *error = QStringLiteral("表“%1”的字段“%2”不是字节集，表可能已损坏。").arg(table.alias(), field);
        return std::nullopt;
    }
    // An empty field comes back as an empty text without deciphering, so an unset secret is not
    // reported as damage.
    if (v.bytes().isEmpty())
        return QString();
    const auto plain = cipher::decipherBytes(v.bytes(), passPhrase);
    if (!plain) {
        if (error)
            *error = QStringLiteral("表“%1”的字段“%2”无法解密，表可能已损坏。").arg(table.alias(), field);
        return std::nullopt;
    }
    // The bytes are decoded as UTF-8, which matches the toUtf8 in writeEnciphered. Both sides must
    // use the same pass phrase.
    return QString::fromUtf8(*plain);
}

bool writeEnciphered(RecordTable& table, const QString& field, const QString& text, const QString& passPhrase)
{
    // This writes into the table's current record, so the caller must have added or positioned one
    // first.
    return table.writeField(field, Value(cipher::encipherBytes(text.toUtf8(), passPhrase)));
}

bool operatorPasswordMatches(const RecordTable& dlmm, const QString& password, QString* error)
{
    const Value v = dlmm.readField(operatorPasswordField);
    if (!v.isBytes()) {
        if (error)
            *error = QStringLiteral("表“dlmm”的字段“mm”不是字节集，表可能已损坏。");
        return false;
    }
    // Every password is stored as an argon2id hash string: bytes that do not parse as one are a damaged
    // field, not a wrong password, and are reported as such.
    const QByteArray stored = v.bytes();
    // These checks make the libsodium call read exactly the stored bytes. The C string it sees
    // ends at the first NUL, and a value of crypto_pwhash_STRBYTES bytes or more has no room for
    // its terminator. needs_rehash returns -1 only for a string that is not a valid hash; 0 and 1
    // both mean a usable hash.
    if (stored.isEmpty() || stored.contains('\0') || stored.size() >= int(crypto_pwhash_STRBYTES)
        || crypto_pwhash_str_needs_rehash(
               stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
            == -1) {
        if (error)
            *error = QStringLiteral("表“dlmm”的字段“mm”不是密码摘要，表可能已损坏。");
        return false;
    }
    // Only a well-formed hash reaches this point, so false here means a wrong password, and error
    // is left untouched.
    return cipher::verifyPassword(stored, password);
}

bool writeOperatorPassword(RecordTable& dlmm, const QString& password)
{
    return dlmm.writeField(operatorPasswordField, Value(cipher::hashPassword(password)));
}

QString readSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return ini::readIniValue(iniPath(), section, key, defaultValue);
}

bool writeSetting(const QString& section, const QString& key, const QString& value)
{
    return ini::writeIniValue(iniPath(), section, key, value);
}

bool settingIsYes(const QString& section, const QString& key, const QString& defaultValue)
{
    // The comparison is exact: "是 " with a space, or any other text, counts as no.
    return readSetting(section, key, defaultValue) == QStringLiteral("是");
}

} // namespace datastore
