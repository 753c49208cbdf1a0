/*
 * Builds the statistics dialog and drives its two charts. The constructor takes the snapshot of
 * the tree's selection first. It then selects 性别 in the kind list, so selectKind fills the
 * category list and builds the first chart. Each build opens lsk once through snapshot, counts the
 * members with statistics::countMembers and hands the labels and counts to its chart. A failed
 * count or a damaged basic-settings record ends the program through reportDamage. Toolbar clicks
 * pass prepareToolbarClick and are then dispatched by their index. placeBarChart keeps the bar
 * chart's width, the scroll bar and the frame size in step.
 */
#include "reporting/windows/StatisticsWindow.h"

#include "common/grid/GridDataSource.h"
#include "common/grid/GridPrintSettings.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTypes.h"
#include "common/grid/GridWidget.h"
#include "common/records/RecordTable.h"
#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowToolbar.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "reporting/logic/MemberSnapshot.h"
#include "reporting/logic/MemberStatistics.h"
#include "reporting/windows/BarChartView.h"
#include "reporting/windows/PieChartView.h"

#include <QBuffer>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shown when lsk holds no records, or when the selected tab's chart is hidden.
const QString noStatisticsData = QStringLiteral("没有统计数据！");
// Shown when the kind's slice count is above statistics::maximumPieSlices.
const QString tooManySlices = QStringLiteral("饼型图目前最多支持20个项目的显示，您要进行的统计超过了这个范围！");

// Tab indexes, in the order the constructor adds the pages.
constexpr int barTab = 0;
constexpr int pieTab = 1;
// The charts' least size; they grow with the window.
constexpr int designChartHeight = 420;

// The print record of the chart: landscape A4, 23 mm margins, natural size, centred on the page.
const QVariantList chartPrintSettings { 2, 1, 230, 230, 230, 230, 0, 1, 1, 0, QString(), 0, 0, 0, 0, 1, 0, 0, -1 };

// Pixels of a picture shown at `dpi` as tenths of a millimetre.
int tenthsOfMillimetre(int pixels, double dpi)
{
    // An inch is 254 tenths of a millimetre. Example: 960 pixels at 96 dpi give 960 × 254 / 96 =
    // 2540, that is 254 mm.
    return int(std::lround(pixels * 254.0 / dpi));
}

} // namespace

