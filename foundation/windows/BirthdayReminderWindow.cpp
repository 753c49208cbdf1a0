#include "foundation/windows/BirthdayReminderWindow.h"

#include "common/grid/BoundGrid.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridTypes.h"
#include "common/grid/GridWidget.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"

#include <QFontMetrics>
#include <QVBoxLayout>

#include <algorithm>

BirthdayReminderWindow::BirthdayReminderWindow(const MainWindowHost* host, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_host(host)
{
    // It shows beside the operator's work: above its owner, without taking the focus from the tree.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("BirthdayReminderWindow"));
    setWindowTitle(QStringLiteral("会员生日提醒"));
    resize(460, 300);

    const BoundGrid parts = makeBoundGrid(this);
    m_provider = parts.provider;
    m_source = parts.source;
    m_grid = parts.grid;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    // The first activation loads this window only when the table holds a record; an unreadable table
    // shows an empty grid, as nothing of the reminder is reported.
    m_provider->setProviderTable(datastore::dataPath(QStringLiteral("生日提醒")));
    fitColumns();
}

void BirthdayReminderWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // At the lower right inside the owner, clear of its menus, toolbar and tree on the left, of its status
    // bar at the bottom, and of the member list's scroll bars, so that the list can still be paged to
    // its end while the reminder shows.
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    const QRect area = owner->geometry();
    const QSize frame = frameGeometry().size();
    int right = area.right() - 8;
    int bottom = area.bottom() - 40;
    if (const std::optional<QPoint> corner = m_host ? m_host->memberListFreeCorner() : std::nullopt) {
        right = std::min(right, corner->x() - 8);
        bottom = std::min(bottom, corner->y() - 8);
    }
    move(right - frame.width(), bottom - frame.height());
}

void BirthdayReminderWindow::fitColumns()
{
    // Wide enough for the longest text of each column, its title included, so that no date is cut.
    GridSheet& sheet = m_source->sheet();
    QFont font;
    font.setPixelSize(grid::defaultFontSize); // sheet units: tenths of a millimetre
    const QFontMetrics metrics(font);
    for (int column = 1; column <= sheet.sheetColumnCount(); ++column) {
        int widest = metrics.horizontalAdvance(m_source->columnTitle(column));
        for (int row = 1; row <= sheet.sheetRowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(sheet.cellText(row, column)));
        sheet.setColumnWidth(column, 1, std::max(sheet.columnWidth(column), widest + 4 * grid::defaultMargin));
    }
}
