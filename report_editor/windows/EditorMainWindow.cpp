/*
 * Builds the editor's main window and runs its file commands. The window owns the template
 * document, the shown data source with its grid, a one-cell scratch source used only while data is
 * being added, and a table provider that replaces the sheet's storage in table view. Construction
 * creates one disabled action per command, then the menus and the toolbar from those actions. It
 * enables and connects the window's own commands, and finally hands the cell commands to
 * connectCellCommands. askSaveChanges guards new, open, exit and close. The data window opens
 * after the first expose and re-docks on each move or resize.
 */
#include "report_editor/windows/EditorMainWindow.h"

#include "common/grid/BoundGrid.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "report_editor/logic/EdbFileType.h"
#include "report_editor/logic/EditorPreferences.h"
#include "report_editor/logic/TemplateDocument.h"
#include "report_editor/windows/EditorAboutWindow.h"
#include "report_editor/windows/EditorCellCommands.h"
#include "report_editor/windows/EditorIcons.h"
#include "report_editor/windows/PositionsPanel.h"
#include "report_editor/windows/TablePropertiesWindow.h"
#include "report_editor/windows/WritePositionsWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

const QString templateFilter = QStringLiteral("表格文件(*.grd)|*.grd");
const QString templateExtension = QStringLiteral("grd");
// The size of a new template's sheet, used both at start-up and by newTemplate.
constexpr int newSheetRows = 50;
constexpr int newSheetColumns = 10;

void showError(const QString& text)
{
    ui::messageBox(text, ui::messageflags::Error, QStringLiteral("错误"));
}

} // namespace

EditorMainWindow::EditorMainWindow(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("EditorMainWindow"));
    setWindowTitle(QStringLiteral("禾岫版式台"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for the whole toolbar and an A4 template's width at 100 %.
    resize(960, 680);

    m_document = new TemplateDocument(this);
    m_source = new GridDataSource(this);
    m_source->setObjectName(QStringLiteral("数据源1"));
    m_source->sheet().resetSheet(newSheetRows, newSheetColumns);
    // Holds a file only while addTemplateData copies it in; it is reset to one cell after each
    // copy.
    m_scratchSource = new GridDataSource(this);
    m_scratchSource->setObjectName(QStringLiteral("数据源2"));
    m_scratchSource->sheet().resetSheet(1, 1);
    m_tableProvider = new GridTableProvider(this);
    m_tableProvider->setObjectName(QStringLiteral("数据库提供者1"));
    // Failed writes to the table arrive as signals rather than return values, so they are reported
    // here.
    connect(m_tableProvider, &GridTableProvider::writeFailed, this,
        [](const QString& reason) { showError(QStringLiteral("数据表不能修改：%1").arg(reason)); });

    m_grid = new GridWidget(this);
    m_grid->setObjectName(QStringLiteral("表格1"));
    m_grid->setDataSource(m_source);
    setCentralWidget(m_grid);

    // createActions must run first, because the menus, the toolbar and connectCommands all look
    // their actions up in m_actions.
    createActions();
    createMenus();
    createToolbar();
    connectCommands();

    // Every cell edit marks the template modified.
    connect(m_grid, &GridWidget::cellChanged, this, [this] { markTemplateModified(); });
    // Delete over a block and a paste rewrite records in table view: a change of more than one asks once.
    m_grid->setRowsChangeHandler(
        [this](const QString& description, int rows, int appended, const std::function<void()>& change) {
            // A change of one row that appends nothing runs at once. For example, deleting a
            // three-row block (rows = 3) goes through runTableChange, which asks once in table
            // view and simply runs the change otherwise.
            if (rows <= 1 && appended == 0) {
                change();
                return true;
            }
            return runTableChange(description, rows, change, appended);
        });
    // A right click on the grid opens the edit menu at the pressed point.
    connect(m_grid, &GridWidget::rightButtonPressed, this, [this](const QPoint& at) { m_editMenu->popup(at); });

    // The display options are restored here and written back by the destructor.
    m_grid->setGridOptions(EditorPreferences::read());
    // A print file that cannot be kept is offered again within this run only; nothing to report.
    GridPrinter::setPdfFileMemory(
        EditorPreferences::readPrintFile, [](const QString& path) { EditorPreferences::writePrintFile(path); });
    // The answer does not matter: a desktop without the file type still has a working editor.
    registerEdbFileType(QCoreApplication::applicationFilePath(), !ui::testing::isTestMode());
    // Only the first argument is looked at. If it names an existing file, it is opened as a table
    // view, not as a template.
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isFile())
        openTableView(arguments.first());
    // Runs last, once the grid, actions and menus exist; it enables and connects the cell
    // commands.
    connectCellCommands(*this);
}