StatisticsWindow::StatisticsWindow(const MainWindowHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("统计图表"));

    // Empty entries are separators. m_entries receives one action per entry in this order, which
    // is why ToolbarEntry skips 0, 3, 6 and 8.
    m_toolbar = ui::makeWindowToolbar(this,
        {
            {},
            { QStringLiteral("柱型图"), QStyle::SP_FileDialogDetailedView },
            { QStringLiteral("饼型图"), QStyle::SP_FileDialogInfoView },
            {},
            { QStringLiteral("保存"), QStyle::SP_DialogSaveButton },
            { QStringLiteral("打印"), QStyle::SP_FileIcon },
            {},
            { QStringLiteral("退出"), QStyle::SP_DialogCloseButton },
            {},
        },
        m_entries);
    connect(m_toolbar, &QToolBar::actionTriggered, this, &StatisticsWindow::toolbarClicked);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("选择夹2"));
    auto* barPage = new QWidget;
    m_barFrame = new QFrame(barPage);
    m_barFrame->setObjectName(QStringLiteral("外形框2"));
    // The frame is never narrower than the visible width. The event filter passes its resizes to
    // placeBarChart.
    m_barFrame->setMinimumSize(visibleBarChartWidth, designChartHeight);
    m_barFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_barFrame->installEventFilter(this);
    auto* barPageLayout = new QVBoxLayout(barPage);
    barPageLayout->setContentsMargins(0, 0, 0, 0);
    barPageLayout->addWidget(m_barFrame);
    // Placed by hand inside its frame: it grows wider than the frame and the scroll bar moves it.
    m_barChart = new BarChartView(m_barFrame);
    m_barChart->setObjectName(QStringLiteral("柱状图控件1"));
    m_barChart->setGeometry(0, 0, designBarChartWidth, designChartHeight);
    m_barChart->setToolTip(QStringLiteral("单击鼠标左右键可以伸缩柱型图")); // 汽球提示框1
    // Hidden until a build finds records; selectedChart treats a hidden chart as having no data.
    m_barChart->hide();
    m_tabs->addTab(barPage, QStringLiteral("柱形图"));

    // The pie chart sits in a layout instead, so it follows its page's size without being placed
    // by hand.
    m_pieChart = new PieChartView;
    m_pieChart->setObjectName(QStringLiteral("饼形图控件1"));
    m_pieChart->setMinimumSize(visibleBarChartWidth, designChartHeight);
    auto* piePage = new QWidget;
    auto* piePageLayout = new QVBoxLayout(piePage);
    piePageLayout->setContentsMargins(0, 0, 0, 0);
    piePageLayout->addWidget(m_pieChart);
    m_pieChart->hide();
    m_tabs->addTab(piePage, QStringLiteral("曲线图"));

    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("横向滚动条1"));
    m_scrollBar->setRange(1, 1);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(10);
    // Its room under the charts stays while it is hidden, as a control placed there at design: the window
    // neither grows when it shows nor moves the controls beside the charts.
    QSizePolicy scrollPolicy = m_scrollBar->sizePolicy();
    scrollPolicy.setRetainSizeWhenHidden(true);
    m_scrollBar->setSizePolicy(scrollPolicy);
    m_scrollBar->hide();

    m_kinds = new QListWidget(this);
    m_kinds->setObjectName(QStringLiteral("列表框1"));
    // The row numbers of this list are the kind numbers passed to the statistics functions, so the
    // order of kindNames fixes them.
    m_kinds->addItems(statistics::kindNames());
    m_kinds->setFixedWidth(120);
    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("列表框0"));
    // Never shown: it only holds the current kind's categories, which shownCategories reads back
    // for counting.
    m_categories->hide();

    m_look = new QGroupBox(QStringLiteral("外观"), this);
    m_look->setObjectName(QStringLiteral("分组框1"));
    m_threeD = new QRadioButton(QStringLiteral("三维"), m_look);
    m_threeD->setObjectName(QStringLiteral("单选框1"));
    m_threeD->setChecked(true);
    m_flat = new QRadioButton(QStringLiteral("平面"), m_look);
    m_flat->setObjectName(QStringLiteral("单选框2"));
    auto* lookLayout = new QVBoxLayout(m_look);
    lookLayout->addWidget(m_threeD);
    lookLayout->addWidget(m_flat);
    m_look->setFixedWidth(120);

    // The hidden parts of the print preview: a one-cell sheet holding the chart's picture.
    m_printSource = new GridDataSource(this);
    m_printSource->setObjectName(QStringLiteral("打印数据源"));
    m_printGrid = new GridWidget(this);
    m_printGrid->setObjectName(QStringLiteral("打印表格"));
    m_printGrid->setDataSource(m_printSource);
    // The grid stays hidden; printChart fills its sheet and opens the preview from it.
    m_printGrid->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(m_kinds, 1);
    side->addWidget(m_look);
    auto* charts = new QVBoxLayout;
    charts->addWidget(m_tabs, 1);
    charts->addWidget(m_scrollBar);
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addLayout(charts, 1);
    auto* layout = new QVBoxLayout(this);
    // The toolbar goes in as the layout's menu bar, above the body.
    layout->setMenuBar(m_toolbar);
    layout->addLayout(body);

    connect(m_kinds, &QListWidget::currentRowChanged, this, &StatisticsWindow::selectKind);
    connect(m_threeD, &QRadioButton::clicked, this, [this] { setThreeD(true); });
    connect(m_flat, &QRadioButton::clicked, this, [this] { setThreeD(false); });
    connect(m_barChart, &BarChartView::widenRequested, this, &StatisticsWindow::widenBarChart);
    connect(m_barChart, &BarChartView::narrowRequested, this, &StatisticsWindow::narrowBarChart);
    // Scrolling only moves the chart inside its frame; nothing is counted again.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { placeBarChart(); });
    // Switching tabs hides the scroll bar on the pie tab. On the bar tab it brings the bar back if
    // the bar chart is wider than the visible width.
    connect(m_tabs, &QTabWidget::currentChanged, this, &StatisticsWindow::updateScrollBarVisibility);

    // lsk must be rebuilt before the first chart reads it, so this comes before the kind is
    // selected below.
    takeSnapshot();
    // With this false, the kind selection below builds the bar chart.
    m_pieChartShown = false;
    // Selecting 性别 runs the kind selection, so the window opens with the bar chart by sex.
    m_kinds->setCurrentRow(statistics::sexKind);
}

StatisticsWindow::~StatisticsWindow() = default;

