/*
 * Edits the rows that bind template cells to member fields, in a tool window beside the editor.
 * The rows come from a scratch record table that writepositions::rebuildScratchTable fills for the
 * current template file name and that a bound grid shows; the three sheet columns are read back as
 * WritePosition rows and handed to writepositions::savePositions. Edits mark the window modified
 * through setModified, and that flag decides whether closing asks to save. The window also reports
 * its frame to the editor's grid as a covered area after each show, hide, move, resize and state
 * change, and docks itself again when its native window is first exposed.
 * toggleWritePositionsWindow creates, raises or closes it and registers it with the editor as the
 * positions panel.
 */
#include "report_editor/windows/WritePositionsWindow.h"

#include "common/grid/BoundGrid.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/records/RecordTable.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "report_editor/logic/TemplateDocument.h"
#include "report_editor/windows/EditorMainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// This is the sheet column that holds the member field name, and it is the only column the
// drop-down field list fills.
constexpr int fieldNameColumn = 3;

} // namespace

// `templateFileName` is called each time the name is needed instead of being stored, so a template
// saved under a new name is seen without reloading.
WritePositionsWindow::WritePositionsWindow(std::function<QString()> templateFileName, QWidget* owner)
    : QWidget(owner, Qt::Tool)
    , m_templateFileName(std::move(templateFileName))
{
    setObjectName(QStringLiteral("WritePositionsWindow"));
    setWindowTitle(QStringLiteral("数据写入位置设置"));
    // A tool window of the editor: it stays above the main window, and the typing goes on in the grid.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(300, 260);

    // The viewport filter installed here drives the field list, and every cell edit marks the
    // window modified.
    const BoundGrid parts = makeBoundGrid(this);
    m_provider = parts.provider;
    m_source = parts.source;
    m_grid = parts.grid;
    m_grid->setGridZoom(80);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &GridWidget::cellChanged, this, [this] { setModified(true); });
    // A paste that adds rows adds bindings, which a template without a file name cannot have (as 添加).
    m_grid->setRowsChangeHandler([this](const QString&, int, int appended, const std::function<void()>& change) {
        // Returning false refuses the change before it runs; only appended rows mark the window
        // modified here.
        if (appended > 0 && m_templateFileName().isEmpty()) {
            ui::messageBox(QStringLiteral("必须首先保存报表才能设置数据源！"), ui::messageflags::Ok);
            return false;
        }
        change();
        if (appended > 0)
            setModified(true);
        return true;
    });

    // As a child of the viewport, the list is placed in the same viewport coordinates that
    // cellRect gives. It stays hidden until a left click lands in the field-name column, and it is
    // filled on the first show.
    m_fieldList = new QListWidget(m_grid->viewport());
    m_fieldList->setObjectName(QStringLiteral("列表框1"));
    m_fieldList->hide();
    // A mouse click or keyboard activation picks a field.
    connect(m_fieldList, &QListWidget::itemClicked, this, &WritePositionsWindow::chooseField);
    connect(m_fieldList, &QListWidget::itemActivated, this, &WritePositionsWindow::chooseField);

    auto button = [this](const char* name, const QString& caption, void (WritePositionsWindow::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_addButton = button("按钮1", QStringLiteral("添加"), &WritePositionsWindow::addRow);
    m_deleteButton = button("按钮2", QStringLiteral("删除"), &WritePositionsWindow::deleteRow);
    m_clearButton = button("按钮3", QStringLiteral("清空"), &WritePositionsWindow::clearRows);
    m_saveButton = button("按钮4", QStringLiteral("保存"), &WritePositionsWindow::savePositions);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { m_addButton, m_deleteButton, m_clearButton, m_saveButton })
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // This runs before the window is shown and before a covered grid is set, so docking uses only
    // the owner's geometry.
    loadWritePositions();
}

