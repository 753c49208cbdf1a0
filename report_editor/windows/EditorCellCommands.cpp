/*
 * Carries out the editor's cell commands on the grid's sheet and connects them to the main
 * window's actions. EditorCellCommands reaches the window only through three hooks: one marks the
 * template modified, one runs a change over several records of a shown table as a single confirmed
 * change, and one asks before a table-wide change. When a hook is empty, the mark is skipped, the
 * change runs directly, or the conversion goes ahead without asking. connectCellCommands creates
 * one instance owned by the window, builds a list of command and handler pairs, and connects each
 * action's triggered signal to its handler. Language conversion of a shown table runs under
 * LockedWorkProgress, which keeps the rest of the window from taking input while the table's
 * records are rewritten.
 */
#include "report_editor/windows/EditorCellCommands.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/text/TextFile.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/ChooserDialogs.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/InputBox.h"
#include "common/ui/MessageBox.h"
#include "report_editor/windows/ColourChoiceWindow.h"
#include "report_editor/windows/EditorCommands.h"
#include "report_editor/windows/EditorMainWindow.h"
#include "report_editor/windows/WritePositionsWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

using cellcommands::RangeOperation;

// The grid is not owned here, and the hooks are moved in.
EditorCellCommands::EditorCellCommands(GridWidget* grid, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_hooks(std::move(hooks))
{
}

void EditorCellCommands::markModified()
{
    if (m_hooks.markTemplateModified)
        m_hooks.markTemplateModified();
}

bool EditorCellCommands::isTableView() const
{
    // The grid counts as showing a record table when its data source is bound to one.
    return m_grid->dataSource()->isBoundToTable();
}

bool EditorCellCommands::runChange(const QString& description, int recordCount, const std::function<void()>& change)
{
    // Without the hook, the change runs at once and counts as done.
    if (!m_hooks.runTableChange) {
        change();
        return true;
    }
    return m_hooks.runTableChange(description, recordCount, change);
}

void EditorCellCommands::applyToSelection(RangeOperation operation, int value)
{
    const GridRange range = m_grid->selectionRange();
    // The range and the operation are captured by value, so the change can also run later inside
    // runTableChange.
    auto change = [this, range, operation, value] {
        markModified();
        cellcommands::applyRangeOperation(m_grid->sheet(), range, operation, value);
    };
    // 清空 over more than one record of a shown table asks once and runs in one transaction.
    const int records = std::min(range.lastRow(), m_grid->sheet().sheetRowCount()) - range.row + 1;
    // The selection is clipped to the sheet's rows. With rows 3 to 10 selected on a 6-row table,
    // records is min(10, 6) - 3 + 1 = 4, so the change goes through runChange. A single record, or
    // any other operation, runs directly.
    if (operation == RangeOperation::Clear && isTableView() && records > 1)
        runChange(QStringLiteral("清空"), records, change);
    else
        change();
}

void EditorCellCommands::chooseColour(const QString& prompt, bool text)
{
    // The window is the dialog's parent. A cancelled choice returns before anything is marked or
    // changed.
    const auto colour = ColourChoiceWindow::chooseColour(prompt, m_grid->window());
    if (!colour)
        return;
    markModified();
    if (text)
        m_grid->sheet().setCellTextColour(m_grid->selectionRange(), *colour);
    else
        m_grid->sheet().setCellBackgroundColour(m_grid->selectionRange(), *colour);
}

void EditorCellCommands::chooseTextColour()
{
    chooseColour(QStringLiteral("请选择文本颜色:"), true);
}

void EditorCellCommands::chooseBackgroundColour()
{
    chooseColour(QStringLiteral("请选择背景颜色:"), false);
}

void EditorCellCommands::chooseFont()
{
    // The chooser starts from the cursor cell's name and size, but the result is applied to the
    // whole selection.
    const GridCellFormat& current = m_grid->sheet().cellFormat(m_grid->gridCursorRow(), m_grid->gridCursorColumn());
    QFont initial = m_grid->font();
    if (!current.fontName.isEmpty())
        initial.setFamily(current.fontName);
    // The stored size is scaled into points for the chooser; fontSizeFromPoints turns the chosen
    // points back into the stored unit below.
    initial.setPointSizeF(current.fontSize * 2.8368 / 10.0);
    // A cancelled chooser leaves the cells as they were.
    const auto font = ui::chooseFont(initial, QStringLiteral("字体"));
    if (!font)
        return;
    const GridRange range = m_grid->selectionRange();
    GridSheet& sheet = m_grid->sheet();
    sheet.setCellFontStyle(
        range, cellcommands::fontStyleBits(font->bold(), font->italic(), font->underline(), font->strikeOut()));
    sheet.setCellFontName(range, font->family());
    // pointSizeF keeps half points; a font given in pixels has no point size.
    const double points = font->pointSizeF() > 0 ? font->pointSizeF() : font->pixelSize() * 72.0 / 96.0;
    // At 96 pixels to the inch, a 16-pixel font is stored as 12 points.
    sheet.setCellFontSize(range, cellcommands::fontSizeFromPoints(points));
    markModified();
}

void EditorCellCommands::askMargin()
{
    // The input box starts at 9.
    const auto margin = ui::inputWholeNumber(
        QStringLiteral("请输入边距(单位0.1MM):"), QStringLiteral("单元格边距设置"), QStringLiteral("9"));
    if (!margin)
        return;
    markModified();
    m_grid->sheet().setCellMargin(m_grid->selectionRange(), *margin);
}

void EditorCellCommands::askRowHeight()
{
    const auto height = ui::inputWholeNumber(QStringLiteral("请输入新行高（单位0.1毫米）"), QStringLiteral("新行高"));
    // A height of 0 or less is dropped without a message; margins and header counts have no such
    // check here.
    if (!height || *height <= 0)
        return;
    // Applies to the cursor row and as many rows as the selection spans; the template is marked
    // after the change.
    m_grid->sheet().setRowHeight(m_grid->gridCursorRow(), m_grid->gridSelectionRows(), *height);
    markModified();
}

void EditorCellCommands::askColumnWidth()
{
    const auto width = ui::inputWholeNumber(QStringLiteral("请输入新列宽（单位0.1毫米）"), QStringLiteral("新列宽"));
    if (!width || *width <= 0)
        return;
    m_grid->sheet().setColumnWidth(m_grid->gridCursorColumn(), m_grid->gridSelectionColumns(), *width);
    markModified();
}

void EditorCellCommands::askHeaderRowCount()
{
    const auto count
        = ui::inputWholeNumber(QStringLiteral("请输入表头行数:"), QStringLiteral("表头行数设置"), QStringLiteral("0"));
    if (!count)
        return;
    markModified();
    // The input box starts at 0.
    m_grid->sheet().setHeaderRowCount(*count);
}

void EditorCellCommands::askHeaderColumnCount()
{
    const auto count
        = ui::inputWholeNumber(QStringLiteral("请输入表头列数:"), QStringLiteral("表头列数设置"), QStringLiteral("0"));
    if (!count)
        return;
    markModified();
    m_grid->sheet().setHeaderColumnCount(*count);
}

void EditorCellCommands::insertRow()
{
    markModified();
    GridSheet& sheet = m_grid->sheet();
    if (!isTableView()) {
        // A template gets its new row at the cursor row.
        sheet.insertSheetRows(m_grid->gridCursorRow(), 1);
        return;
    }
    // A table gets its new record at the end, whatever row the cursor is on.
    sheet.insertSheetRows(sheet.sheetRowCount() + 1, 1);
    // The cursor moves to the first cell of the new last row, where the new record is.
    m_grid->setGridCursor(sheet.sheetRowCount(), 1);
}

void EditorCellCommands::insertColumn()
{
    markModified();
    m_grid->sheet().insertSheetColumns(m_grid->gridCursorColumn(), 1);
}

void EditorCellCommands::deleteRows()
{
    const int first = m_grid->gridCursorRow();
    const int count = m_grid->gridSelectionRows();
    // Always goes through runTableChange, with the selected row count as the number of records.
    runChange(QStringLiteral("删除行"), count, [this, first, count] {
        markModified();
        m_grid->sheet().deleteSheetRows(first, count);
    });
}

void EditorCellCommands::deleteColumns()
{
    markModified();
    // Deleting columns is not routed through runTableChange.
    m_grid->sheet().deleteSheetColumns(m_grid->gridCursorColumn(), m_grid->gridSelectionColumns());
}

void EditorCellCommands::splitCell()
{
    markModified();
    m_grid->sheet().splitCell(m_grid->gridCursorRow(), m_grid->gridCursorColumn());
}

void EditorCellCommands::cut()
{
    const GridRange range = m_grid->selectionRange();
    // The cells are copied before they are cleared, so the clipboard holds the old content.
    auto change = [this, range] {
        markModified();
        m_grid->copyCellsToClipboard(range);
        m_grid->sheet().clearCells(range);
    };
    // Any range larger than one cell goes through runChange, with its row count given as the
    // record count; a 1×3 selection counts as one record.
    if (range.rowCount * range.columnCount > 1)
        runChange(QStringLiteral("剪切"), range.rowCount, change);
    else
        change();
}

void EditorCellCommands::copy()
{
    m_grid->copyCellsToClipboard(m_grid->selectionRange());
}

void EditorCellCommands::paste()
{
    // A paste over more than one record of a shown table asks once (the grid's change handler).
    if (m_grid->pasteCells())
        markModified();
}

void EditorCellCommands::writePictureData()
{
    // The filter lists pairs of description and pattern separated by "|".
    const auto path = ui::openFileName(QStringLiteral("请输入图片文件名："),
        QStringLiteral("JPG文件(*.jpg)|*.jpg|GIF文件(*.gif)|*.gif|BMP文件(*.bmp)|*.bmp"));
    if (!path)
        return;
    QByteArray bytes;
    QString error;
    // When the file cannot be read, the message shows the read error and says the cell is
    // unchanged.
    if (!textfile::readFileBytes(*path, &bytes, &error)) {
        ui::messageBox(
            QStringLiteral("%1\n单元格没有改变。").arg(error), ui::messageflags::Warning, QStringLiteral("错误"));
        return;
    }
    // A file that holds no picture would show as an empty cell and be saved with the template.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        ui::messageBox(
            QStringLiteral("文件<%1>不是能读取的图片文件，单元格没有改变。").arg(QDir::toNativeSeparators(*path)),
            ui::messageflags::Warning, QStringLiteral("错误"));
        return;
    }
    markModified();
    // The picture bytes go into the cursor cell only, not into the whole selection.
    m_grid->sheet().setCellPicture(m_grid->gridCursorRow(), m_grid->gridCursorColumn(), bytes);
}

