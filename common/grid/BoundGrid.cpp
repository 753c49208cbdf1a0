#include "common/grid/BoundGrid.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/ui/MessageBox.h"

BoundGrid makeBoundGrid(QWidget* parent)
{
    BoundGrid parts;
    parts.provider = new GridTableProvider(parent);
    parts.provider->setObjectName(QStringLiteral("数据库提供者1"));
    parts.source = new GridDataSource(parent);
    parts.source->setObjectName(QStringLiteral("数据源1"));
    parts.source->setProvider(parts.provider);
    parts.grid = new GridWidget(parent);
    parts.grid->setObjectName(QStringLiteral("表格1"));
    parts.grid->setDataSource(parts.source);
    // An edit the table cannot keep is told once, with the reason; the cells show what the table holds.
    QObject::connect(parts.provider, &GridTableProvider::writeFailed, parts.grid, [](const QString& reason) {
        ui::messageBox(QStringLiteral("数据未能保存：%1").arg(reason), ui::messageflags::Error, QStringLiteral("错误"));
    });
    return parts;
}
