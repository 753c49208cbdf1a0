#pragma once

#include <QString>

#include <optional>

// The rules of 基本设置, the table of one record that holds the agency name (单位名称, enciphered) and
// whether the diary asks for the login password (记事本密码, "真" or "假"). Every window reads and writes
// them here.
namespace basicsettings {

// Why 基本设置 could not be read or written. A table that cannot be opened, or a field that holds what it
// must not, is damaged: the windows report it as a damaged data file and the program ends. A write that
// failed leaves the program going.
struct Failure
{
    enum Kind {
        TableUnreadable, // "无法打开基本设置表：…"
        FieldDamaged, // "基本设置表的 记事本密码 不是文本。" or the agency name's reason
        WriteFailed, // the table's reason
    };
    Kind kind = TableUnreadable;
    QString text;
    bool damaged() const { return kind != WriteFailed; }
};

// A table without its record gets one: the login and the statistics' toolbar ask for it before they read
// the table. False with `failure` (TableUnreadable, or WriteFailed: "无法写入基本设置表：…").
bool ensureRecord(Failure* failure = nullptr);

// The agency name: 单位名称 of the first record, deciphered under the data pass phrase. Empty when the table
// holds no record or the field is empty; nothing (with `error`) when the table or the field is damaged.
std::optional<QString> readUnitName(QString* error = nullptr);
// The name without its last 16 GB18030 bytes: the agency's title on the splash, the charts and printouts.
QString unitTitle(const QString& unitName);

// Whether the diary asks for the login password: 记事本密码 is "真". A table without its record asks for
// none. Nothing, with `failure`, when the table cannot be opened or the field holds no text.
std::optional<bool> diaryAsksForPassword(Failure* failure = nullptr);
// Stores 记事本密码 ("真" or "假"); a table without its record gets one, as the login gives it. False with
// `failure` (WriteFailed, the table's reason) when the table could not be written.
bool writeDiaryAsksForPassword(bool asks, Failure* failure = nullptr);

} // namespace basicsettings
