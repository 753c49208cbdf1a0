/*
 * Shows the logged-in operator's address book in a grid bound directly to the book table, and
 * connects the buttons to the address-book logic. The constructor opens or creates the book,
 * stores its path in m_bookPath and binds the grid. Find, export, sort and the backup on leaving
 * check that path first, while add and delete check that the provider is bound. The grid cursor's
 * row is copied into the data source, so delete acts on the row the operator is on.
 */
#include "tools/windows/AddressBookWindow.h"

#include "common/export/SpreadsheetWriter.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTableProvider.h"
#include "common/grid/GridWidget.h"
#include "common/text/TextRoutines.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/ProgramState.h"
#include "tools/logic/AddressBook.h"
#include "tools/windows/ToolGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString infoTitle = QStringLiteral("提示信息：");
const QString errorTitle = QStringLiteral("错误");

} // namespace

AddressBookWindow::AddressBookWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_operator(programState().currentOperatorName)
{
    setObjectName(QStringLiteral("AddressBookWindow"));
    setWindowTitle(QStringLiteral("通讯录窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(792, 421);

    auto* label = new QLabel(QStringLiteral("查询关键字："), this);
    label->setObjectName(QStringLiteral("标签1"));
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(QStringLiteral("编辑框1"));
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    m_find = button("按钮1", "查找");
    m_add = button("按钮7", "添加");
    m_delete = button("按钮2", "删除");
    m_print = button("按钮4", "打印");
    m_export = button("按钮5", "导出Excel文件");
    m_sort = button("按钮6", "排序整理");
    m_exit = button("按钮3", "退出");

    // makeBoundGrid supplies the provider, data source and grid already linked, and the window
    // keeps pointers to them.
    const BoundGrid parts = makeBoundGrid(this);
    // Delete over a block, 清空 and a paste over several contacts or past the last one ask once, as the
    // editor's table view does, and land in one transaction.
    askBeforeBoundTableChanges(parts);
    m_provider = parts.provider;
    m_source = parts.source;
    m_grid = parts.grid;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("进度条1"));
    m_progress->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_keyword, 1);
    for (QPushButton* b : { m_find, m_add, m_delete, m_print, m_export, m_sort, m_exit })
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_progress);

    connect(m_find, &QPushButton::clicked, this, &AddressBookWindow::findContact);
    connect(m_keyword, &QLineEdit::returnPressed, this, &AddressBookWindow::findContact);
    connect(m_add, &QPushButton::clicked, this, &AddressBookWindow::addContact);
    connect(m_delete, &QPushButton::clicked, this, &AddressBookWindow::deleteContact);
    connect(m_print, &QPushButton::clicked, this, &AddressBookWindow::printBook);
    connect(m_export, &QPushButton::clicked, this, &AddressBookWindow::exportBook);
    connect(m_sort, &QPushButton::clicked, this, &AddressBookWindow::sortBook);
    connect(m_exit, &QPushButton::clicked, this, &AddressBookWindow::leave);
    connect(
        m_grid, &GridWidget::gridCursorMoved, this, [this](int row, int) { m_source->setDataSourceCurrentRow(row); });

    keepGridZoomInSettings(m_grid, QStringLiteral("通讯录"));
    // A failed open shows the error and returns before m_bookPath is set and the grid is bound, so
    // the window stays open but empty.
    const addressbook::OpenResult opened = addressbook::openOrCreateBook(m_operator);
    if (!opened.ok) {
        ui::messageBox(opened.message, ui::messageflags::Error, errorTitle);
        return;
    }
    if (!opened.message.isEmpty())
        ui::messageBox(opened.message, ui::messageflags::Warning, infoTitle);
    m_bookPath = *addressbook::bookPath(m_operator);
    bindBook();
    m_keyword->setFocus();
}

void AddressBookWindow::bindBook()
{
    // On failure the widths are left as they are and the grid stays unbound, so add and delete do
    // nothing.
    if (!m_provider->setProviderTable(m_bookPath)) {
        ui::messageBox(
            QStringLiteral("通讯录不能打开：") + m_provider->errorString(), ui::messageflags::Error, errorTitle);
        return;
    }
    // Wide enough for a name and for a whole telephone number with its area code (tenths of a millimetre).
    GridSheet& sheet = m_source->sheet();
    // Column 1 gets 250, and columns 2 up to the last but one get 280. For example, with 6
    // columns, columns 2 to 5 get 280 and column 6 keeps its width.
    sheet.setColumnWidth(1, 1, 250);
    sheet.setColumnWidth(2, sheet.sheetColumnCount() - 1, 280);
}

