/*
 * Routes every sheet operation to one of two sheets: the one this object owns, or the sheet of the
 * bound table provider. The provider is held through a QPointer, so once it is destroyed sheet()
 * falls back to the own sheet, and the destroyed connection emits sheetSwitched to report that
 * change.
 */
#include "common/grid/GridDataSource.h"

#include "common/grid/GridTableProvider.h"
#include "common/grid/GridTemplateFile.h"

#include <algorithm>

GridDataSource::GridDataSource(QObject* parent)
    : QObject(parent)
{
}

GridSheet& GridDataSource::sheet()
{
    return m_provider ? m_provider->sheet() : m_ownSheet;
}

const GridSheet& GridDataSource::sheet() const
{
    return m_provider ? m_provider->sheet() : m_ownSheet;
}

void GridDataSource::setProvider(GridTableProvider* provider)
{
    if (m_provider == provider)
        return;
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    // After destruction the QPointer reads null, so sheet() answers m_ownSheet; the signal tells
    // listeners the sheet object changed.
    if (m_provider)
        connect(m_provider, &QObject::destroyed, this, &GridDataSource::sheetSwitched);
    emit sheetSwitched();
}

GridTableProvider* GridDataSource::provider() const
{
    return m_provider;
}

bool GridDataSource::isBoundToTable() const
{
    return m_provider && m_provider->isBound();
}

QString GridDataSource::columnTitle(int column) const
{
    // Columns are 1-based and field names 0-based; value() gives an empty string for a column with
    // no field.
    return m_provider ? m_provider->fieldNames().value(column - 1) : QString();
}

int GridDataSource::dataSourceCurrentRow() const
{
    // The stored row is clamped only when read, so it returns once rows grow: with 5 rows a stored
    // 9 reads as 5, and with 0 rows the bounds are min(1, 0) = 0 and 0, giving 0.
    return std::clamp(m_currentRow, std::min(1, sheet().sheetRowCount()), sheet().sheetRowCount());
}

void GridDataSource::setDataSourceCurrentRow(int row)
{
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    // The comparison above uses the stored row, but the signal carries the clamped one.
    emit currentRowChanged(dataSourceCurrentRow());
}

void GridDataSource::refreshDataSource()
{
    if (m_provider)
        m_provider->refresh();
    else
        emit m_ownSheet.sheetChanged();
}

bool GridDataSource::saveGridTemplate(const QString& path, QString* error) const
{
    return GridTemplateFile::save(sheet(), path, error);
}

bool GridDataSource::loadGridTemplate(const QString& path, QString* error)
{
    return GridTemplateFile::load(sheet(), path, error);
}

bool GridDataSource::setPrintSettings(const QVariantList& record, QString* error)
{
    return sheet().setPrintSettings(record, error);
}
