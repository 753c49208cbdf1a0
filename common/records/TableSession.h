#pragma once

#include "common/records/RecordTable.h"

#include <QString>
#include <QVector>

namespace records {

// The tables a handler has open, by alias, one of them current: the engine's calls that name an alias.
class TableSession
{
public:
    TableSession() = default;
    ~TableSession();
    TableSession(const TableSession&) = delete;
    TableSession& operator=(const TableSession&) = delete;

    // Opens a table and makes it current; its alias is the base name of the path.
    bool openTable(const QString& path, const QString& password = {});
    bool selectTable(const QString& alias);
    void closeTable(const QString& alias = {});
    void closeAllTables();
    RecordTable* current() const;
    RecordTable* table(const QString& alias) const;
    bool appendRecordsFrom(const QString& alias);
    QString errorString() const { return m_error; }

private:
    QVector<RecordTable*> m_tables;
    RecordTable* m_current = nullptr;
    QString m_error;
};

} // namespace records
