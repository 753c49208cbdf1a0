#include "members/windows/MainWindow.h"

#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/settings/InstallationSettings.h"
#include "common/text/TextRoutines.h"
#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SplitterBar.h"
#include "common/ui/ToolbarIcons.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/logic/SettingsKeys.h"
#include "members/logic/DisplayFields.h"
#include "members/logic/ListPaging.h"
#include "members/logic/MainWindowCommands.h"
#include "members/logic/MainWindowLayout.h"
#include "members/logic/ResultSet.h"
#include "members/windows/CategoryTree.h"
#include "members/windows/ExitProcedure.h"
#include "members/windows/Launchers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using mainwindow::Command;
using namespace settingskeys;

MainWindow* theMainWindow = nullptr;

std::function<void(MainWindow*)>& commandWiring()
{
    static std::function<void(MainWindow*)> wire;
    return wire;
}

// The picture of each toolbar command.
ui::ToolbarIcon iconOf(Command command)
{
    static const QHash<Command, ui::ToolbarIcon> icons = {
        { Command::AddRecord, ui::ToolbarIcon::AddRecord },
        { Command::EditRecord, ui::ToolbarIcon::EditRecord },
        { Command::DeleteRecord, ui::ToolbarIcon::DeleteRecord },
        { Command::CombinedQuery, ui::ToolbarIcon::Find },
        { Command::SortRecords, ui::ToolbarIcon::Sort },
        { Command::Statistics, ui::ToolbarIcon::Statistics },
        { Command::Export, ui::ToolbarIcon::Export },
        { Command::Backup, ui::ToolbarIcon::Backup },
        { Command::MemberCard, ui::ToolbarIcon::Card },
        { Command::DisplayFields, ui::ToolbarIcon::ListColumns },
        { Command::PrintChosenFields, ui::ToolbarIcon::Print },
        { Command::ReportEditor, ui::ToolbarIcon::ReportSheet },
        { Command::Calculator, ui::ToolbarIcon::Calculator },
        { Command::AddressBook, ui::ToolbarIcon::AddressBook },
        { Command::Diary, ui::ToolbarIcon::Diary },
        { Command::Calendar, ui::ToolbarIcon::Calendar },
        { Command::PostalCodes, ui::ToolbarIcon::PostalCode },
        { Command::Camera, ui::ToolbarIcon::Camera },
        { Command::ExitSystem, ui::ToolbarIcon::Exit },
    };
    return icons.value(command, ui::ToolbarIcon::ReportSheet);
}

QString countText(int count)
{
    return QStringLiteral("人数：") + text::toText(count) + QStringLiteral("人");
}

} // namespace

class MainWindow::Private
{
public:
    MainWindow* q;

    QWidget* canvas = nullptr;
    QTreeWidget* tree = nullptr; // 树型框1
    SplitterBar* splitter = nullptr; // 分隔条1
    QTreeWidget* list = nullptr; // 超级列表框1
    QScrollBar* scrollBar = nullptr; // 纵向滚动条1
    QFrame* keywordPanel = nullptr; // 外形框1
    QLabel* keywordLabel = nullptr; // 标签2
    QLineEdit* keywordBox = nullptr; // 编辑框1
    QPushButton* keywordButton = nullptr; // 超级按钮1
    QWidget* labelStrip = nullptr;
    QLabel* filterLabel = nullptr; // 标签0
    QLabel* countLabel = nullptr; // 标签1
    QListWidget* sexValues = nullptr; // 列表框1, hidden
    QToolBar* toolBar = nullptr; // 工具条1
    QLabel* statusParts[4] = {};
    QTimer* clock = nullptr; // 时钟1
    QIcon maleImage;
    QIcon otherImage;

    // The horizontal layout in pixels, from the screen's width and the saved layout.
    int screenWidth = 0;
    mainwindowlayout::Columns columns;
    int top = 0;
    int listHeight = 0;
    bool columnsWiderThanList = false;

    // Paging of the list.
    int recordTotal = 0;
    int rowsPerPage = 1;
    int pageFirstRecord = 1;
    ListPaging paging;

    bool firstActivationDone = false;
    bool ended = false; // a damaged table was reported and the program ends