void AddressBookWindow::printBook()
{
    // On paper the grid's captions and lines are gone: the printed book gets the field names as a heading
    // row, repeated on each page, and lines around every cell, in the widths the grid shows.
    GridSheet printed;
    {
        ui::BusyCursor busy;
        printed.copyFrom(m_source->sheet());
        // Inserting one row at 1 moves every contact down by one and leaves row 1 for the field
        // names.
        printed.insertSheetRows(1, 1);
        const QStringList names = m_provider->fieldNames();
        // The loop stops at the smaller of the column count and the name count: extra columns get
        // a blank heading, and extra names are dropped.
        for (int column = 1; column <= std::min(printed.sheetColumnCount(), int(names.size())); ++column)
            printed.setCellText(1, column, names[column - 1]);
        printed.setCellAlignment({ 1, 1, 1, printed.sheetColumnCount() }, grid::MiddleCentre);
        printed.addCellLines({ 1, 1, printed.sheetRowCount(), printed.sheetColumnCount() }, grid::LineAll);
        printed.setHeaderRowCount(1);
    }
    GridPrinter::previewGrid(printed, this);
}

void AddressBookWindow::findContact()
{
    // Spaces are removed from the keyword, so "张 三" searches for "张三"; nothing is searched before
    // the book has opened.
    const QString keyword = text::removeAllSpaces(m_keyword->text());
    if (keyword.isEmpty() || m_bookPath.isEmpty())
        return;
    QString error;
    // found is empty on error, 0 when no contact matches, and otherwise the row to move to.
    const auto found = addressbook::findContact(m_operator, keyword, &error);
    if (!found) {
        ui::messageBox(error, ui::messageflags::Error, errorTitle);
        return;
    }
    if (*found == 0) {
        // The row stays where it was.
        ui::messageBox(
            QStringLiteral("没有找到含有“%1”的联系人。").arg(keyword), ui::messageflags::Information, infoTitle);
        return;
    }
    m_source->setDataSourceCurrentRow(*found);
    m_source->refreshDataSource();
    m_grid->setGridCursor(*found, 1);
}

void AddressBookWindow::addContact()
{
    if (!m_provider->isBound())
        return;
    // The new row is the last one, so its number equals the row count after the append; for
    // example, a book of 12 contacts gets row 13.
    m_source->sheet().appendSheetRow();
    const int row = m_source->sheet().sheetRowCount();
    m_grid->setGridCursor(row, 1);
    m_source->setDataSourceCurrentRow(row);
    m_grid->setFocus();
}

void AddressBookWindow::deleteContact()
{
    // An empty book has no contact to ask about.
    if (!m_provider->isBound() || m_source->sheet().sheetRowCount() == 0)
        return;
    const int row = m_source->dataSourceCurrentRow();
    // The name in column 1 of the current row goes into the question, so the operator sees which
    // contact would be deleted.
    const QString name = m_source->sheet().cellText(row, 1);
    if (ui::messageBox(QStringLiteral("您确定要删除《") + name + QStringLiteral("》吗？"),
            ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;
    m_source->sheet().deleteSheetRows(row);
}

void AddressBookWindow::exportBook()
{
    if (m_bookPath.isEmpty())
        return;
    const auto file = ui::saveFileName(
        QStringLiteral("导出Excel文件"), QStringLiteral("Excel文件(*.xls)|*.xls"), QStringLiteral("xls"));
    if (!file)
        return;
    ui::BusyCursor busy;
    ExportProgress progress;
    // start receives the maximum and shows the bar; the bar is hidden again once the export
    // returns.
    progress.start = [this](int maximum) {
        m_progress->setRange(0, maximum);
        m_progress->setValue(0);
        m_progress->show();
    };
    progress.setPosition = [this](int position) {
        m_progress->setValue(position);
        // Events other than user input are processed so the bar repaints, while clicks and keys
        // are held back during the export.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const spreadsheet::ExportResult result = spreadsheet::exportTableToSpreadsheet(m_bookPath, *file, progress);
    m_progress->hide();
    // The busy cursor is restored before any message, so the messages are answered with the normal
    // cursor.
    busy.restore();
    // A source that cannot be opened gets its own message, and then the result message is shown as
    // well.
    if (result.failure == spreadsheet::ExportFailure::SourceNotOpened)
        ui::messageBox(QStringLiteral("要转换的数据库不能打开！"), ui::messageflags::Ok);
    ui::messageBox(result.ok() ? QStringLiteral("导出成功！") : QStringLiteral("导出失败！"), ui::messageflags::Ok);
}

void AddressBookWindow::sortBook()
{
    if (m_bookPath.isEmpty())
        return;
    ui::BusyCursor busy;
    // The grid lets go of the book while it is rewritten.
    m_provider->setProviderTable({});
    QString error;
    const bool sorted = addressbook::sortBook(m_operator, &error);
    // The book is bound again whether or not the sort succeeded, so the grid shows the file as it
    // now is.
    bindBook();
    busy.restore();
    if (!sorted)
        ui::messageBox(QStringLiteral("排序失败：") + error, ui::messageflags::Error, errorTitle);
}

void AddressBookWindow::leave()
{
    // The backup is tried only for a book that opened; a failed backup warns but does not stop the
    // window from closing.
    if (!m_bookPath.isEmpty()) {
        QString error;
        // A book that cannot be opened leaves the last good copy as it is.
        if (!addressbook::backupBook(m_operator, &error))
            ui::messageBox(QStringLiteral("通讯录没有备份：") + error, ui::messageflags::Warning, infoTitle);
    }
    // The grid is unbound before close(), which with WA_DeleteOnClose also deletes the window.
    m_provider->setProviderTable({});
    close();
}
