#include "foundation/windows/BirthdayReminderWindow.h"

#include "common/grid/BoundGrid.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridTypes.h"
#include "common/grid/GridWidget.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"

#include <QEvent>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The size the window opens at where its owner has the room.
constexpr QSize openingSize(460, 300);
// Never smaller than a few rows of the grid.
constexpr QSize leastSize(200, 120);

} // namespace

BirthdayReminderWindow::BirthdayReminderWindow(const MainWindowHost* host, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_host(host)
{
    // It shows beside the operator's work: above its owner, without taking the focus from the tree.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("BirthdayReminderWindow"));
    setWindowTitle(QStringLiteral("会员生日提醒"));
    resize(openingSize);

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
    placeInOwner();
    if (m_watching)
        return;
    // Placed again once the window manager has framed it, and whenever its owner changes size or place
    // (maximised, restored, moved).
    m_watching = true;
    if (windowHandle())
        windowHandle()->installEventFilter(this);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

bool BirthdayReminderWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool ownerChanged = watched == parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move
            || event->type() == QEvent::WindowStateChange);
    const bool framed = watched == windowHandle() && event->type() == QEvent::Expose;
    if (ownerChanged || framed)
        placeSoon();
    return QWidget::eventFilter(watched, event);
}

void BirthdayReminderWindow::placeSoon()
{
    // After the owner has laid out its list anew for its new size.
    if (m_placeQueued)
        return;
    m_placeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placeQueued = false;
            placeInOwner();
        },
        Qt::QueuedConnection);
}

void BirthdayReminderWindow::placeInOwner()
{
    // At the lower right inside the owner, clear of its menus, toolbar and tree on the left, of its status
    // bar at the bottom, and of the member list's scroll bars, so that the list can still be paged to
    // its end while the reminder shows.
    const QWidget* owner = parentWidget();
    if (!owner || !isVisible())
        return;
    QRect room = owner->geometry().adjusted(8, 8, -8, -40);
    if (const std::optional<QRect> list = m_host ? m_host->memberListFreeArea() : std::nullopt)
        room = room.intersected(list->adjusted(8, 8, -8, -8));
    // The frame the window manager draws around it (none known before it is framed).
    const QSize frame = frameGeometry().size() - size();
    const QSize client = openingSize.boundedTo(room.size() - frame).expandedTo(leastSize);
    if (client != size())
        resize(client);
    const QSize outer = client + frame;
    move(room.right() + 1 - outer.width(), room.bottom() + 1 - outer.height());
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