    QHash<Command, std::function<void()>> handlers;
    std::function<void(const QString& category)> categoryHandler; // the category settings items
    QHash<QString, std::function<void()>> windowLoaders; // by window name
    QHash<QAction*, mainwindow::NamedCommand> commandOfAction; // menu items and toolbar buttons
    QList<QAction*> menuItems;
    QSet<QAction*> withheld; // disabled by the operator's permission code
    QList<QMenu*> menus;
    std::function<void()> interfaceStyle; // puts the stored interface style into effect

    explicit Private(MainWindow* window)
        : q(window)
    {
    }

    void buildControls();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void layOutFromScreen();
    void relayout();
    void updatePageMetrics();
    void showPage(const resultset::ListPage& page);
    void rereadPage();
    void onSplitterDragged(int before, int after);
    void onTreeSelectionChanged();
    void onToolbarTriggered(QAction* action);
    void runCommand(Command command, const QString& category = {});
    bool isWired(Command command) const;
    void updateCommandStates();
    void addMenuEntries(QMenu* menu, const QList<mainwindow::MenuEntry>& entries);
    void firstActivation();
    void applyPermissionCode();
    void restoreTreeSelection();
    void loadDisplayFieldNames();
    void reportDamage(const QString& error);
    bool runWindow(const QString& windowName);
};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , d(new Private(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    theMainWindow = this;
    MainWindowHost::setInstance(this);
    // The login window stays until the main window exists; the main window's creation ends it.
    if (QWidget* login = ui::findLoadedWindow(QStringLiteral("LoginWindow")))
        login->close();

    ProgramState& state = programState();
    d->buildControls();
    d->buildMenus();
    d->buildToolBar();
    d->buildStatusBar();
    d->layOutFromScreen();

    state.treeCategoryNames = QStringList(8, QString());
    {
        const QSignalBlocker blocker(d->tree);
        categorytree::buildCategoryTree(d->tree, categorytree::defaultIcons(), d->sexValues);
        d->tree->setCurrentItem(d->tree->topLevelItem(0));
    }

    if (const std::optional<int> count = resultset::resultCount())
        d->countLabel->setText(countText(*count));

    QString error;
    const std::optional<QString> unitName = datastore::readUnitName(&error);
    if (!unitName) {
        d->reportDamage(error);
    } else {
        setWindowTitle(*unitName);
        d->statusParts[0]->setText(*unitName);
    }
    d->statusParts[1]->setText(QStringLiteral("用户：") + state.currentOperatorName);

    d->loadDisplayFieldNames();
    state.listShowsQueryResult = 0;
    buildListColumns();
    fillMemberList();
    d->keywordBox->setFocus();
    if (commandWiring())
        commandWiring()(this);
    applyInterfaceStyle();

    connect(d->tree, &QTreeWidget::currentItemChanged, this, [this] { d->onTreeSelectionChanged(); });
    d->updateCommandStates();
}

MainWindow::~MainWindow()
{
    if (theMainWindow == this)
        theMainWindow = nullptr;
    if (MainWindowHost::instance() == this)
        MainWindowHost::setInstance(nullptr);
    delete d;
}

MainWindow* MainWindow::instance()
{
    return theMainWindow;
}

void MainWindow::Private::buildControls()
{
    canvas = new QWidget(q);
    q->setCentralWidget(canvas);
    canvas->installEventFilter(q);

    tree = new QTreeWidget(canvas);
    tree->setObjectName(QStringLiteral("树型框1"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);

    splitter = new SplitterBar(canvas);
    splitter->setObjectName(QStringLiteral("分隔条1"));
    splitter->dragged = [this](int before, int after) { onSplitterDragged(before, after); };

    list = new QTreeWidget(canvas);
    list->setObjectName(QStringLiteral("超级列表框1"));
    list->setColumnCount(0);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    list->installEventFilter(q);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, q, [this] { runCommand(Command::MemberCard); });
    QObject::connect(list, &QWidget::customContextMenuRequested, q, [this] { runCommand(Command::MemberCard); });

    scrollBar = new QScrollBar(Qt::Vertical, canvas);
    scrollBar->setObjectName(QStringLiteral("纵向滚动条1"));
    scrollBar->setRange(1, 32767);
    scrollBar->setSingleStep(1);
    scrollBar->setPageStep(10);
    scrollBar->setValue(1);
    scrollBar->setTracking(true);
    QObject::connect(scrollBar, &QScrollBar::valueChanged, q, [this] { q->fillMemberList(); });

    keywordPanel = new QFrame(canvas);
    keywordPanel->setObjectName(QStringLiteral("外形框1"));
    keywordPanel->setFrameShape(QFrame::StyledPanel);
    keywordPanel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(keywordPanel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    keywordLabel = new QLabel(QStringLiteral("按关键字超级查询："), keywordPanel);
    keywordLabel->setObjectName(QStringLiteral("标签2"));
    keywordLabel->setAutoFillBackground(true);
    keywordBox = new QLineEdit(keywordPanel);
    keywordBox->setObjectName(QStringLiteral("编辑框1"));
    keywordButton = new QPushButton(QStringLiteral("查  询"), keywordPanel);
    keywordButton->setObjectName(QStringLiteral("超级按钮1"));
    panelLayout->addWidget(keywordLabel);
    panelLayout->addWidget(keywordBox);
    panelLayout->addWidget(keywordButton);
    panelLayout->addStretch();

    labelStrip = new QWidget(canvas);
    auto* labels = new QHBoxLayout(labelStrip);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(16);
    filterLabel = new QLabel(QStringLiteral("<未知项目>"), labelStrip);
    filterLabel->setObjectName(QStringLiteral("标签0"));
    countLabel = new QLabel(QStringLiteral("人数：0人"), labelStrip);
    countLabel->setObjectName(QStringLiteral("标签1"));
    labels->addStretch();
    labels->addWidget(filterLabel);
    labels->addWidget(countLabel);

    sexValues = new QListWidget(canvas);
    sexValues->setObjectName(QStringLiteral("列表框1"));
    sexValues->hide();

    clock = new QTimer(q);
    clock->setObjectName(QStringLiteral("时钟1"));
    clock->setInterval(1000);
    QObject::connect(clock, &QTimer::timeout, q,
        [this] { statusParts[3]->setText(datetime::dateTimeToText(datetime::currentDateTime(), false)); });
    clock->start();

    maleImage = ui::personIcon(QColor(0x2f, 0x6f, 0xc8));
    otherImage = ui::personIcon(QColor(0xd8, 0x5a, 0x8c));
}

void MainWindow::Private::addMenuEntries(QMenu* menu, const QList<mainwindow::MenuEntry>& entries)
{
    for (const mainwindow::MenuEntry& entry : entries) {
        if (entry.isSeparator()) {
            menu->addSeparator();
        } else if (!entry.command) {
            QMenu* submenu = menu->addMenu(entry.caption);
            menus << submenu;
            addMenuEntries(submenu, entry.submenu);
        } else {
            QAction* action = menu->addAction(entry.caption);
            const mainwindow::NamedCommand named { *entry.command, entry.category };
            commandOfAction.insert(action, named);
            menuItems << action;
            QObject::connect(
                action, &QAction::triggered, q, [this, named] { runCommand(named.command, named.category); });
        }
    }
}

void MainWindow::Private::buildMenus()
{
    QMenuBar* bar = q->menuBar();
    bar->setObjectName(QStringLiteral("超级菜单1"));
    for (const mainwindow::Menu& menu : mainwindow::menuBar(datastore::categoryNames())) {
        QMenu* added = bar->addMenu(menu.title);
        menus << added;
        addMenuEntries(added, menu.entries);
    }

    // The commands that need no window of another part.
    handlers.insert(Command::ExitSystem, [this] { q->close(); });
    handlers.insert(Command::ReportEditor, [] { launchers::startReportEditor(); });
    handlers.insert(Command::Calculator, [] { launchers::openCalculator(); });
    handlers.insert(Command::HelpTopics, [] { launchers::openHelpFile(); });
}

void MainWindow::Private::buildToolBar()
{
    toolBar = new QToolBar(q);
    toolBar->setObjectName(QStringLiteral("工具条1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(ui::toolbarIconSize, ui::toolbarIconSize));
    toolBar->toggleViewAction()->setVisible(false);
    q->addToolBar(Qt::TopToolBarArea, toolBar);
    for (const mainwindow::ToolbarEntry& entry : mainwindow::toolbar()) {
        if (!entry.command) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action = toolBar->addAction(ui::toolbarIcon(iconOf(*entry.command)), entry.caption);
        if (!entry.hint.isEmpty())
            action->setToolTip(entry.hint);
        commandOfAction.insert(action, { *entry.command, {} });
    }
    QObject::connect(toolBar, &QToolBar::actionTriggered, q, [this](QAction* action) { onToolbarTriggered(action); });
}

void MainWindow::Private::buildStatusBar()
{
    QStatusBar* bar = q->statusBar();
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setSizeGripEnabled(false);
    for (QLabel*& part : statusParts) {
        part = new QLabel(bar);
        bar->addWidget(part);
    }
    statusParts[3]->setText(datetime::dateTimeToText(datetime::currentDateTime(), false));
}

void MainWindow::Private::layOutFromScreen()
{
    QScreen* screen = q->screen() ? q->screen() : QGuiApplication::primaryScreen();
    screenWidth = screen ? screen->geometry().width() : 1024;
    columns = mainwindowlayout::loadColumns(screenWidth);
    const std::array<int, 4> partWidths = mainwindowlayout::statusPartWidths(screenWidth);
    for (int i = 0; i < 4; ++i)
        statusParts[i]->setFixedWidth(partWidths[i]);

    // Opens maximised; the size also holds where no window manager maximises it.
    if (screen)
        q->resize(screen->availableGeometry().size());
    q->setWindowState(Qt::WindowMaximized);
    relayout();
}

void MainWindow::Private::relayout()
{
    const int stripHeight = labelStrip->sizeHint().height() + 4;
    top = stripHeight + 2;
    const int height = std::max(120, canvas->height() - top - 3);
    const int treeHeight = std::max(40, height - 110);
    const mainwindowlayout::Columns& c = columns;
    tree->setGeometry(c.treeLeft, top, std::max(1, c.treeWidth), treeHeight);
    keywordPanel->setGeometry(c.treeLeft, top + treeHeight + 5, std::max(1, c.treeWidth), height - treeHeight - 5);
    splitter->setGeometry(c.splitterLeft, top, c.splitterWidth, height);
    list->setGeometry(c.listLeft, top, std::max(1, c.listWidth), height);
    labelStrip->setGeometry(c.listLeft, 2, std::max(1, c.scrollLeft + c.scrollWidth - c.listLeft), stripHeight);
    if (height != listHeight) {
        listHeight = height;
        updatePageMetrics();
        rereadPage();
    }
    const int hScrollHeight = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    scrollBar->setGeometry(c.scrollLeft, top, c.scrollWidth, columnsWiderThanList ? height - hScrollHeight : height);
}

void MainWindow::Private::updatePageMetrics()
{
    int sum = 0;
    for (int c = 0; c < list->columnCount(); ++c)
        sum += list->columnWidth(c);
    // The width the list has while it pages (the scroll bar then stands beside it).
    const int frame = list->frameWidth() * 2;
    columnsWiderThanList = columns.scrollLeft - columns.listLeft - frame < sum;

    // The height of one row, as the list lays it out.
    auto* probe = new QTreeWidgetItem(list);
    probe->setIcon(0, maleImage);
    probe->setText(0, QStringLiteral("卡号"));
    const int rowHeight = std::max({ list->sizeHintForRow(0), list->visualItemRect(probe).height(), 1 });
    delete probe;

    const int headerHeight = list->header()->isHidden() ? 0 : list->header()->sizeHint().height();
    const int hScrollHeight = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int available = listHeight - frame - headerHeight - (columnsWiderThanList ? hScrollHeight : 0);
    rowsPerPage = std::max(1, available / rowHeight);
}

void MainWindow::Private::showPage(const resultset::ListPage& page)
{
    list->clear();
    if (page.damaged) {
        reportDamage(page.error);
        return;
    }
    const QStringList& names = programState().displayFieldNames;
    QList<QTreeWidgetItem*> items;
    items.reserve(page.rows.size());
    for (const resultset::ListRow& row : page.rows) {
        auto* item = new QTreeWidgetItem;
        if (row.image == resultset::RowImage::MaleImage)
            item->setIcon(0, maleImage);
        else if (row.image == resultset::RowImage::OtherImage)
            item->setIcon(0, otherImage);
        for (int j = 0; j < names.size() && j < row.cells.size(); ++j)
            item->setText(j, row.cells[j]);
        items << item;
    }
    list->addTopLevelItems(items);
}

void MainWindow::Private::rereadPage()
{
    if (ended || !ListPaging::isPaged(recordTotal))
        return;
    const int first = pageFirstRecord;
    const int rows = rowsPerPage;
    showPage(resultset::readResultPage(
        [first, rows](int) {
            return resultset::PageRange { first, rows };
        },
        programState().displayFieldNames));
}

void MainWindow::fillMemberList()
{
    if (d->ended)
        return;
    const resultset::ListPage page = resultset::readResultPage(
        [this](int total) {
            d->recordTotal = total;
            if (!ListPaging::isPaged(total))
                return resultset::PageRange { 1, -1 };
            const QSignalBlocker blocker(d->scrollBar);
            d->scrollBar->setMaximum(ListPaging::scrollMaximum(total));
            d->pageFirstRecord = d->paging.pageFirstRecord(total, d->scrollBar->value());
            return resultset::PageRange { d->pageFirstRecord, d->rowsPerPage };
        },
        programState().displayFieldNames);
    // A 查询库 that cannot be opened counts as empty, not as the size it had at the previous fill.
    d->recordTotal = page.recordTotal;
    d->showPage(page);

    const bool showScrollBar = ListPaging::isPaged(d->recordTotal) && d->recordTotal > d->rowsPerPage;
    d->scrollBar->setVisible(showScrollBar);
    d->list->setVerticalScrollBarPolicy(showScrollBar ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    mainwindowlayout::Columns& c = d->columns;
    c.listWidth = showScrollBar ? c.scrollLeft - c.listLeft : c.scrollLeft + c.scrollWidth - c.listLeft;
    d->relayout();
}

void MainWindow::buildListColumns()
{
    QString error;
    bool notOpened = false;
    const std::optional<QStringList> titles = readDisplayFieldTable(&error, &notOpened);
    // A 显示字段 that cannot be opened adds no columns; a damaged one ends the program.
    if (!titles && !notOpened) {
        d->reportDamage(error);
        return;
    }
    const int first = d->list->columnCount();
    QStringList allTitles;
    for (int c = 0; c < first; ++c)
        allTitles << d->list->headerItem()->text(c);
    allTitles << titles.value_or(QStringList());
    d->list->setColumnCount(allTitles.size());
    d->list->setHeaderLabels(allTitles);

    records::RecordTable members;
    members.open(datastore::dataPath(datastore::memberTable));
    for (int c = 0; c < d->list->columnCount(); ++c) {
        d->list->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        d->list->setColumnWidth(c, members.fieldSize(allTitles[c]) * 8 + 28);
    }
    d->updatePageMetrics();
    d->relayout();
}

void MainWindow::removeListColumns()
{
    d->list->clear();
    d->list->setColumnCount(0);
    d->list->setHeaderLabels({});
}

void MainWindow::Private::loadDisplayFieldNames()
{
    QString error;
    bool notOpened = false;
    const std::optional<QStringList> names = readDisplayFieldTable(&error, &notOpened);
    if (!names && !notOpened) {
        reportDamage(error);
        return;
    }
    programState().displayFieldNames = names.value_or(QStringList());
}

void MainWindow::Private::onTreeSelectionChanged()
{
    q->refreshMemberList();
}

void MainWindow::refreshMemberList()
{
    ProgramState& state = programState();
    if (state.treeSelectionMode == QStringLiteral("不执行") || d->ended)
        return;
    QTreeWidgetItem* selected = d->tree->currentItem();
    if (!selected)
        return;
    const int index = treeItemIndex(d->tree, selected);
    const QString itemText = selected->text(0);
    const QString parentText = selected->parent() ? selected->parent()->text(0) : QString();
    const bool leaf = selected->childCount() == 0;
    const bool categoryNode = state.treeCategoryNames.mid(1, 7).contains(itemText);

    const auto showResult = [&](const QString& caption) {
        if (const std::optional<int> count = resultset::resultCount()) {
            d->filterLabel->setText(QLatin1Char('<') + caption + QLatin1Char('>'));
            d->countLabel->setText(countText(*count));
        }
        state.listShowsQueryResult = 0;
    };
    if (index == 0) {
        const ui::BusyCursor busy;
        resultset::copyMembersToResult({}, state.displayFieldNames);
        showResult(itemText);
        selected->setExpanded(true);
    } else if (leaf && !categoryNode) {
        const ui::BusyCursor busy;
        resultset::copyCategoryToResult(parentText, itemText, state.displayFieldNames);
        showResult(itemText);
    } else if (!leaf) {
        resultset::emptyResult();
        d->filterLabel->clear();
        d->countLabel->clear();
        state.listShowsQueryResult = 0;
    }
    fillMemberList();
    mainwindowlayout::saveShownTreeItem(index);
    setTreeItemBold(d->tree, state.highlightedTreeItem, false);
    state.highlightedTreeItem = index;
    setTreeItemBold(d->tree, index, true);
}

bool MainWindow::showQueryResult(const records::RecordFilter& filter, const QString& caption, QString* error)
{
    ProgramState& state = programState();
    const ui::BusyCursor busy;
    // A failed copy must not look like a result: the list keeps what it showed.
    if (!resultset::copyQueryResult(filter, state.displayFieldNames, error))
        return false;
    if (const std::optional<int> count = resultset::resultCount()) {
        d->filterLabel->setText(QLatin1Char('<') + caption + QLatin1Char('>'));
        d->countLabel->setText(countText(*count));
    }
    fillMemberList();
    state.listShowsQueryResult = 1;
    return true;
}

void MainWindow::Private::onSplitterDragged(int before, int after)
{
    mainwindowlayout::dragSplitter(columns, before, after, screenWidth);
    const bool wasWider = columnsWiderThanList;
    updatePageMetrics();
    relayout();
    if (wasWider != columnsWiderThanList)
        rereadPage();
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !d->firstActivationDone) {
        d->firstActivationDone = true;
        d->firstActivation();
    }
    return handled;
}

void MainWindow::Private::firstActivation()
{
    if (ended)
        return;
    const int daysAhead
        = int(std::trunc(text::toNumber(datastore::readSetting(miscSection, birthdayDaysAheadKey, "5"))));
    if (datastore::settingIsYes(miscSection, birthdayReminderKey, operators::browseOnly)) {
        const std::optional<int> due = resultset::buildBirthdayTable(daysAhead);
        if (due && *due >= 1)
            runWindow(QStringLiteral("BirthdayReminderWindow"));
    }
    applyPermissionCode();
    if (!ended)
        restoreTreeSelection();
}

void MainWindow::Private::applyPermissionCode()
{
    operators::Failure failure;
    const std::optional<QString> code = operators::permissionCodeInForce(programState().currentOperatorName, &failure);
    if (!code) {
        reportDamage(failure.text);
        return;
    }
    const mainwindow::Withheld withheldByCode = mainwindow::withheldBy(*code);
    if (withheldByCode.processingMenuHidden) {
        if (QAction* menu = q->menuAction(mainwindow::processingMenuTitle))
            menu->setVisible(false);
    }
    for (QAction* item : menuItems) {
        if (withheldByCode.commands.contains(commandOfAction.value(item).command))
            withheld.insert(item);
    }
    const QList<QAction*> entries = toolBar->actions();
    for (int index : withheldByCode.toolbarEntries) {
        if (index < entries.size())
            withheld.insert(entries[index]);
    }
    updateCommandStates();
}

void MainWindow::Private::restoreTreeSelection()
{
    ProgramState& state = programState();
    state.highlightedTreeItem = mainwindowlayout::shownTreeItem();
    QTreeWidgetItem* item = treeItemAt(tree, state.highlightedTreeItem);
    // A saved item beyond the tree (its lists got shorter) gives the whole list.
    if (!item) {
        state.highlightedTreeItem = 0;
        item = treeItemAt(tree, 0);
    }
    if (!item)
        return;
    tree->scrollToItem(item);
    tree->setCurrentItem(item);
    setTreeItemBold(tree, state.highlightedTreeItem, true);
    tree->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Every way out runs the exit procedure; a refused question keeps the window.
    if (runExitProcedure())
        event->accept();
    else
        event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->canvas && event->type() == QEvent::Resize) {
        d->relayout();
    } else if (watched == d->list && event->type() == QEvent::KeyPress && ListPaging::isPaged(d->recordTotal)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = selectedMemberRow();
        const int last = memberListRowCount() - 1;
        if (key == Qt::Key_Up && row == 0 && d->paging.firstRecord() > 1) {
            {
                const QSignalBlocker blocker(d->scrollBar);
                d->scrollBar->setValue(d->scrollBar->value() - 1);
            }
            fillMemberList();
            setSelectedMemberRow(0);
        } else if (key == Qt::Key_Down && row == last && row >= 0 && d->paging.firstRecord() < d->recordTotal) {
            {
                const QSignalBlocker blocker(d->scrollBar);
                d->scrollBar->setValue(d->scrollBar->value() + 1);
            }
            fillMemberList();
            setSelectedMemberRow(memberListRowCount() - 1);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::Private::onToolbarTriggered(QAction* action)
{
    // The caption decides which command a button runs, not its place in the toolbar.
    if (const std::optional<Command> command = mainwindow::commandOfToolbarCaption(action->text()))
        runCommand(*command);
}

void MainWindow::Private::runCommand(Command command, const QString& category)
{
    if (command == Command::CategorySettings) {
        if (categoryHandler)
            categoryHandler(category);
        return;
    }
    const auto handler = handlers.constFind(command);
    if (handler != handlers.constEnd() && *handler)
        (*handler)();
}

bool MainWindow::Private::isWired(Command command) const
{
    return command == Command::CategorySettings ? bool(categoryHandler) : handlers.contains(command);
}

void MainWindow::Private::updateCommandStates()
{
    for (auto it = commandOfAction.constBegin(); it != commandOfAction.constEnd(); ++it) {
        const bool wired = isWired(it.value().command);
        const bool permitted = !withheld.contains(it.key());
        it.key()->setEnabled(wired && permitted);
        // Disabled for want of its window alone, the button does not count as disabled by the style.
        it.key()->setProperty(interfacestyle::commandWithoutWindowProperty, !wired && permitted);
    }
}

bool MainWindow::Private::runWindow(const QString& windowName)
{
    const auto loader = windowLoaders.constFind(windowName);
    if (loader == windowLoaders.constEnd() || !*loader)
        return false;
    (*loader)();
    return true;
}

void MainWindow::Private::reportDamage(const QString& error)
{
    if (ended)
        return;
    ended = true;
    ui::messageBox(
        QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
    ui::endProgram(1);
}

void MainWindow::connectCommand(Command command, std::function<void()> handler)
{
    if (command == Command::CategorySettings)
        d->categoryHandler = [handler](const QString&) { handler(); };
    else
        d->handlers.insert(command, std::move(handler));
    d->updateCommandStates();
}

void MainWindow::connectCommand(const QString& caption, std::function<void()> handler)
{
    if (const auto named = mainwindow::commandOfCaption(caption, datastore::categoryNames()))
        connectCommand(named->command, std::move(handler));
}

void MainWindow::connectWindow(const QString& windowName, std::function<void()> load)
{
    d->windowLoaders.insert(windowName, std::move(load));
    if (windowName == QStringLiteral("CategoryListEditorWindow")) {
        d->categoryHandler = [this](const QString& category) { editCategoryList(category); };
    } else if (windowName == QStringLiteral("InitialiseWindow")) {
        d->handlers.insert(Command::Initialise, [this] {
            if (ui::messageBox(
                    QStringLiteral("真的要进行初始化吗？此操作将删除所有职工资料！但是不会删除各种设置信息。"),
                    ui::messageflags::Warning | ui::messageflags::OkCancel, QStringLiteral("提示信息："))
                == ui::answers::Ok)
                d->runWindow(QStringLiteral("InitialiseWindow"));
        });
    } else if (d->windowLoaders.contains(QStringLiteral("DiaryWindow"))
        && d->windowLoaders.contains(QStringLiteral("DiaryPasswordWindow"))) {
        d->handlers.insert(Command::Diary, [this] { openDiary(); });
    }
    d->updateCommandStates();
}

void MainWindow::editCategoryList(const QString& category)
{
    programState().presetCategoryName = category;
    d->runWindow(QStringLiteral("CategoryListEditorWindow"));
}

void MainWindow::openDiary()
{
    records::RecordTable settings;
    if (!settings.open(datastore::dataPath(datastore::basicSettingsTable))) {
        d->reportDamage(QStringLiteral("无法打开基本设置表：%1").arg(settings.errorString()));
        return;
    }
    settings.firstRecord();
    const records::Value diaryPassword = settings.readField(datastore::diaryPasswordField);
    if (!diaryPassword.isText()) {
        d->reportDamage(QStringLiteral("基本设置表的 %1 不是文本。").arg(datastore::diaryPasswordField));
        return;
    }
    settings.close();
    d->runWindow(diaryPassword.text() == QStringLiteral("真") ? QStringLiteral("DiaryPasswordWindow")
                                                              : QStringLiteral("DiaryWindow"));
}

int MainWindow::selectedMemberRow() const
{
    const QModelIndex current = d->list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void MainWindow::setSelectedMemberRow(int row)
{
    if (QTreeWidgetItem* item = d->list->topLevelItem(row))
        d->list->setCurrentItem(item);
}

int MainWindow::memberListRowCount() const
{
    return d->list->topLevelItemCount();
}

QString MainWindow::memberListCellText(int row, int column) const
{
    const QTreeWidgetItem* item = d->list->topLevelItem(row);
    return item ? item->text(column) : QString();
}

int MainWindow::cardNumberColumn() const
{
    return d->list->columnCount() > 0 && d->list->headerItem()->text(0) == QStringLiteral("卡号") ? 0 : 1;
}

QTreeWidget* MainWindow::categoryTree() const
{
    return d->tree;
}

QLabel* MainWindow::filterLabel() const
{
    return d->filterLabel;
}

QLabel* MainWindow::countLabel() const
{
    return d->countLabel;
}

QToolBar* MainWindow::mainToolBar() const
{
    return d->toolBar;
}

QAction* MainWindow::toolbarAction(const QString& caption) const
{
    for (QAction* action : d->toolBar->actions()) {
        if (!action->isSeparator() && action->text() == caption)
            return action;
    }
    return nullptr;
}

QAction* MainWindow::menuAction(const QString& caption) const
{
    for (QMenu* menu : d->menus) {
        if (menu->title() == caption)
            return menu->menuAction();
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->menu() && action->text() == caption)
                return action;
        }
    }
    return nullptr;
}

QTreeWidget* MainWindow::memberList() const
{
    return d->list;
}

QLineEdit* MainWindow::keywordBox() const
{
    return d->keywordBox;
}

QPushButton* MainWindow::keywordButton() const
{
    return d->keywordButton;
}

MainWindowHost::TreeSelection MainWindow::selectedTreeCategory() const
{
    const QTreeWidgetItem* selected = d->tree->currentItem();
    if (!selected || !selected->parent() || selected->childCount() > 0)
        return {};
    if (programState().treeCategoryNames.mid(1, 7).contains(selected->text(0)))
        return {};
    const QTreeWidgetItem* parent = selected->parent();
    if (!parent->parent())
        return {};
    return { parent->text(0), selected->text(0) };
}

QString MainWindow::selectedCardNumber() const
{
    const int row = selectedMemberRow();
    return row < 0 ? QString() : memberListCellText(row, cardNumberColumn());
}

void MainWindow::rebuildCategoryTree()
{
    ::rebuildCategoryTree(d->tree, d->countLabel, d->sexValues);
}

void MainWindow::applyInterfaceStyle()
{
    if (d->interfaceStyle)
        d->interfaceStyle();
}

void MainWindow::connectInterfaceStyle(std::function<void()> apply)
{
    d->interfaceStyle = std::move(apply);
}

void MainWindow::setCommandWiring(std::function<void(MainWindow*)> wire)
{
    commandWiring() = std::move(wire);
}

void editCategoryList(const QString& category)
{
    if (MainWindow* w = MainWindow::instance())
        w->editCategoryList(category);
}