void StatisticsWindow::takeSnapshot()
{
    // Without the main window (never so in the program) the snapshot holds every member.
    const MainWindowHost::TreeSelection selection
        = m_host ? m_host->selectedTreeCategory() : MainWindowHost::TreeSelection();
    QString error;
    // A failed snapshot is only reported. The window still opens, and the builds use whatever lsk
    // snapshot() can open.
    if (!membersnapshot::snapshotSelectedMembers(selection, &error))
        ui::messageBox(
            QStringLiteral("统计数据无法建立：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
}

records::RecordTable* StatisticsWindow::snapshot(ui::BusyCursor& busy)
{
    // One open for all the charts of the window: opening a table reads its layout and records anew. Each
    // chart still counts the lsk that is there: the table's first read finds a lsk rebuilt meanwhile (by the
    // export window of another run of the program) and reads it instead, and one removed or unreadable
    // leaves the table closed, to be opened again and reported as a first open is.
    if (m_snapshot.isOpen())
        m_snapshot.recordCount();
    // An open table is returned as it is; only a closed one is opened from the data folder.
    if (m_snapshot.isOpen() || m_snapshot.open(datastore::dataPath(membersnapshot::snapshotTable)))
        return &m_snapshot;
    // The normal cursor comes back before the message box, so the operator does not see a busy
    // cursor over it.
    busy.restore();
    ui::messageBox(QStringLiteral("无法读取统计数据：%1").arg(m_snapshot.errorString()), ui::messageflags::Error,
        QStringLiteral("错误"));
    return nullptr;
}

void StatisticsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Permissions are checked at the first show only, not each time the window shows again.
    if (m_activated)
        return;
    m_activated = true;
    applyPermissionCode();
}

void StatisticsWindow::applyPermissionCode()
{
    operators::Failure failure;
    std::optional<QString> code = operators::permissionCodeInForce(programState().currentOperatorName, &failure);
    // Without a code the operator data could not be read; this counts as damage and ends the
    // program.
    if (!code) {
        reportDamage(failure.text);
        return;
    }
    // An empty code or the browse-only code disables saving and printing. Any other code leaves
    // both enabled.
    if (code->isEmpty() || *code == operators::browseOnly) {
        m_entries[SaveEntry]->setEnabled(false);
        m_entries[PrintEntry]->setEnabled(false);
    }
}

void StatisticsWindow::reportDamage(const QString& text)
{
    ui::messageBox(
        QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(text), ui::messageflags::Error, QStringLiteral("错误"));
    // Every caller returns straight after this call.
    ui::endProgram(1);
}

void StatisticsWindow::selectKind(int kind)
{
    // The categories are refilled first because both builds count by shownCategories.
    m_categories->clear();
    m_categories->addItems(statistics::kindCategories(kind));
    // Keeps the chart kind last shown: a kind change redraws the pie only while the pie is the
    // current chart.
    if (m_pieChartShown)
        buildPieChart();
    else
        buildBarChart();
}

std::optional<QString> StatisticsWindow::chartTitlePrefix()
{
    QString error;
    const std::optional<QString> unitName = basicsettings::readUnitName(&error);
    if (!unitName) {
        reportDamage(error);
        return std::nullopt;
    }
    return basicsettings::unitTitle(*unitName);
}

QStringList StatisticsWindow::shownCategories() const
{
    QStringList categories;
    for (int i = 0; i < m_categories->count(); ++i)
        categories << m_categories->item(i)->text();
    return categories;
}

void StatisticsWindow::buildBarChart()
{
    const int kind = m_kinds->currentRow();
    const QStringList categories = shownCategories();
    // With no categories there is nothing to count, and the chart keeps what it showed.
    if (categories.isEmpty())
        return;

    ui::BusyCursor busy;
    // Set before lsk is read, so even a failed read leaves later kind changes on the bar chart.
    m_pieChartShown = false;
    records::RecordTable* lsk = snapshot(busy);
    if (!lsk)
        return;
    // An empty snapshot hides the chart, which selectedChart then reports as having no data.
    if (lsk->recordCount() == 0) {
        m_barChart->hide();
        busy.restore();
        ui::messageBox(noStatisticsData, ui::messageflags::Information);
        return;
    }
    m_barChart->show();
    m_tabs->setCurrentIndex(barTab);
    QString error;
    const std::optional<statistics::Tally> tally
        = statistics::countMembers(*lsk, kind, categories, false, QDate::currentDate().year(), &error);
    if (!tally) {
        busy.restore();
        reportDamage(error);
        return;
    }
    const std::optional<QString> prefix = chartTitlePrefix();
    if (!prefix)
        return;
    // The axis maximum is derived from the largest count, so the tallest bar sets the scale.
    m_barChart->setChartAxisMaximum(statistics::axisMaximum(tally->largestCount()));
    m_barChart->setChartAxisCaption(statistics::axisCaption(kind));
    m_barChart->setChartTitle(statistics::chartTitle(*prefix, kind));
    m_barChart->setNote(statistics::leftOutNote(*tally));
    // The counts go to the chart as doubles, in the same order as their labels.
    m_barChart->setChartItems(tally->labels, QVector<double>(tally->counts.begin(), tally->counts.end()));
}

void StatisticsWindow::buildPieChart()
{
    const int kind = m_kinds->currentRow();
    const QStringList categories = shownCategories();
    if (categories.isEmpty())
        return;

    ui::BusyCursor busy;
    // The slice check comes before lsk is opened. A kind with too many slices never reads the
    // snapshot, and m_pieChartShown and the charts stay as they were.
    if (statistics::pieSliceCount(kind, categories) > statistics::maximumPieSlices) {
        busy.restore();
        ui::messageBox(tooManySlices, ui::messageflags::Information);
        return;
    }
    records::RecordTable* lsk = snapshot(busy);
    if (!lsk)
        return;
    if (lsk->recordCount() == 0) {
        m_pieChart->hide();
        busy.restore();
        ui::messageBox(noStatisticsData, ui::messageflags::Information);
        return;
    }
    // Set only once the pie can be drawn, so a refused pie leaves the bar chart as the kind that
    // redraws on kind changes.
    m_pieChartShown = true;
    m_pieChart->show();
    m_tabs->setCurrentIndex(pieTab);
    QString error;
    const std::optional<statistics::Tally> tally = statistics::countMembers(
        *lsk, kind, categories, statistics::hasRemainderSlice(kind), QDate::currentDate().year(), &error);
    if (!tally) {
        busy.restore();
        reportDamage(error);
        return;
    }
    const std::optional<QString> prefix = chartTitlePrefix();
    if (!prefix)
        return;
    QVector<int> colours;
    // Colours are numbered from 1, one per label: three labels take pieSliceColour(1), (2) and
    // (3).
    for (int i = 1; i <= tally->labels.size(); ++i)
        colours << statistics::pieSliceColour(i);
    m_pieChart->setChartTitle(statistics::chartTitle(*prefix, kind));
    m_pieChart->setNote(statistics::leftOutNote(*tally));
    m_pieChart->setChartItems(tally->labels, colours, QVector<double>(tally->counts.begin(), tally->counts.end()));
}

bool StatisticsWindow::prepareToolbarClick()
{
    basicsettings::Failure failure;
    // When ensureRecord succeeds the click goes on. Otherwise the failure is either damage, which
    // ends the program, or an error that is only reported, and the click is dropped.
    if (basicsettings::ensureRecord(&failure))
        return true;
    if (failure.damaged())
        reportDamage(failure.text);
    else
        ui::messageBox(failure.text, ui::messageflags::Error, QStringLiteral("错误"));
    return false;
}

void StatisticsWindow::toolbarClicked(QAction* action)
{
    // The action's place in m_entries is its ToolbarEntry. Separator positions fall to the default
    // case and do nothing.
    const int index = int(m_entries.indexOf(action));
    ui::BusyCursor busy;
    if (!prepareToolbarClick())
        return;
    // Restored before dispatch, so the dialogs the commands open show a normal cursor. saveChart
    // sets its own busy cursor while it writes.
    busy.restore();
    switch (index) {
    case BarChartEntry:
        showBarChart();
        break;
    case PieChartEntry:
        showPieChart();
        break;
    case SaveEntry:
        saveChart();
        break;
    case PrintEntry:
        printChart();
        break;
    case ExitEntry:
        close();
        break;
    default:
        break;
    }
}

void StatisticsWindow::showBarChart()
{
    // The scroll bar comes back only if the bar chart has been widened past the visible width.
    if (m_barWidth > visibleBarChartWidth)
        m_scrollBar->show();
    placeBarChart();
    buildBarChart();
}

void StatisticsWindow::showPieChart()
{
    // The pie chart never scrolls.
    m_scrollBar->hide();
    buildPieChart();
}

void StatisticsWindow::updateScrollBarVisibility()
{
    // Example: after four widenings the width is 540 + 200 = 740, more than 550, so the bar shows
    // on the bar tab.
    m_scrollBar->setVisible(m_tabs->currentIndex() == barTab && m_barWidth > visibleBarChartWidth);
    placeBarChart();
}

StatisticsChartView* StatisticsWindow::selectedChart()
{
    StatisticsChartView* chart = m_tabs->currentIndex() == pieTab ? static_cast<StatisticsChartView*>(m_pieChart)
                                                                  : static_cast<StatisticsChartView*>(m_barChart);
    // A chart is hidden when its last build found no records or it has not been built yet.
    if (chart->isHidden()) {
        ui::messageBox(noStatisticsData, ui::messageflags::Information);
        return nullptr;
    }
    return chart;
}

void StatisticsWindow::saveChart()
{
    StatisticsChartView* chart = selectedChart();
    if (!chart)
        return;
    const std::optional<QString> path
        = ui::saveFileName(QStringLiteral("请选择保存位置"), QStringLiteral("位图文件(*.bmp)"), QStringLiteral("bmp"));
    // Nothing is saved when the operator cancels the file dialog.
    if (!path)
        return;
    ui::BusyCursor busy;
    QString error;
    if (!statistics::saveBitmapFile(chart->picture(), *path, &error)) {
        busy.restore();
        ui::messageBox(QStringLiteral("保存失败：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
    }
}

void StatisticsWindow::printChart()
{
    StatisticsChartView* chart = selectedChart();
    if (!chart)
        return;
    const QImage picture = chart->picture();
    // The picture goes into the sheet's cell as PNG bytes held in memory.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    GridSheet& sheet = m_printSource->sheet();
    // A one-cell sheet, cleared of any earlier print.
    sheet.resetSheet(1, 1);
    m_printSource->setPrintSettings(chartPrintSettings);
    // The picture at its size on screen, made smaller where it is larger than the page, so that the
    // whole chart prints on its one page.
    const QSizeF natural(tenthsOfMillimetre(picture.width(), chart->logicalDpiX()),
        tenthsOfMillimetre(picture.height(), chart->logicalDpiY()));
    // The printable size depends on the print settings, so it is read after setPrintSettings.
    const QSizeF page = GridPrinter::printableSize(sheet);
    // The scale is never above 1, so a small chart is not enlarged. Example: a chart 2540 tenths
    // wide on a page 2500 wide gives a scale of about 0.984.
    const double scale = std::min({ 1.0, page.width() / natural.width(), page.height() / natural.height() });
    sheet.setRowHeight(1, 1, int(std::floor(natural.height() * scale)));
    sheet.setColumnWidth(1, 1, int(std::floor(natural.width() * scale)));
    const GridRange cell { 1, 1, 1, 1 };
    sheet.setCellType(cell, grid::PictureDataCell);
    sheet.setCellAlignment(cell, grid::PictureFitCentred);
    sheet.setCellPicture(1, 1, bytes);
    m_printGrid->previewGrid();
    // Cleared after the preview so the sheet does not keep the picture.
    sheet.resetSheet(1, 1);
}

void StatisticsWindow::placeBarChart()
{
    // The frame's room beyond its design width widens the chart alike; the scroll bar moves it.
    const int extra = std::max(0, m_barFrame->width() - visibleBarChartWidth);
    // With the scroll bar hidden the chart starts at the frame's left edge; otherwise it moves
    // left by the bar's value.
    const int left = m_scrollBar->isHidden() ? 0 : -m_scrollBar->value();
    // Example: a frame 700 wide and a width of 640 give extra 150 and a chart 790 wide. The height
    // is at least 420.
    m_barChart->setGeometry(left, 0, m_barWidth + extra, std::max(designChartHeight, m_barFrame->height()));
}

bool StatisticsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_barFrame && event->type() == QEvent::Resize)
        placeBarChart();
    // The event still goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}

void StatisticsWindow::widenBarChart()
{
    m_barWidth += widthStep;
    // The scroll range covers the width added beyond design: after two widenings, 640 − 540 = 100.
    m_scrollBar->setMaximum(m_barWidth - designBarChartWidth);
    if (m_barWidth > visibleBarChartWidth) {
        m_scrollBar->show();
        m_scrollBar->setValue(1);
    }
    placeBarChart();
    m_barChart->update();
}

void StatisticsWindow::narrowBarChart()
{
    // Never narrower than at design.
    if (m_barWidth - widthStep < designBarChartWidth)
        return;
    m_barWidth -= widthStep;
    // The maximum never goes below the minimum. At width 540, 540 − 540 = 0 would be below it, so
    // the maximum stays at the minimum.
    m_scrollBar->setMaximum(std::max(m_scrollBar->minimum(), m_barWidth - designBarChartWidth));
    // At 550 or less the whole chart fits, so the bar goes, and placeBarChart puts the chart's
    // left edge back at 0.
    if (m_barWidth <= visibleBarChartWidth)
        m_scrollBar->hide();
    placeBarChart();
    m_barChart->update();
}

void StatisticsWindow::setThreeD(bool on)
{
    // Both charts switch together, so the tab not shown already has the chosen look when it is
    // selected.
    m_barChart->setChartThreeD(on);
    m_pieChart->setChartThreeD(on);
}
