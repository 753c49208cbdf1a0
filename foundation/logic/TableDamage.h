#pragma once

#include <QString>

#include <functional>

class QObject;

// Damaged tables of the data directory, as the operator is told of them: which table, which file, why it
// cannot be read, and that 数据恢复 brings the data back from a backup. A window shows each damage once.
namespace tabledamage {

// The damage of the data directory's table `name`, found by opening it and reading its record file whole;
// empty when the table is whole. Reads only: a damaged table is never written over.
QString damageMessage(const QString& name);

// Finds the damage of the table `name` as damageMessage() does, but reads its record file whole on a thread of
// its own: `found` is then called on the program's main thread with the message, unless the damage was found
// and told meanwhile by another way or `context` is gone. A table that does not even open is found at once.
// From then on knownDamage() knows the damage.
void findDamageAside(const QString& name, const QObject* context, std::function<void(const QString& message)> found);

// The damage damageMessage last found of the table `name`, while its files stay as they were then; empty
// otherwise. A table known to be damaged is not read again until its files change (a restore).
QString knownDamage(const QString& name);

// The message for a failed read of the table `name` (`error` from that read): the table's damage when the
// check finds one, else the error itself.
QString failureMessage(const QString& name, const QString& error);

// True the first time a message is to be shown; the same message again, while the table's files stay as
// they are, answers false.
bool isNewReport(const QString& name, const QString& message);

// The message for the category list of `category` whose reading found `damage` (datastore::readCategoryList):
// it names the file and points to 数据恢复.
QString categoryListMessage(const QString& category, const QString& damage);

} // namespace tabledamage