EditorMainWindow::~EditorMainWindow()
{
    // A preference that cannot be written is not reported: the editor is going away.
    EditorPreferences::write(m_grid->gridOptions());
}

bool EditorMainWindow::isTableView() const
{
    // Table view exists only while openTableView's provider is on the source.
    return m_source->provider() == m_tableProvider;
}

GridDisplayOptions EditorMainWindow::gridOptions() const
{
    return m_grid->gridOptions();
}

void EditorMainWindow::openTableView(const QString& path)
{
    ui::BusyCursor busy;
    // On failure the source keeps its current provider and sheet, and the document stays as it
    // was.
    if (!m_tableProvider->setProviderTable(path)) {
        // Restores the cursor before the message box so the box is not shown under a busy cursor.
        busy.restore();
        showError(
            QStringLiteral("数据表 %1 不能打开：%2").arg(QFileInfo(path).fileName(), m_tableProvider->errorString()));
        return;
    }
    m_source->setProvider(m_tableProvider);
    m_document->setTableView(true);
}

void EditorMainWindow::setPositionsPanel(PositionsPanel* panel)
{
    m_positions = panel;
}

void EditorMainWindow::createActions()
{
    for (const EditorCommandInfo& info : editorCommands()) {
        auto* action = new QAction(info.caption, this);
        action->setObjectName(info.objectName);
        // Only commands with a hint get a tooltip and an icon. Those are the toolbar commands, and
        // dispatchToolbarButton matches on this tooltip.
        if (!info.hint.isEmpty()) {
            action->setToolTip(info.hint);
            action->setIcon(editorCommandIcon(info.id));
        }
        // Enabled as their commands are connected.
        action->setEnabled(false);
        // Keyed by id; m_actions.value() gives a null action for an id that has none.
        m_actions.insert(info.id, action);
    }
}

QMenu* EditorMainWindow::addSubmenu(QMenu* parent, const QString& caption, const QList<EditorCommand>& commands)
{
    QMenu* menu = parent->addMenu(caption);
    for (EditorCommand c : commands)
        menu->addAction(m_actions.value(c));
    return menu;
}