WritePositionsWindow::~WritePositionsWindow()
{
    // Frees the part of the editor's grid that this window had covered.
    if (m_coveredGrid)
        m_coveredGrid->setCoveredArea(QRect());
    // The scratch table is the window's alone; nothing reads it once the window is gone.
    m_provider->setProviderTable(QString());
    // The provider lets go of the scratch table before its files are removed.
    records::RecordTable::removeTableFiles(writepositions::dataTablePath(writepositions::scratchTable));
}

void WritePositionsWindow::setModified(bool on)
{
    // Emits only on a real change, so a run of edits signals once.
    if (m_modified == on)
        return;
    m_modified = on;
    emit positionsModifiedChanged(on);
}

void WritePositionsWindow::dockWritePositionsWindow()
{
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    // The window's frame (once the window manager has framed it) sits 15 and 10 pixels inside the lower
    // right corner of the owner's client area; placing the client area keeps that the same before and
    // after the frame is known.
    const QRect area = owner->geometry();
    const QRect frame = frameGeometry();
    const QPoint margin = geometry().topLeft() - frame.topLeft();
    // Example: the owner's client area is at (100, 50) and 800 by 600, the frame is 310 by 290,
    // and the client area sits 5 and 25 inside the frame. The client area then goes to (580, 375)
    // and the frame to (575, 350), so the right edge is at 885 = 900 − 15 and the bottom at 640 =
    // 650 − 10. Before framing, the margin is zero.
    setGeometry(QRect(QPoint(area.left() + area.width() - frame.width() - 15 + margin.x(),
                          area.top() + area.height() - frame.height() - 10 + margin.y()),
        size()));
    updateCoveredArea();
}

void WritePositionsWindow::setCoveredGrid(GridWidget* grid)
{
    m_coveredGrid = grid;
    updateCoveredArea();
}

void WritePositionsWindow::updateCoveredArea()
{
    if (!m_coveredGrid)
        return;
    // When hidden or minimized, the window covers nothing, so the grid is given an empty area.
    if (!isVisible() || isMinimized()) {
        m_coveredGrid->setCoveredArea(QRect());
        return;
    }
    const QRect frame = frameGeometry();
    const QWidget* viewport = m_coveredGrid->viewport();
    // Only the origin is mapped from screen to viewport coordinates; the size is the frame's own.
    m_coveredGrid->setCoveredArea(QRect(viewport->mapFromGlobal(frame.topLeft()), frame.size()));
}

