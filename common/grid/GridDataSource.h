#pragma once

#include "common/grid/GridSheet.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class GridTableProvider;

// What a grid shows: a sheet of its own, or the sheet of a table provider it is bound to. Sheet and
// formatting operations go to `sheet()`; with a provider they reach the table as the provider says.
class GridDataSource : public QObject
{
    Q_OBJECT
public:
    explicit GridDataSource(QObject* parent = nullptr);

    GridSheet& sheet();
    const GridSheet& sheet() const;

    // Binds to a table provider; nullptr goes back to the sheet of its own.
    void setProvider(GridTableProvider* provider);
    GridTableProvider* provider() const;
    bool isBoundToTable() const;
    // The caption of a column: the field name when bound to a table, else empty.
    QString columnTitle(int column) const;

    // The current row (1-based; 0 for a sheet without rows), clamped to the rows there are.
    int dataSourceCurrentRow() const;
    void setDataSourceCurrentRow(int row);
    // Reads the bound table again; a sheet of its own is only shown again.
    void refreshDataSource();

    bool saveGridTemplate(const QString& path, QString* error = nullptr) const;
    bool loadGridTemplate(const QString& path, QString* error = nullptr);
    bool setPrintSettings(const QVariantList& record, QString* error = nullptr);

signals:
    // sheet() now answers another sheet object.
    void sheetSwitched();
    void currentRowChanged(int row);

private:
    GridSheet m_ownSheet;
    QPointer<GridTableProvider> m_provider;
    int m_currentRow = 1;
};