void EditorMainWindow::createMenus()
{
    using C = EditorCommand;
    const auto add = [this](QMenu* menu, const QList<EditorCommand>& commands) {
        for (EditorCommand c : commands)
            menu->addAction(m_actions.value(c));
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&F.文件"));
    file->setObjectName(QStringLiteral("fileMenu"));
    add(file, { C::NewTemplate, C::OpenTemplate, C::SaveTemplate, C::SaveTemplateAs });
    file->addSeparator();
    add(file, { C::PrintSetup, C::Print, C::PrintPreview });
    file->addSeparator();
    add(file, { C::Exit });

    m_editMenu = menuBar()->addMenu(QStringLiteral("&E.编辑"));
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    add(m_editMenu, { C::Cut, C::Copy, C::Paste });
    m_editMenu->addSeparator();
    add(m_editMenu, { C::MergeCells, C::SplitCell, C::SetHeaderRows, C::SetHeaderColumns });
    addSubmenu(m_editMenu, QStringLiteral("&D.行列"),
        { C::InsertRow, C::InsertColumn, C::DeleteRow, C::DeleteColumn, C::SetRowHeight, C::SetColumnWidth });
    add(m_editMenu, { C::AddTemplateData });
    m_editMenu->addSeparator();
    add(m_editMenu, { C::TableProperties });
    m_editMenu->addSeparator();
    addSubmenu(m_editMenu, QStringLiteral("&N.语言转换"),
        { C::ConvertGbkToBig5, C::ConvertBig5ToGbk, C::ConvertGbkToSjis, C::ConvertSjisToGbk });
    addSubmenu(m_editMenu, QStringLiteral("&S.显示比例"), { C::Zoom50, C::Zoom100, C::Zoom200, C::ZoomFitWidth });
    m_editMenu->addSeparator();
    add(m_editMenu, { C::ToggleWritePositions });

    QMenu* cell = menuBar()->addMenu(QStringLiteral("&C.单元格"));
    cell->setObjectName(QStringLiteral("cellMenu"));
    addSubmenu(
        cell, QStringLiteral("&T.单元格类型"), { C::CellTypeText, C::CellTypePictureFileName, C::CellTypePictureData });
    add(cell, { C::TextColour, C::BackgroundColour, C::Font, C::Margin });
    addSubmenu(cell, QStringLiteral("&O.输入方式"),
        { C::InputNormal, C::InputByte, C::InputShortInteger, C::InputInteger, C::InputLongInteger, C::InputDecimal,
            C::InputDouble, C::InputLogical, C::InputDateTime });
    addSubmenu(cell, QStringLiteral("&A.对齐方式"),
        { C::AlignTopLeft, C::AlignTopCentre, C::AlignTopRight, C::AlignMiddleLeft, C::AlignMiddleCentre,
            C::AlignMiddleRight, C::AlignBottomLeft, C::AlignBottomCentre, C::AlignBottomRight, C::PictureStretched,
            C::PictureCentred, C::PictureFitCentred, C::PictureTiled, C::PictureFitTiled });
    QMenu* lines = addSubmenu(cell, QStringLiteral("&L.边框或线条"),
        { C::AddBorder, C::AddAllLines, C::AddHorizontalLines, C::AddVerticalLines, C::AddDiagonal,
            C::AddDoubleDiagonal, C::AddCross });
    lines->addSeparator();
    add(lines, { C::ClearInnerLines, C::ClearDiagonals, C::ClearAllLines });
    addSubmenu(cell, QStringLiteral("&C.杂项"),
        { C::SetReadOnly, C::ClearReadOnly, C::SetPasswordInput, C::ClearPasswordInput });
    cell->addSeparator();
    add(cell, { C::ClearCells, C::WritePictureData });

    QMenu* about = menuBar()->addMenu(QStringLiteral("&A.关于"));
    about->setObjectName(QStringLiteral("aboutMenu"));
    add(about, { C::About });
}

void EditorMainWindow::createToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("工具条1"));
    m_toolbar->setObjectName(QStringLiteral("工具条1"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(16, 16));
    // Separators become separator actions, so each index of m_toolbar->actions() is the same index
    // in toolbarEntries.
    for (const ToolbarEntry& entry : toolbarEntries()) {
        if (entry.separator)
            m_toolbar->addSeparator();
        else
            m_toolbar->addAction(m_actions.value(entry.command));
    }
}

void EditorMainWindow::connectCommands()
{
    using C = EditorCommand;
    // Only these eleven commands are enabled here; the rest stay disabled until
    // connectCellCommands enables them.
    const QMap<EditorCommand, std::function<void()>> handlers {
        { C::NewTemplate, [this] { newTemplate(); } },
        { C::OpenTemplate, [this] { openTemplate(); } },
        { C::SaveTemplate, [this] { saveTemplate(); } },
        { C::SaveTemplateAs, [this] { saveTemplateAs(); } },
        { C::PrintSetup, [this] { printSetup(); } },
        { C::Print, [this] { print(); } },
        { C::PrintPreview, [this] { printPreview(); } },
        { C::Exit, [this] { exitEditor(); } },
        { C::AddTemplateData, [this] { addTemplateData(); } },
        { C::TableProperties, [this] { showTableProperties(); } },
        { C::About, [this] { showAbout(); } },
    };
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        QAction* action = m_actions.value(it.key());
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, it.value());
    }
}