void EditorCellCommands::zoom(int percent)
{
    // Zoom changes only the view, so the template is not marked.
    m_grid->setGridZoom(percent);
}

void EditorCellCommands::fitColumns()
{
    m_grid->fitGridColumns();
}

void EditorCellCommands::convertAllCells(cellcommands::Conversion direction)
{
    if (isTableView()) {
        // A shown table is rewritten in its file by convertTable, and nothing marks the template.
        convertTable(direction);
        return;
    }
    ui::BusyCursor busy;
    markModified();
    cellcommands::convertAllCells(m_grid->sheet(), direction);
    // The sheet's cells are converted in memory, and the data source is refreshed so the grid
    // shows the new texts.
    m_grid->dataSource()->refreshDataSource();
}

namespace {

// The progress of work that holds a table's write lock: only this window is painted while it runs, so that
// nothing reads the table meanwhile, and clicks given to the program during the work are dropped.
class LockedWorkProgress
{
public:
    LockedWorkProgress(const QString& label, QWidget* owner)
        : m_owner(owner->window())
        , m_dialog(m_owner, Qt::Dialog)
    {
        m_dialog.setObjectName(QStringLiteral("workProgress"));
        m_dialog.setWindowTitle(QStringLiteral("请稍候"));
        auto* layout = new QVBoxLayout(&m_dialog);
        layout->addWidget(new QLabel(label, &m_dialog));
        m_bar = new QProgressBar(&m_dialog);
        m_bar->setObjectName(QStringLiteral("进度条"));
        // The range 0 to 1000 gives steps of a tenth of a percent.
        m_bar->setRange(0, 1000);
        m_bar->setValue(0);
        m_bar->setMinimumWidth(320);
        layout->addWidget(m_bar);
        // Everything of the window but this dialog takes no input meanwhile.
        for (QWidget* part : m_owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (part != &m_dialog && part->isEnabled()) {
                part->setEnabled(false);
                m_disabled.append(part);
            }
        }
        m_dialog.show();
        // Shown on the screen before the work holds the table.
        QElapsedTimer waited;
        waited.start();
        // The loop waits at most 500 ms, in steps of up to 20 ms. User input is excluded so that
        // no click is handled before the work starts.
        while (!(m_dialog.windowHandle() && m_dialog.windowHandle()->isExposed()) && waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    ~LockedWorkProgress()
    {
        m_dialog.hide();
        // Input that came during the work reaches the disabled parts only, which drop it.
        QCoreApplication::processEvents();
        // QPointer skips any part deleted while it was disabled.
        for (QWidget* part : std::as_const(m_disabled))
            if (part)
                part->setEnabled(true);
    }
    void setProgress(qint64 done, qint64 total)
    {
        // For example, 250 of 1000 done gives 250, and a total of 0 shows the bar full. Values
        // that do not move the bar skip the repaint.
        const int value = total > 0 ? int(done * 1000 / total) : 1000;
        if (value == m_bar->value())
            return;
        m_bar->setValue(value);
        // The event loop does not run during the work, so the dialog is repainted directly.
        m_dialog.repaint();
    }
    int value() const { return m_bar->value(); }

private:
    QWidget* m_owner;
    QDialog m_dialog;
    QProgressBar* m_bar = nullptr;
    QList<QPointer<QWidget>> m_disabled;
};

} // namespace

void EditorCellCommands::convertTable(cellcommands::Conversion direction)
{
    GridTableProvider* provider = m_grid->dataSource()->provider();
    const int records = m_grid->sheet().sheetRowCount();
    // When asked and refused, nothing is changed.
    if (m_hooks.askTableChange && !m_hooks.askTableChange(QStringLiteral("语言转换"), records))
        return;
    const QString table = provider->providerTable();
    cellcommands::TableConversion result;
    {
        ui::BusyCursor busy;
        LockedWorkProgress progress(
            QStringLiteral("正在转换数据表 %1 中的 %2 条记录……").arg(QFileInfo(table).fileName()).arg(records), m_grid);
        result = cellcommands::convertTable(
            table, direction, [&progress](qint64 done, qint64 total) { progress.setProgress(done, total); });
        // The grid reads the converted records.
        provider->refresh();
    }
    if (!result.ok) {
        ui::messageBox(QStringLiteral("数据表不能修改，其中的记录保持原样：%1").arg(result.error),
            ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    // tooLong counts texts left unconverted because they no longer fit their field.
    if (result.tooLong > 0)
        ui::messageBox(QStringLiteral("有 %1 处文字转换后超过了字段的长度，保持原样。").arg(result.tooLong),
            ui::messageflags::Information, QStringLiteral("提示"));
}

void connectCellCommands(EditorMainWindow& window)
{
    using C = EditorCommand;
    using Op = cellcommands::RangeOperation;
    using cellcommands::Conversion;
    EditorMainWindow* w = &window;
    // The commands object is parented to the window, so it lives as long as the window, and the
    // hooks capture the window by pointer.
    auto* commands = new EditorCellCommands(w->grid(),
        { [w] { w->markTemplateModified(); },
            [w](const QString& description, int records, const std::function<void()>& change) {
                return w->runTableChange(description, records, change);
            },
            [w](const QString& description, int records) { return w->askTableChange(description, records); } },
        w);
    QList<std::pair<C, std::function<void()>>> handlers;
    auto range = [&](C c, Op op, int value) {
        handlers.append({ c, [commands, op, value] { commands->applyToSelection(op, value); } });
    };
    const C alignments[] = { C::AlignTopLeft, C::AlignTopCentre, C::AlignTopRight, C::AlignMiddleLeft,
        C::AlignMiddleCentre, C::AlignMiddleRight, C::AlignBottomLeft, C::AlignBottomCentre, C::AlignBottomRight,
        C::PictureStretched, C::PictureCentred, C::PictureFitCentred, C::PictureTiled, C::PictureFitTiled };
    // The position in the list is the value passed, from 1 to 14: AlignTopLeft gives 1 and
    // PictureFitTiled gives 14, so reordering the list changes the values applied.
    for (int i = 0; i < 14; ++i)
        range(alignments[i], Op::Alignment, i + 1);
    const C inputs[] = { C::InputNormal, C::InputByte, C::InputShortInteger, C::InputInteger, C::InputLongInteger,
        C::InputDecimal, C::InputDouble, C::InputLogical, C::InputDateTime };
    // Input types are numbered from 0: InputNormal gives 0 and InputDateTime gives 8.
    for (int i = 0; i < 9; ++i)
        range(inputs[i], Op::InputType, i);
    range(C::CellTypeText, Op::CellType, grid::TextCell);
    range(C::CellTypePictureFileName, Op::CellType, grid::PictureFileNameCell);
    range(C::CellTypePictureData, Op::CellType, grid::PictureDataCell);
    range(C::AddBorder, Op::AddLines, grid::LineBorder);
    range(C::AddAllLines, Op::AddLines, grid::LineAll);
    range(C::AddHorizontalLines, Op::AddLines, grid::LineInnerHorizontal);
    range(C::AddVerticalLines, Op::AddLines, grid::LineInnerVertical);
    range(C::AddDiagonal, Op::AddLines, grid::LineDiagonal);
    range(C::AddDoubleDiagonal, Op::AddLines, grid::LineDoubleDiagonal);
    range(C::AddCross, Op::AddLines, grid::LineCross);
    // Clearing the inner lines passes both inner bits at once.
    range(C::ClearInnerLines, Op::ClearLines, grid::LineInnerHorizontal | grid::LineInnerVertical);
    range(C::ClearDiagonals, Op::ClearLines, grid::LineDiagonalsAndCross);
    range(C::ClearAllLines, Op::ClearLines, grid::LineAll);
    range(C::SetReadOnly, Op::ReadOnly, 1);
    range(C::ClearReadOnly, Op::ReadOnly, 0);
    range(C::SetPasswordInput, Op::PasswordInput, 1);
    range(C::ClearPasswordInput, Op::PasswordInput, 0);
    range(C::ClearCells, Op::Clear, 0);
    range(C::MergeCells, Op::Merge, 0);
    auto command = [&](C c, void (EditorCellCommands::*f)()) {
        // Each entry calls the member function on the shared commands object.
        handlers.append({ c, [commands, f] { (commands->*f)(); } });
    };
    command(C::TextColour, &EditorCellCommands::chooseTextColour);
    command(C::BackgroundColour, &EditorCellCommands::chooseBackgroundColour);
    command(C::Font, &EditorCellCommands::chooseFont);
    command(C::Margin, &EditorCellCommands::askMargin);
    command(C::SetRowHeight, &EditorCellCommands::askRowHeight);
    command(C::SetColumnWidth, &EditorCellCommands::askColumnWidth);
    command(C::SetHeaderRows, &EditorCellCommands::askHeaderRowCount);
    command(C::SetHeaderColumns, &EditorCellCommands::askHeaderColumnCount);
    command(C::InsertRow, &EditorCellCommands::insertRow);
    command(C::InsertColumn, &EditorCellCommands::insertColumn);
    command(C::DeleteRow, &EditorCellCommands::deleteRows);
    command(C::DeleteColumn, &EditorCellCommands::deleteColumns);
    command(C::SplitCell, &EditorCellCommands::splitCell);
    command(C::Cut, &EditorCellCommands::cut);
    command(C::Copy, &EditorCellCommands::copy);
    command(C::Paste, &EditorCellCommands::paste);
    command(C::WritePictureData, &EditorCellCommands::writePictureData);
    command(C::ZoomFitWidth, &EditorCellCommands::fitColumns);
    handlers.append({ C::Zoom50, [commands] { commands->zoom(50); } });
    handlers.append({ C::Zoom100, [commands] { commands->zoom(100); } });
    handlers.append({ C::Zoom200, [commands] { commands->zoom(200); } });
    handlers.append({ C::ConvertGbkToBig5, [commands] { commands->convertAllCells(Conversion::GbkToBig5); } });
    handlers.append({ C::ConvertBig5ToGbk, [commands] { commands->convertAllCells(Conversion::Big5ToGbk); } });
    handlers.append({ C::ConvertGbkToSjis, [commands] { commands->convertAllCells(Conversion::GbkToSjis); } });
    handlers.append({ C::ConvertSjisToGbk, [commands] { commands->convertAllCells(Conversion::SjisToGbk); } });
    handlers.append({ C::ToggleWritePositions, [w] { toggleWritePositionsWindow(*w); } });
    // Every listed action is enabled as it is connected. Its handler runs with commands as
    // context, so the connection is dropped if that object is deleted.
    for (const auto& [c, handler] : handlers) {
        QAction* action = w->action(c);
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, commands, handler);
    }
}
