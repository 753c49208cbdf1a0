#pragma once

#include "common/records/RecordTablePrivate.h"

#include <QList>
#include <QString>
#include <QVector>

#include <optional>

// What the bulk writes of a table (copies, sorts, appends) share: the choice of records and the new tables.
namespace records {

bool samePath(const QString& a, const QString& b);

// What a bulk write takes from the table: the records `where` selects (all without it) in the order
// `orderBy`, or the records `listed` by id in that order.
struct Selection
{
    std::optional<CompiledCondition> where;
    QString orderBy = QStringLiteral("r.rid");
    bool orderUsesMemo = false;
    const QVector<qint64>* listed = nullptr;
};

// Runs one statement; `changes` gets the number of rows it wrote.
bool run(
    RecordTable::Private* d, const QString& sql, const CompiledCondition* binds = nullptr, qint64* changes = nullptr);

// One new table of a bulk write: its path and the source fields it takes, in its order.
struct Target
{
    QString path;
    QVector<int> positions;
};

// Writes the selected records into new tables, inside SQLite: one INSERT ... SELECT per file, all in one
// transaction over one choice of records. The new tables number their records from 1 in the new order.
bool writeSelection(RecordTable::Private* d, const QList<Target>& targets, const Selection& selection);
bool writeSelection(
    RecordTable::Private* d, const QString& targetPath, const QVector<int>& positions, const Selection& selection);

} // namespace records
