/*
 * Shows the result table 查询库 in a QTreeWidget beside a separate vertical scroll bar, which pages
 * through the table when it is large. fill() asks resultset::readResultPage for a page and picks
 * the range once the total is known; showPage() turns the rows into items with a sex icon.
 * buildColumns() and applyColumnWidths() set up the columns, and place() gives the controls their
 * area. updatePageMetrics() works out how many rows fit, which is the page size for fill(),
 * rereadPage() and the Up/Down paging. Damaged tables go to the callback, and after stop() neither
 * fill() nor rereadPage() reads anything.
 */
#include "members/windows/MemberListView.h"

#include "common/MemberRecord.h"
#include "common/records/RecordTable.h"
#include "common/ui/ToolbarIcons.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "members/logic/DisplayFields.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

// The object is a child of the canvas and is deleted with it.
MemberListView::MemberListView(QWidget* canvas, std::function<void(const QString& error)> reportDamage)
    : QObject(canvas)
    , m_reportDamage(std::move(reportDamage))
    , m_maleImage(ui::personIcon(QColor(0x2f, 0x6f, 0xc8)))
    , m_otherImage(ui::personIcon(QColor(0xd8, 0x5a, 0x8c)))
{
    m_list = new QTreeWidget(canvas);
    m_list->setObjectName(QStringLiteral("超级列表框1"));
    // The list has no columns until buildColumns().
    m_list->setColumnCount(0);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    m_list->installEventFilter(this);

    m_scrollBar = new QScrollBar(Qt::Vertical, canvas);
    m_scrollBar->setObjectName(QStringLiteral("纵向滚动条1"));
    // The range starts at 1 and is wide; fill() sets the real maximum from the total through
    // ListPaging::scrollMaximum.
    m_scrollBar->setRange(1, 32767);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(10);
    m_scrollBar->setValue(1);
    m_scrollBar->setTracking(true);
    // Every value change, whether from dragging or stepping, refills the list.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { fill(); });
}

void MemberListView::fill()
{
    if (m_stopped)
        return;
    const resultset::ListPage page = resultset::readResultPage(
        [this](int total) {
            // The total is stored before the range is chosen, so the paging checks see the current
            // total.
            m_recordTotal = total;
            if (!ListPaging::isPaged(total))
                return resultset::PageRange { 1, -1 };
            // Setting the maximum can clamp the value; blocking signals stops that from calling
            // fill() again inside fill().
            const QSignalBlocker blocker(m_scrollBar);
            m_scrollBar->setMaximum(ListPaging::scrollMaximum(total));
            // The first record of the page comes from the total and the scroll value; rereadPage()
            // reuses it.
            m_pageFirstRecord = m_paging.pageFirstRecord(total, m_scrollBar->value());
            return resultset::PageRange { m_pageFirstRecord, m_rowsPerPage };
        },
        programState().displayFieldNames);
    // A 查询库 that cannot be opened counts as empty, not as the size it had at the previous fill.
    m_recordTotal = page.recordTotal;
    showPage(page);
    // Laid out after the total is known, because the scroll bar shows only for a paged total
    // larger than one page.
    layOutControls();
}

void MemberListView::buildColumns()
{
    QString error;
    bool notOpened = false;
    const std::optional<QStringList> titles = readDisplayFieldTable(&error, &notOpened);
    // A 显示字段 that cannot be opened adds no columns; a damaged one ends the program.
    if (!titles && !notOpened) {
        m_reportDamage(error);
        return;
    }
    // New titles are appended after any existing columns, so a rebuild needs removeColumns() first
    // or the columns repeat.
    QStringList allTitles;
    for (int c = 0; c < m_list->columnCount(); ++c)
        allTitles << m_list->headerItem()->text(c);
    allTitles << titles.value_or(QStringList());
    m_list->setColumnCount(allTitles.size());
    m_list->setHeaderLabels(allTitles);

    applyColumnWidths();
}

