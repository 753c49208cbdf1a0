/*
 * Reads and writes the single record of the basic settings table: the enciphered agency name and
 * the diary password flag. Every function opens its own RecordTable on the data path, and failures
 * are reported through the optional Failure or error out-parameter.
 */
#include "foundation/logic/BasicSettings.h"

#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/text/TextRoutines.h"
#include "foundation/logic/DataStore.h"

using records::RecordTable;
using records::Value;

namespace basicsettings {

namespace {

// The only two texts 记事本密码 is written with; reading treats anything but "真" as false.
const QString yes = QStringLiteral("真");
const QString no = QStringLiteral("假");

// Fills `failure` only when one is given and always returns false, so callers can return its
// result directly.
bool fail(Failure* failure, Failure::Kind kind, const QString& text)
{
    if (failure)
        *failure = { kind, text };
    return false;
}

bool open(RecordTable& table, Failure* failure)
{
    if (table.open(datastore::dataPath(datastore::basicSettingsTable)))
        return true;
    return fail(failure, Failure::TableUnreadable, QStringLiteral("无法打开基本设置表：%1").arg(table.errorString()));
}

} // namespace

bool ensureRecord(Failure* failure)
{
    RecordTable table;
    if (!open(table, failure))
        return false;
    // The record is added only when the table is empty, so calling this again never adds a second
    // record.
    if (table.recordCount() == 0 && !table.addRecord())
        return fail(failure, Failure::WriteFailed, QStringLiteral("无法写入基本设置表：%1").arg(table.errorString()));
    return true;
}

std::optional<QString> readUnitName(QString* error)
{
    RecordTable table;
    if (!table.open(datastore::dataPath(datastore::basicSettingsTable))) {
        if (error)
            *error = table.errorString();
        return std::nullopt;
    }
    // A table with no record yields an empty name, not a failure.
    if (!table.firstRecord())
        return QString();
    return datastore::readEnciphered(
        table, datastore::unitNameField, InstallationSettings::get().dataPassPhrase, error);
}

QString unitTitle(const QString& unitName)
{
    return text::leftText(unitName, text::textLength(unitName) - 16);
}

std::optional<bool> diaryAsksForPassword(Failure* failure)
{
    RecordTable table;
    if (!open(table, failure))
        return std::nullopt;
    if (!table.firstRecord())
        return false;
    const Value stored = table.readField(datastore::diaryPasswordField);
    // A field that holds no text counts as damage, not as "asks for none".
    if (!stored.isText()) {
        fail(failure, Failure::FieldDamaged,
            QStringLiteral("基本设置表的 %1 不是文本。").arg(datastore::diaryPasswordField));
        return std::nullopt;
    }
    return stored.text() == yes;
}

bool writeDiaryAsksForPassword(bool asks, Failure* failure)
{
    RecordTable table;
    // The steps short-circuit: a missing record is added before the write, and the first failing
    // step leaves its reason in errorString.
    const bool written = table.open(datastore::dataPath(datastore::basicSettingsTable))
        && (table.firstRecord() || table.addRecord())
        && table.writeField(datastore::diaryPasswordField, Value(asks ? yes : no));
    return written || fail(failure, Failure::WriteFailed, table.errorString());
}

} // namespace basicsettings
