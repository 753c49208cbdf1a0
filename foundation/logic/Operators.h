#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The operator accounts of dlmm: names in record order (the first is the administrator), passwords kept as
// argon2id hashes, permission codes enciphered under passwordKey. Each operation opens dlmm, does its work
// and closes it again.
namespace operators {

// Why an operation failed. `damaged` means dlmm could not be opened or holds a field of another type or a
// code that does not decipher; the program then reports it and ends. Otherwise the write failed.
struct Failure
{
    bool damaged = false;
    QString text;
};

// Every yhm in record order.
std::optional<QStringList> operatorNames(Failure* failure = nullptr);

// Whether `password` is the password of the operator named `name`; false when there is no such operator.
std::optional<bool> passwordMatches(const QString& name, const QString& password, Failure* failure = nullptr);
bool writePassword(const QString& name, const QString& password, Failure* failure = nullptr);

// An operator name becomes a file name in 记事本, 通讯录 and 通讯录备份: it must not hold a path separator or
// a control character and must not be "." or "..", so that it can never lead out of those folders.
bool isSafeOperatorName(const QString& name);
// Appends an operator with the code "否".
bool addOperator(const QString& name, const QString& password, Failure* failure = nullptr);
// Deletes the operator's diary, address book and address-book copy (missing files are no error), then his
// record. A file that exists but cannot be deleted stops it before the record is touched.
bool deleteOperator(const QString& name, Failure* failure = nullptr);

// The stored PermissionCode text of the operator (empty when there is no such operator).
std::optional<QString> permissionCode(const QString& name, Failure* failure = nullptr);
bool writePermissionCode(const QString& name, const QString& code, Failure* failure = nullptr);
// The code the operator works under: his stored code, or browseOnly when he is no longer listed. The one
// reading of the permission code for every window that withholds something.
std::optional<QString> permissionCodeInForce(const QString& name, Failure* failure = nullptr);

// The codes and the windows' texts for them.
inline const QString allOperations = QStringLiteral("是");
inline const QString allButMemberChanges = QStringLiteral("半");
inline const QString browseOnly = QStringLiteral("否");

} // namespace operators