void WritePositionsWindow::loadWritePositions()
{
    dockWritePositionsWindow();
    // The row the list was opened for may not survive the reload.
    m_fieldList->hide();
    // The provider is unbound while the scratch table is rebuilt from the template's stored rows,
    // and is then bound to it again.
    m_provider->setProviderTable(QString());
    QString error;
    const bool read = writepositions::rebuildScratchTable(m_templateFileName(), &error);
    const QString scratch = writepositions::dataTablePath(writepositions::scratchTable);
    // A failed rebuild keeps its own error, and a failed binding after a good rebuild reports the
    // provider's error; either failure shows the message below.
    if (!m_provider->setProviderTable(scratch) && read)
        error = m_provider->errorString();
    // Room for the longest field name (联系电话一, 有无其他病史).
    GridSheet& sheet = m_source->sheet();
    sheet.setColumnWidth(1, 2, 120);
    sheet.setColumnWidth(fieldNameColumn, 1, 330);
    // Freshly loaded rows match what is stored.
    setModified(false);
    if (!read || !m_provider->isBound())
        ui::messageBox(
            QStringLiteral("数据写入位置不能读取：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
}

QList<writepositions::WritePosition> WritePositionsWindow::rows() const
{
    const GridSheet& sheet = m_source->sheet();
    QList<writepositions::WritePosition> rows;
    // Sheet rows are 1-based, and columns 1 to 3 map in order to the fields of WritePosition.
    for (int r = 1; r <= sheet.sheetRowCount(); ++r)
        rows.append({ sheet.cellText(r, 1), sheet.cellText(r, 2), sheet.cellText(r, 3) });
    return rows;
}

void WritePositionsWindow::savePositions()
{
    // Rows are tied to a template by its file name; a template without one has none to store.
    const QString fileName = m_templateFileName();
    // Without a file name, rows on the sheet keep the window modified, so closing it is refused;
    // an empty sheet has nothing to store and counts as saved.
    if (fileName.isEmpty()) {
        if (m_source->sheet().sheetRowCount() > 0) {
            ui::messageBox(QStringLiteral("必须首先保存报表才能设置数据源！"), ui::messageflags::Ok);
            return;
        }
        setModified(false);
        return;
    }
    const writepositions::SaveResult result = writepositions::savePositions(fileName, rows());
    // Only Saved clears the flag. An invalid row or a failed write leaves it set, and closeEvent
    // then keeps the window open.
    switch (result.outcome) {
    case writepositions::SaveOutcome::Saved:
        setModified(false);
        return;
    case writepositions::SaveOutcome::RowInvalid:
        ui::messageBox(result.message, ui::messageflags::Ok);
        return;
    case writepositions::SaveOutcome::Failed:
        ui::messageBox(QStringLiteral("数据写入位置没有保存，报表写入表保持原样：%1").arg(result.message),
            ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
}

void WritePositionsWindow::addRow()
{
    if (m_templateFileName().isEmpty()) {
        ui::messageBox(QStringLiteral("必须首先保存报表才能设置数据源！"), ui::messageflags::Ok);
        return;
    }
    m_source->sheet().appendSheetRow();
    // Puts the cursor in column 1 of the new last row.
    m_grid->setGridCursor(m_source->sheet().sheetRowCount(), 1);
    // The user types the new row's place next.
    activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
    setModified(true);
}

void WritePositionsWindow::deleteRow()
{
    GridSheet& sheet = m_source->sheet();
    // An empty sheet has no row to delete and is not marked modified.
    if (sheet.sheetRowCount() == 0)
        return;
    sheet.deleteSheetRows(m_grid->gridCursorRow(), 1);
    setModified(true);
}

void WritePositionsWindow::clearRows()
{
    // Only an explicit Ok clears the rows, and the window is marked modified even if the sheet was
    // already empty.
    if (ui::messageBox(
            QStringLiteral("确实要清空所有数据写入位置设置吗？"), ui::messageflags::OkCancel, QStringLiteral("提问"))
        != ui::answers::Ok)
        return;
    GridSheet& sheet = m_source->sheet();
    sheet.deleteSheetRows(1, sheet.sheetRowCount());
    setModified(true);
}

void WritePositionsWindow::showFieldList()
{
    const QRect cell = m_grid->cellRect(m_grid->gridCursorRow(), fieldNameColumn);
    // An empty rect, such as one for a cell outside the view, hides the list.
    if (cell.isEmpty()) {
        m_fieldList->hide();
        return;
    }
    const int width = std::max(cell.width(), 110);
    // The list opens below the cell when at least 60 pixels fit there, otherwise above it.
    // Example: a cell from y 40 to 59 and 90 wide in a 300-high viewport gives height min(180,
    // 240) = 180, so the list is at (left, 60) and 110 by 180. With the cell from 240 to 259, only
    // 40 pixels fit below, so the list opens at y = 240 − 180 = 60 and is 180 high.
    const int height = std::min(180, m_grid->viewport()->height() - cell.bottom() - 1);
    if (height >= 60)
        m_fieldList->setGeometry(cell.left(), cell.bottom() + 1, width, height);
    else
        m_fieldList->setGeometry(cell.left(), std::max(0, cell.top() - 180), width, std::min(180, cell.top()));
    m_fieldList->show();
    m_fieldList->raise();
}

void WritePositionsWindow::chooseField(QListWidgetItem* item)
{
    // Hidden first, so the list closes even when nothing is written.
    m_fieldList->hide();
    if (!item)
        return;
    const int row = m_grid->gridCursorRow();
    GridSheet& sheet = m_source->sheet();
    // The cursor row may be gone since the list was opened.
    if (!sheet.isValidCell(row, fieldNameColumn))
        return;
    sheet.setCellText(row, fieldNameColumn, item->text());
    setModified(true);
}

bool WritePositionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The native window is watched only until its first exposure. Docking is queued so that it
    // runs after the expose handling, once the window manager's frame is known, and m_frameDocked
    // keeps it to a single run.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed() && !m_frameDocked) {
        m_frameDocked = true;
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &WritePositionsWindow::dockWritePositionsWindow, Qt::QueuedConnection);
    }
    // A left release in the grid opens the list when it lands in the field-name column of a
    // non-empty sheet, and closes the list otherwise.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (m_grid->gridCursorColumn() == fieldNameColumn && m_source->sheet().sheetRowCount() > 0)
            showFieldList();
        else
            m_fieldList->hide();
    }
    // The event is passed on, so the grid still handles the click.
    return QWidget::eventFilter(watched, event);
}

void WritePositionsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // This handler and the next three keep the grid's covered area following the frame through
    // hide, move, resize and minimize.
    updateCoveredArea();
}

void WritePositionsWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateCoveredArea();
}

void WritePositionsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateCoveredArea();
}

void WritePositionsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updateCoveredArea();
}

void WritePositionsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateCoveredArea();
    // Docked again once it is on the screen, when the window manager's frame is known.
    if (!m_frameDocked && windowHandle())
        windowHandle()->installEventFilter(this);
    // Member field names are listed once, on the first show.
    if (m_fieldsListed)
        return;
    m_fieldsListed = true;
    m_fieldList->addItems(writepositions::memberFieldNames());
}

void WritePositionsWindow::closeEvent(QCloseEvent* event)
{
    // Answering Yes saves, and the window stays open if the rows are still modified afterwards;
    // answering No drops the changes. `closed` is emitted only when the close goes through, so the
    // editor keeps the panel while the window stays open.
    if (m_modified) {
        const int answer = ui::messageBox(QStringLiteral("数据写入位置设置已经被修改过，需要保存吗？"),
            ui::messageflags::YesNo, QStringLiteral("提问"));
        if (answer == ui::answers::Yes) {
            savePositions();
            if (m_modified) {
                event->ignore();
                return;
            }
        } else {
            setModified(false);
        }
    }
    event->accept();
    emit closed();
}

bool WritePositionsWindow::isInFront() const
{
    // Requires a native window that the platform reports as exposed, not only a visible widget.
    return isVisible() && !isMinimized() && windowHandle() && windowHandle()->isExposed();
}

void WritePositionsWindow::bringUp()
{
    // Clears only the minimized state and keeps the other state flags.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
}

// Opens the write positions window or, when one is visible, closes it if it is in front and brings
// it up otherwise.
void toggleWritePositionsWindow(EditorMainWindow& editor)
{
    // A window closed a moment ago may still wait for its deletion.
    for (WritePositionsWindow* open : editor.findChildren<WritePositionsWindow*>()) {
        // Only the first visible window is acted on.
        if (!open->isVisible())
            continue;
        // A window out of sight is brought up; only the one the user sees is closed.
        if (open->isInFront())
            open->close();
        else
            open->bringUp();
        return;
    }
    EditorMainWindow* owner = &editor;
    // The file name is fetched through the editor's document on each call, so it always belongs to
    // the template in hand.
    auto* window = new WritePositionsWindow([owner] { return owner->document()->templateFileName(); }, owner);
    // The editor drops the panel when the window closes.
    QObject::connect(window, &WritePositionsWindow::closed, owner, [owner] { owner->setPositionsPanel(nullptr); });
    owner->setPositionsPanel(window);
    // The grid is set before docking, so docking already reports the covered area to the editor's
    // grid.
    window->setCoveredGrid(owner->grid());
    window->dockWritePositionsWindow();
    ui::loadIndependent(window, owner);
    // Docked again: the loader may have widened it for its title.
    window->dockWritePositionsWindow();
    // The window's own window belongs to the editor's, so that the window manager keeps it above it.
    if (window->windowHandle() && owner->windowHandle())
        window->windowHandle()->setTransientParent(owner->windowHandle());
}