void EditorMainWindow::dispatchToolbarButton(int index)
{
    // The index counts separators, so index 0 is a separator and does nothing, while index 1 is
    // NewTemplate. The action is found by its tooltip and triggered only if enabled.
    const QList<QAction*> entries = m_toolbar->actions();
    if (index < 0 || index >= entries.size() || entries[index]->isSeparator())
        return;
    const QString hint = entries[index]->toolTip();
    for (const EditorCommandInfo& info : editorCommands())
        if (!info.hint.isEmpty() && info.hint == hint) {
            QAction* action = m_actions.value(info.id);
            if (action->isEnabled())
                action->trigger();
            return;
        }
}

void EditorMainWindow::markTemplateModified()
{
    m_document->markTemplateModified();
}

bool EditorMainWindow::askSaveChanges()
{
    // Returns true when the caller must stop (cancel, or a save that did not happen) and false
    // when it may go on. Nothing modified means go on without asking.
    const bool positions = m_positions && m_positions->positionsModified();
    if (!m_document->templateModified() && !positions)
        return false;
    const int answer = ui::messageBox(QStringLiteral("文件已经被修改，是否保存？"),
        ui::messageflags::Question | ui::messageflags::YesNoCancel, QStringLiteral("询问"));
    if (answer == ui::answers::Cancel)
        return true;
    if (answer == ui::answers::No)
        return false;
    // The write positions are saved before the template. If they are still marked modified
    // afterwards, that save failed and the template is left unsaved.
    if (positions) {
        m_positions->savePositions();
        if (m_positions->positionsModified())
            return true;
    }
    // A failed save has shown its message; going on would lose the edits it could not keep.
    return saveTemplate() != SaveResult::Saved;
}