void MemberListView::applyColumnWidths()
{
    // The widths come from the member table's declared sizes; a member table that does not open (damaged,
    // reported by the main window) gives way to the sizes of the shipped layout, so the columns stay readable.
    records::RecordTable members;
    const bool opened = members.open(datastore::dataPath(datastore::memberTable));
    const auto declaredSize = [&](const QString& name) {
        // The member table's size wins when it is positive; otherwise the shipped field definition
        // gives it, and a title found in neither gives 0.
        if (const int size = opened ? members.fieldSize(name) : 0; size > 0)
            return size;
        for (const records::FieldDefinition& field : member::fieldDefinitions())
            if (field.name == name)
                return field.size;
        return 0;
    };
    for (int c = 0; c < m_list->columnCount(); ++c) {
        m_list->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        // Eight pixels per unit of size plus 28: a size of 10 gives 108, and an unknown title
        // gives 28.
        m_list->setColumnWidth(c, declaredSize(m_list->headerItem()->text(c)) * 8 + 28);
    }
    // Column widths decide whether a horizontal scroll bar takes height, so the page size is
    // worked out again.
    updatePageMetrics();
    layOutControls();
}

QStringList MemberListView::columnTitles() const
{
    QStringList titles;
    for (int c = 0; c < m_list->columnCount(); ++c)
        titles << m_list->headerItem()->text(c);
    return titles;
}

void MemberListView::removeColumns()
{
    // The items go too, leaving no rows with cells for columns that no longer exist.
    m_list->clear();
    m_list->setColumnCount(0);
    m_list->setHeaderLabels({});
}

void MemberListView::place(const QRect& area, int scrollWidth)
{
    // Only a change of size or of scroll bar width changes the page; a plain move just lays the
    // controls out again.
    const bool resized = area.size() != m_area.size() || scrollWidth != m_scrollWidth;
    m_area = area;
    m_scrollWidth = scrollWidth;
    if (resized) {
        updatePageMetrics();
        rereadPage();
    }
    layOutControls();
}

bool MemberListView::scrollBarShown() const
{
    // A paged total that still fits on one page shows no scroll bar.
    return ListPaging::isPaged(m_recordTotal) && m_recordTotal > m_rowsPerPage;
}

void MemberListView::layOutControls()
{
    const bool shown = scrollBarShown();
    m_scrollBar->setVisible(shown);
    // While the separate bar shows, the list's own vertical bar is switched off so two bars never
    // appear.
    m_list->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const int listWidth = shown ? m_area.width() - m_scrollWidth : m_area.width();
    m_list->setGeometry(m_area.left(), m_area.top(), std::max(1, listWidth), m_area.height());
    const int hScrollHeight = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // For an area 600 wide starting at x 0, with a 16 wide bar, the list is 584 wide and the bar
    // starts at 584. The bar is shortened by the list's horizontal bar when columns overflow, so
    // the two do not overlap.
    m_scrollBar->setGeometry(m_area.right() + 1 - m_scrollWidth, m_area.top(), m_scrollWidth,
        m_columnsWiderThanList ? m_area.height() - hScrollHeight : m_area.height());
}

void MemberListView::updatePageMetrics()
{
    int sum = 0;
    for (int c = 0; c < m_list->columnCount(); ++c)
        sum += m_list->columnWidth(c);
    // The width the list has while it pages (the scroll bar then stands beside it).
    const int frame = m_list->frameWidth() * 2;
    // For example, columns summing to 700 overflow an area 600 wide.
    m_columnsWiderThanList = m_area.width() - m_scrollWidth - frame < sum;

    // The height of one row, as the list lays it out.
    auto* probe = new QTreeWidgetItem(m_list);
    probe->setIcon(0, m_maleImage);
    probe->setText(0, QStringLiteral("卡号"));
    // At least 1, so the division below never divides by zero.
    const int rowHeight = std::max({ m_list->sizeHintForRow(0), m_list->visualItemRect(probe).height(), 1 });
    delete probe;

    const int headerHeight = m_list->header()->isHidden() ? 0 : m_list->header()->sizeHint().height();
    const int hScrollHeight = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    const int available = m_area.height() - frame - headerHeight - (m_columnsWiderThanList ? hScrollHeight : 0);
    // A height of 400, a frame of 2, a header of 24 and rows 22 high leave 374 / 22 = 17 rows.
    // Even a tiny area keeps at least 1 row.
    m_rowsPerPage = std::max(1, available / rowHeight);
}

