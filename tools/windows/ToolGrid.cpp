/*
 * Restores a grid's zoom from the settings and stores each later function-key change.
 */
#include "tools/windows/ToolGrid.h"

#include "common/grid/GridWidget.h"
#include "foundation/logic/DataStore.h"

namespace {
const QString zoomSection = QStringLiteral("表格缩放比");
constexpr int zoomStep = 5;
} // namespace

void keepGridZoomInSettings(GridWidget* grid, const QString& key)
{
    bool ok = false;
    // A stored value that is not an integer falls back to 100.
    const int stored = datastore::readSetting(zoomSection, key, QStringLiteral("100")).trimmed().toInt(&ok);
    grid->setGridZoom(ok ? stored : 100);
    // The grid is also the context object, so the connection ends with it.
    QObject::connect(grid, &GridWidget::gridKeyPressed, grid, [grid, key](int pressed) {
        if (pressed != Qt::Key_F11 && pressed != Qt::Key_F12)
            return;
        grid->setGridZoom(grid->gridZoom() + (pressed == Qt::Key_F11 ? zoomStep : -zoomStep));
        // Stores what the grid reports back, not the requested sum.
        datastore::writeSetting(zoomSection, key, QString::number(grid->gridZoom()));
    });
}