EditorMainWindow::SaveResult EditorMainWindow::saveTemplate(const QString& path)
{
    // An empty path means the document's own path; if that is empty too, the user is asked. A
    // cancelled question saves nothing and returns Cancelled, which askSaveChanges treats as stop.
    QString target = path.isEmpty() ? m_document->templatePath() : path;
    if (target.isEmpty()) {
        const auto chosen
            = ui::saveFileName(QStringLiteral("请输入欲保存到的表格文件名："), templateFilter, templateExtension);
        if (!chosen)
            return SaveResult::Cancelled;
        target = *chosen;
    }
    ui::BusyCursor busy;
    QString error;
    if (!m_document->save(m_source->sheet(), target, &error)) {
        busy.restore();
        showError(QStringLiteral("保存文件失败！\n%1").arg(error));
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

bool EditorMainWindow::loadTemplate(const QString& path)
{
    ui::BusyCursor busy;
    if (!m_document->load(m_source->sheet(), path)) {
        busy.restore();
        showError(QStringLiteral("打开文件失败！"));
        return false;
    }
    // A template opened shows from its top left cell.
    m_grid->setGridCursor(1, 1);
    return true;
}

void EditorMainWindow::newTemplate()
{
    if (askSaveChanges())
        return;
    // The sheet is reset before the document, and the write positions are reloaded last so they
    // follow the new empty template.
    m_source->sheet().resetSheet(newSheetRows, newSheetColumns);
    m_grid->setGridCursor(1, 1);
    m_document->reset();
    if (m_positions)
        m_positions->loadWritePositions();
}

void EditorMainWindow::openTemplate()
{
    if (askSaveChanges())
        return;
    const auto chosen = ui::openFileName(QStringLiteral("请输入欲打开的表格文件名："), templateFilter);
    if (!chosen)
        return;
    loadTemplate(*chosen);
    // The write positions are reloaded after the load attempt, whatever its result.
    if (m_positions)
        m_positions->loadWritePositions();
}

void EditorMainWindow::saveTemplateAs()
{
    // Save As always asks for a name, even when the document already has a path.
    const auto chosen
        = ui::saveFileName(QStringLiteral("请输入欲另存到的表格文件名："), templateFilter, templateExtension);
    if (chosen)
        saveTemplate(*chosen);
}

void EditorMainWindow::addTemplateData()
{
    const auto chosen = ui::openFileName(QStringLiteral("请输入欲添加进来的表格文件名："), templateFilter);
    if (!chosen)
        return;
    ui::BusyCursor busy;
    if (!m_scratchSource->loadGridTemplate(*chosen)) {
        busy.restore();
        showError(QStringLiteral("打开欲添加文件失败！"));
        return;
    }
    // The cursor is restored before runTableChange, which may ask a question in table view.
    busy.restore();
    // In table view the added rows become records of the shown table.
    const GridSheet& added = m_scratchSource->sheet();
    // The added row count is passed both as the record count and as the appended count. The
    // template is marked only if the change ran, which is always the case outside table view.
    if (runTableChange(
            QStringLiteral("添加数据"), added.sheetRowCount(),
            [this, &added] { m_source->sheet().appendSheetFrom(added); }, added.sheetRowCount()))
        markTemplateModified();
    // Reached whether or not the change ran, so the scratch source holds nothing of the file
    // between uses. An early return on a load failure skips it.
    m_scratchSource->sheet().resetSheet(1, 1);
}

void EditorMainWindow::printSetup()
{
    // An accepted dialog counts as a change to the template.
    if (GridPrinter::printSetupDialog(m_source->sheet(), this))
        markTemplateModified();
}

void EditorMainWindow::print()
{
    // Printing always goes through the setup dialog first; a cancelled dialog prints nothing and
    // marks nothing.
    if (!GridPrinter::printSetupDialog(m_source->sheet(), this))
        return;
    markTemplateModified();
    ui::BusyCursor busy;
    QString error;
    // A failure is reported only when printGrid gives a reason; a failure with an empty reason
    // shows nothing.
    if (!GridPrinter::printGrid(m_source->sheet(), this, &error) && !error.isEmpty()) {
        busy.restore();
        showError(QStringLiteral("打印失败：%1").arg(error));
    }
}

void EditorMainWindow::printPreview()
{
    m_grid->previewGrid();
}

void EditorMainWindow::exitEditor()
{
    if (askSaveChanges())
        return;
    // Tells closeEvent that the question has already been asked, so it does not ask twice.
    m_exitConfirmed = true;
    close();
}

void EditorMainWindow::showTableProperties()
{
    TablePropertiesWindow window(m_grid->gridOptions(), this);
    // The options change only when the dialog is accepted.
    if (ui::loadDialog(window) == QDialog::Accepted)
        m_grid->setGridOptions(window.options());
}

void EditorMainWindow::showAbout()
{
    EditorAboutWindow window(this);
    ui::loadDialog(window);
}

bool EditorMainWindow::askTableChange(const QString& description, int recordCount, int appended)
{
    // Outside table view there is nothing to ask, so the answer is always yes.
    return !isTableView() || askBoundTableChange(*m_tableProvider, description, recordCount, appended);
}

bool EditorMainWindow::runTableChange(
    const QString& description, int recordCount, const std::function<void()>& change, int appended)
{
    // Outside table view the change runs directly and always counts as run.
    if (!isTableView()) {
        change();
        return true;
    }
    return runBoundTableChange(*m_tableProvider, description, recordCount, appended, change);
}

void EditorMainWindow::closeEvent(QCloseEvent* event)
{
    // An explicit exit has already asked; any other close asks now, and stops if the answer is
    // cancel or the save fails.
    if (!m_exitConfirmed && askSaveChanges()) {
        event->ignore();
        return;
    }
    event->accept();
}

void EditorMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // windowHandle() may still be null at this point. The filter is installed only until the data
    // window has been opened.
    if (!m_positionsOpened && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool EditorMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The data window is open from the start. It opens once the window manager has placed this window and
    // it is on the screen, so that it docks where this window stands and lies above it.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()
        && !m_positionsOpened) {
        // The flag is set and the filter removed first, so a later expose cannot open the data
        // window a second time. The queued call opens it after this event has been handled.
        m_positionsOpened = true;
        windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this, [this] { toggleWritePositionsWindow(*this); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void EditorMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The data window is docked again to follow the new size.
    if (m_positions)
        m_positions->dockWritePositionsWindow();
}

void EditorMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Maximising moves the window as well as sizing it, and the window system may tell the size first:
    // the data window docks again where the window now stands.
    if (m_positions)
        m_positions->dockWritePositionsWindow();
}