void MemberListView::showPage(const resultset::ListPage& page)
{
    // Cleared first, so a damaged page leaves an empty list.
    m_list->clear();
    if (page.damaged) {
        m_reportDamage(page.error);
        return;
    }
    const QStringList& names = programState().displayFieldNames;
    QList<QTreeWidgetItem*> items;
    items.reserve(page.rows.size());
    for (const resultset::ListRow& row : page.rows) {
        auto* item = new QTreeWidgetItem;
        if (row.image == resultset::RowImage::MaleImage)
            item->setIcon(0, m_maleImage);
        else if (row.image == resultset::RowImage::OtherImage)
            item->setIcon(0, m_otherImage);
        // Cells beyond the number of display fields are skipped, and missing ones stay blank.
        for (int j = 0; j < names.size() && j < row.cells.size(); ++j)
            item->setText(j, row.cells[j]);
        items << item;
    }
    m_list->addTopLevelItems(items);
}

void MemberListView::rereadPage()
{
    // An unpaged list already holds every record, so a new page size needs no reread.
    if (m_stopped || !ListPaging::isPaged(m_recordTotal))
        return;
    // Keeps the same first record at the top and asks for the new page size; the total and the
    // scroll bar are left alone.
    const int first = m_pageFirstRecord;
    const int rows = m_rowsPerPage;
    showPage(resultset::readResultPage(
        [first, rows](int) {
            return resultset::PageRange { first, rows };
        },
        programState().displayFieldNames));
}

bool MemberListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list || event->type() != QEvent::KeyPress || !ListPaging::isPaged(m_recordTotal))
        return QObject::eventFilter(watched, event);
    // Up on the first row and Down on the last turn the page by one record.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int row = currentRow();
    const int last = rowCount() - 1;
    const auto step = [this](int by) {
        const QSignalBlocker blocker(m_scrollBar);
        // The blocker keeps valueChanged from calling fill(); the caller calls it right after,
        // exactly once.
        m_scrollBar->setValue(m_scrollBar->value() + by);
    };
    if (key == Qt::Key_Up && row == 0 && m_paging.firstRecord() > 1) {
        step(-1);
        fill();
        // The new page's first row is selected, so the cursor stays at the edge.
        setCurrentRow(0);
    } else if (key == Qt::Key_Down && row == last && row >= 0 && m_paging.firstRecord() < m_recordTotal) {
        step(1);
        fill();
        setCurrentRow(rowCount() - 1);
    }
    // The key still reaches the list, which has nowhere to move on the edge row.
    return QObject::eventFilter(watched, event);
}

int MemberListView::currentRow() const
{
    // Only a row the list shows selected counts: after a refill row 0 may be current without being chosen.
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_list->selectionModel()->isRowSelected(current.row(), current.parent()))
        return -1;
    return current.row();
}

void MemberListView::setCurrentRow(int row)
{
    // A row outside the list does nothing.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        m_list->setCurrentItem(item);
}

int MemberListView::rowCount() const
{
    return m_list->topLevelItemCount();
}

QString MemberListView::cellText(int row, int column) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    // A row outside the list gives an empty string.
    return item ? item->text(column) : QString();
}

int MemberListView::cardNumberColumn() const
{
    // Column 0 when the first title is 卡号, otherwise column 1.
    return m_list->columnCount() > 0 && m_list->headerItem()->text(0) == QStringLiteral("卡号") ? 0 : 1;
}
