#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

// The member operations of the entry and card windows, without any window: appending, loading and saving
// one MemberRecord of 数据库, the member's document folder and the logged-in operator's rights.
namespace memberrecords {

// The values of one member as the form holds them: the texts of fields 1 to 31 and the photo (field 32).
struct MemberValues
{
    QStringList texts = QStringList(31, QString());
    QByteArray photo;

    QString text(int position) const { return texts.value(position - 1); }
};

enum class AppendOutcome {
    Appended,
    CardNumberMissing, // "卡号必须输入！"
    NameMissing, // "姓名必须输入！"
    CardNumberInUse, // "当前卡号已经被使用，卡号不能重复！"
    Failed, // the table could not be opened or written; see error
};
struct AppendResult
{
    AppendOutcome outcome = AppendOutcome::Failed;
    QString error;
};

// Appends a new member: refuses an empty card number, then an empty name (spaces do not count), then a
// card number already stored exactly so. The name is stored without its spaces, the card number as typed.
AppendResult appendMember(const MemberValues& values);

enum class LoadOutcome { Loaded, NotFound, Failed };
struct LoadResult
{
    LoadOutcome outcome = LoadOutcome::Failed;
    MemberValues values;
    QString error;
};

// The first member of 数据库 whose 卡号 is exactly `cardNumber`.
LoadResult loadMember(const QString& cardNumber);

enum class SaveOutcome {
    Saved,
    CardNumberDuplicate, // "当前记录中的<卡号>有重复，请修改卡号！"
    MemberNotFound, // nobody holds `currentCardNumber` any more: nothing written
    Cancelled, // the user kept what another program stored: nothing written
    Failed,
};
struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Failed;
    QString error;
};

// A field the form's user changed that another program or window changed too since the form loaded it.
struct FieldConflict
{
    int position = 0; // 1 to 32
    QString loaded; // what the form loaded
    QString stored; // what the table holds now
    QString typed; // what the user wants stored
};
// Asked once before fields changed elsewhere are overwritten: true to overwrite them.
using ConfirmOverwrite = std::function<bool(const QList<FieldConflict>& conflicts)>;

// Writes the fields in which `values` differ from `loaded` (what the form loaded) into the member stored under
// `currentCardNumber`, in one write; the other fields keep what the table holds, whoever stored it. When a
// changed field was changed elsewhere meanwhile, `confirm` is asked first (none: it is overwritten). A changed
// card number is refused when another member holds it, with or without its spaces; it is then also replaced in
// 查询库, so that the list shows it before it is refilled.
SaveResult saveMember(const QString& currentCardNumber, const MemberValues& loaded, const MemberValues& values,
    const ConfirmOverwrite& confirm = {});

// The member's document folder: zszl/<card number><name> in the data directory. Characters that would
// lead out of zszl (separators, a name of only "." or "..", control characters) are replaced by harmless
// ones, so the folder is always a direct child of zszl. Empty for an empty card number.
QString memberDocumentFolder(const QString& cardNumber, const QString& name);
// Creates the folder (and a missing zszl) when it does not exist yet.
bool ensureMemberDocumentFolder(const QString& folder, QString* error = nullptr);

} // namespace memberrecords
