#pragma once

#include "common/records/RecordTable.h"

#include <QString>
#include <QStringList>

#include <optional>

// The layout of the data directory: its paths, the fixed record types and the agency name.
// The data directory is the process's current directory, asked anew at every use.
namespace datastore {

QString dataDirectory();
// True when the data directory holds at least one of the shipped tables that every start reads (基本设置,
// dlmm, 数据库): a folder with none of them is no data directory at all, rather than a damaged one.
bool holdsDataDirectory();
// dataDirectory() + "/" + name (tables without extension, other files with theirs).
QString dataPath(const QString& name);
QString iniPath(); // kqzt.ini
// Opens the table `name` of the data directory; false with "无法打开表 <name>：<reason>" in `error`.
bool openTable(records::RecordTable& table, const QString& name, QString* error = nullptr);
// The programs and files the main window starts: the report editor 版式台 beside the running program, the
// calculator launcher 计算器 and the help document 帮助.html of the data directory. Each is started with the
// data directory as its working directory.
QString reportEditorProgram();
QString calculatorLauncher();
QString helpDocument();

// Stored table names.
inline const QString memberTable = QStringLiteral("数据库");
inline const QString operatorTable = QStringLiteral("dlmm");
inline const QString basicSettingsTable = QStringLiteral("基本设置");
inline const QString displayFieldTable = QStringLiteral("显示字段");
inline const QString queryResultTable = QStringLiteral("查询库");
inline const QString customReportTable = QStringLiteral("自定义报表位置");
inline const QString reportBindingTable = QStringLiteral("报表写入");
inline const QString postalCodeTable = QStringLiteral("qh");

// OperatorRecord fields; BasicSettingsRecord fields.
inline const QString operatorNameField = QStringLiteral("yhm");
inline const QString operatorPasswordField = QStringLiteral("mm");
inline const QString operatorRightsField = QStringLiteral("qx");
inline const QString unitNameField = QStringLiteral("单位名称");
inline const QString diaryPasswordField = QStringLiteral("记事本密码");

// The layouts of the shipped tables other than the member table.
records::FieldDefinitions operatorFields();
records::FieldDefinitions basicSettingsFields();
records::FieldDefinitions displayFieldFields();
records::FieldDefinitions customReportFields();
records::FieldDefinitions reportBindingFields();

// The twelve categories with a value list, in the order of the settings menu and of the backup.
const QStringList& categoryNames();
// dataDirectory() + "/设置/" + category + "设置"
QString categoryListPath(const QString& category);
// The values of a category list; a missing list is created empty and reads as no values. A line that is no
// text (bytes that are no GB18030, control characters as a zeroed or binary file holds) is left out; `damage`
// then says what is wrong with the file (empty for a whole list).
QStringList readCategoryList(const QString& category, QString* damage = nullptr);
bool writeCategoryList(const QString& category, const QStringList& values, QString* error = nullptr);

// Reading a stored secret: the field must hold bytes that decipher to a text. Nothing when the table
// is damaged or foreign (another type, or bytes that do not decipher); `error` then says which field.
std::optional<QString> readEnciphered(
    const records::RecordTable& table, const QString& field, const QString& passPhrase, QString* error = nullptr);
// Stores `text` enciphered under `passPhrase` in the bytes field `field` of the current record.
bool writeEnciphered(records::RecordTable& table, const QString& field, const QString& text, const QString& passPhrase);

// The operator password field holds an argon2id hash: compare by verifying.
bool operatorPasswordMatches(const records::RecordTable& dlmm, const QString& password, QString* error = nullptr);
bool writeOperatorPassword(records::RecordTable& dlmm, const QString& password);

// A value of kqzt.ini, read with its default; a write replaces it at once.
QString readSetting(const QString& section, const QString& key, const QString& defaultValue);
bool writeSetting(const QString& section, const QString& key, const QString& value);
// True when the setting is exactly "是".
bool settingIsYes(const QString& section, const QString& key, const QString& defaultValue);

} // namespace datastore
