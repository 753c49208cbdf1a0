/*
 * Owns the RecordTable objects a session opened and deletes them when they are closed or the
 * session ends; m_current is either null or one of them. A call that fails leaves its reason in
 * m_error for errorString.
 */
#include "common/records/TableSession.h"

#include <memory>

namespace records {

TableSession::~TableSession()
{
    closeAllTables();
}

bool TableSession::openTable(const QString& path, const QString& password)
{
    // The unique_ptr owns the table until it has opened, so a table that fails to open is deleted
    // here.
    auto table = std::make_unique<RecordTable>();
    if (!table->open(path, password)) {
        m_error = table->errorString();
        return false;
    }
    // Closing an open table with the same alias first keeps aliases unique, so table() finds the
    // new one; if the old one was current, the new one becomes current instead.
    closeTable(table->alias());
    m_tables << table.release();
    m_current = m_tables.last();
    return true;
}

bool TableSession::selectTable(const QString& alias)
{
    RecordTable* t = table(alias);
    if (!t) {
        m_error = QStringLiteral("没有打开名为“%1”的表").arg(alias);
        return false;
    }
    m_current = t;
    return true;
}

void TableSession::closeTable(const QString& alias)
{
    RecordTable* t = alias.isEmpty() ? m_current : table(alias);
    if (!t)
        return;
    m_tables.removeOne(t);
    if (m_current == t)
        m_current = nullptr;
    delete t;
}

void TableSession::closeAllTables()
{
    qDeleteAll(m_tables);
    m_tables.clear();
    m_current = nullptr;
}

RecordTable* TableSession::current() const
{
    return m_current;
}

RecordTable* TableSession::table(const QString& alias) const
{
    for (RecordTable* t : m_tables)
        if (t->alias() == alias)
            return t;
    return nullptr;
}

bool TableSession::appendRecordsFrom(const QString& alias)
{
    RecordTable* other = table(alias);
    if (!m_current || !other) {
        m_error = QStringLiteral("没有打开名为“%1”的表").arg(alias);
        return false;
    }
    if (!m_current->appendRecordsFrom(*other)) {
        m_error = m_current->errorString();
        return false;
    }
    return true;
}

} // namespace records
