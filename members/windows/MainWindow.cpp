#include "members/windows/MainWindow.h"

#include "common/DateTime.h"
#include "common/text/TextRoutines.h"
#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "common/ui/SplitterBar.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/logic/SettingsKeys.h"
#include "foundation/logic/TableDamage.h"
#include "members/logic/DisplayFields.h"
#include "members/logic/MainWindowCommands.h"
#include "members/logic/MainWindowLayout.h"
#include "members/logic/ResultSet.h"
#include "members/windows/CategoryTree.h"
#include "members/windows/CombinedQueryPanel.h"
#include "members/windows/CommandActions.h"
#include "members/windows/ExitProcedure.h"
#include "members/windows/Launchers.h"
#include "members/windows/ListPrinting.h"
#include "members/windows/MemberListView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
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

// The status bar's clock: a label of a fixed size (its width from the screen, its height from its font), so
// that the text it shows anew every second repaints the label alone and lays nothing out again.
class ClockLabel : public QLabel
{
public:
    explicit ClockLabel(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        fixHeight();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fixHeight();
    }

private:
    void fixHeight()
    {
        const QMargins m = contentsMargins();
        setFixedHeight(fontMetrics().height() + m.top() + m.bottom() + 2 * margin());
    }
};

using mainwindow::Command;
using namespace settingskeys;

} // namespace

class MainWindow::Private
{
public:
    MainWindow* q;

    QWidget* canvas = nullptr;
    QTreeWidget* tree = nullptr; // 树型框1
    SplitterBar* splitter = nullptr; // 分隔条1
    MemberListView* listView = nullptr; // 超级列表框1 with 纵向滚动条1
    QTreeWidget* list = nullptr;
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

    // The horizontal layout in pixels, from the screen's width and the saved layout.
    int screenWidth = 0;
    mainwindowlayout::Columns columns;

    bool firstActivationDone = false;
    bool ended = false; // a damaged table was reported and the program ends
    bool treeChoiceAsked = false; // the operator chose the tree's item now being filtered
    bool choiceFailureShowing = false;

    CommandActions* commands = nullptr;
    QHash<QString, std::function<void()>> windowLoaders; // by window name
    std::function<void()> interfaceStyle; // puts the stored interface style into effect
    ExitBackup exitBackup; // the backup the exit offers

    explicit Private(MainWindow* window)
        : q(window)
        , commands(new CommandActions(window))
    {
    }

    void buildControls();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void layOutFromScreen();
    void relayout();
    void onSplitterDragged(int before, int after);
    // A window restored from maximised whose frame reaches off the screen is moved inside it, with the
    // frame as the window manager draws it.
    void keepFrameOnScreen();
    void onTreeSelectionChanged();
    void firstActivation();
    void applyPermissionCode();
    void restoreTreeSelection();
    void loadDisplayFieldNames();
    void reportDamage(const QString& error);
    // "<caption>" and the count of 查询库; both stay when 查询库 cannot be read.
    void showResultLabels(const QString& caption);
    void reportMemberTableFailure(const QString& error);
    void reportTableFailure(const QString& table, const QString& error);
    // Tells the operator why the filter he chose shows nothing new, once the click that chose it is done: a
    // box opened inside the tree's own mouse handling would leave the tree in the middle of its click.
    void tellChoiceFailed(const QString& message);
    bool runWindow(const QString& windowName);
};

MainWindow::MainWindow(const CommandWiring& wire, QWidget* parent)
    : QMainWindow(parent)
    , d(new Private(this))
{
    setObjectName(QStringLiteral("MainWindow"));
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
        d->countLabel->setText(memberCountText(*count));
    // The check of the member table reads its record file whole: the window opens meanwhile, and a damage
    // is told once it is found.
    tabledamage::findDamageAside(datastore::memberTable, this, [this](const QString& message) {
        if (!message.isEmpty())
            d->reportMemberTableFailure({});
    });

    QString error;
    const std::optional<QString> unitName = basicsettings::readUnitName(&error);
    if (!unitName) {
        d->reportDamage(error);
    } else {
        ui::setShownWindowTitle(*this, *unitName);
        d->statusParts[0]->setText(*unitName);
    }
    d->statusParts[1]->setText(QStringLiteral("用户：") + state.currentOperatorName);

    d->loadDisplayFieldNames();
    state.listShowsQueryResult = 0;
    buildListColumns();
    fillMemberList();
    d->keywordBox->setFocus();
    if (wire)
        wire(this);
    applyInterfaceStyle();

    connect(d->tree, &QTreeWidget::currentItemChanged, this, [this] { d->onTreeSelectionChanged(); });
}

MainWindow::~MainWindow()
{
    delete d;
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
    // As wide as its widest value, so that the tree scrolls sideways to a value wider than itself.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    tree->installEventFilter(q);

    splitter = new SplitterBar(canvas);
    splitter->setObjectName(QStringLiteral("分隔条1"));
    splitter->dragged = [this](int before, int after) { onSplitterDragged(before, after); };

    listView = new MemberListView(canvas, [this](const QString& error) { reportDamage(error); });
    list = listView->list();
    QObject::connect(list, &QTreeWidget::itemClicked, q, &MainWindow::memberClicked);
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, q, [this] { commands->run(Command::MemberCard); });
    QObject::connect(list, &QWidget::customContextMenuRequested, q, [this] { commands->run(Command::MemberCard); });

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
}

void MainWindow::Private::buildMenus()
{
    QMenuBar* bar = q->menuBar();
    bar->setObjectName(QStringLiteral("超级菜单1"));
    commands->buildMenus(bar);
    // The commands that need no window of another part.
    commands->connect(Command::ExitSystem, [this] { q->close(); });
    commands->connect(Command::ReportEditor, [] { launchers::startReportEditor(); });
    commands->connect(Command::Calculator, [] { launchers::openCalculator(); });
    commands->connect(Command::HelpTopics, [] { launchers::openHelpFile(); });
}

void MainWindow::Private::buildToolBar()
{
    toolBar = new QToolBar(q);
    toolBar->setObjectName(QStringLiteral("工具条1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->toggleViewAction()->setVisible(false);
    q->addToolBar(Qt::TopToolBarArea, toolBar);
    commands->buildToolBar(toolBar);
}

void MainWindow::Private::buildStatusBar()
{
    QStatusBar* bar = q->statusBar();
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setSizeGripEnabled(false);
    for (QLabel*& part : statusParts) {
        part = &part == &statusParts[3] ? new ClockLabel(bar) : new QLabel(bar);
        bar->addWidget(part);
    }
    statusParts[3]->setText(datetime::dateTimeToText(datetime::currentDateTime(), false));
}

void MainWindow::Private::layOutFromScreen()
{
    QScreen* screen = q->screen() ? q->screen() : QGuiApplication::primaryScreen();
    screenWidth = screen ? screen->geometry().width() : 1024;
    // The keyword panel is as wide as the tree; a larger font widens the default tree for its caption, and
    // for the combined-query panel, which opens in the tree's place and grows with the font.
    const QMargins panelMargins = keywordPanel->layout()->contentsMargins();
    const int panelWidth = keywordLabel->sizeHint().width() + panelMargins.left() + panelMargins.right()
        + 2 * keywordPanel->frameWidth();
    // That panel may reach over the splitter bar, not over the list.
    const mainwindowlayout::Columns design;
    const int splitterRoom = design.listLeft - design.treeLeft - design.treeWidth;
    columns = mainwindowlayout::loadColumns(
        screenWidth, std::max(panelWidth, CombinedQueryPanel::leastWidth(q->fontMetrics()) - splitterRoom));
    const std::array<int, 4> partWidths = mainwindowlayout::statusPartWidths(screenWidth);
    for (int i = 0; i < 4; ++i)
        statusParts[i]->setFixedWidth(partWidths[i]);

    // Opens maximised. The size it is restored to leaves room for the window's frame, so that its title
    // bar and status bar stay on the screen; it is nearly the whole screen where no window manager
    // maximises it.
    if (screen)
        q->setGeometry(
            mainwindowlayout::restoredGeometry(screen->availableGeometry(), mainwindowlayout::assumedFrame()));
    q->setWindowState(Qt::WindowMaximized);
    relayout();
}

void MainWindow::Private::relayout()
{
    const int stripHeight = labelStrip->sizeHint().height() + 4;
    const int top = stripHeight + 2;
    const int height = std::max(120, canvas->height() - top - 3);
    const int treeHeight = std::max(40, height - 110);
    const mainwindowlayout::Columns& c = columns;
    tree->setGeometry(c.treeLeft, top, std::max(1, c.treeWidth), treeHeight);
    keywordPanel->setGeometry(c.treeLeft, top + treeHeight + 5, std::max(1, c.treeWidth), height - treeHeight - 5);
    splitter->setGeometry(c.splitterLeft, top, c.splitterWidth, height);
    // Laid out for the screen's width; a window restored narrower ends the list and its labels at its edge.
    const int listAreaWidth = std::max(1, std::min(c.scrollLeft + c.scrollWidth, canvas->width() - 3) - c.listLeft);
    labelStrip->setGeometry(c.listLeft, 2, listAreaWidth, stripHeight);
    listView->place(QRect(c.listLeft, top, listAreaWidth, height), c.scrollWidth);
}

void MainWindow::fillMemberList()
{
    d->listView->fill();
}

void MainWindow::buildListColumns()
{
    d->listView->buildColumns();
}

void MainWindow::removeListColumns()
{
    d->listView->removeColumns();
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
    // A 显示字段 that does not open or whose files are damaged is told once; the list goes on without those
    // columns until 数据恢复 brings the table back.
    reportTableFailure(datastore::displayFieldTable, names ? QString() : error);
    programState().displayFieldNames = names.value_or(QStringList());
}

void MainWindow::Private::onTreeSelectionChanged()
{
    // The operator chose a filter: a damaged member table is told at each choice it cannot answer.
    const QScopedValueRollback asked(treeChoiceAsked, true);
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
        d->showResultLabels(caption);
        state.listShowsQueryResult = 0;
    };
    // A member table found damaged is not read again until its files change.
    QString error = tabledamage::knownDamage(datastore::memberTable);
    bool copied = error.isEmpty();
    if (copied && index == 0) {
        const ui::BusyCursor busy;
        if ((copied = resultset::copyMembersToResult({}, state.displayFieldNames, &error))) {
            showResult(itemText);
            selected->setExpanded(true);
        }
    } else if (copied && leaf && !categoryNode) {
        const ui::BusyCursor busy;
        if ((copied = resultset::copyCategoryToResult(parentText, itemText, state.displayFieldNames, &error)))
            showResult(itemText);
    } else if (copied && !leaf) {
        resultset::emptyResult();
        d->filterLabel->clear();
        d->countLabel->clear();
        state.listShowsQueryResult = 0;
    }
    // A copy that failed is no result: the list and its labels keep what they showed, and the operator who
    // chose the filter is told why.
    if (!copied) {
        if (d->treeChoiceAsked)
            d->tellChoiceFailed(tabledamage::failureMessage(datastore::memberTable, error));
        else
            d->reportMemberTableFailure(error);
        return;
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
    // A failed copy must not look like a result: the list keeps what it showed; a damaged member table is
    // named with the way back (数据恢复).
    if (!resultset::copyQueryResult(filter, state.displayFieldNames, error)) {
        if (error)
            *error = tabledamage::failureMessage(datastore::memberTable, *error);
        return false;
    }
    d->showResultLabels(caption);
    fillMemberList();
    state.listShowsQueryResult = 1;
    return true;
}

void MainWindow::Private::showResultLabels(const QString& caption)
{
    if (const std::optional<int> count = resultset::resultCount()) {
        filterLabel->setText(QLatin1Char('<') + caption + QLatin1Char('>'));
        countLabel->setText(memberCountText(*count));
    }
}

void MainWindow::Private::keepFrameOnScreen()
{
    QScreen* screen = q->screen();
    if (!screen || q->isMaximized() || q->isMinimized())
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = q->frameGeometry();
    if (available.contains(frame))
        return;
    const QRect client = q->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
    q->setGeometry(mainwindowlayout::restoredGeometry(available, margins));
}

void MainWindow::Private::onSplitterDragged(int before, int after)
{
    mainwindowlayout::dragSplitter(columns, before, after, screenWidth);
    relayout();
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowStateChange
        && static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMaximized) && !isMaximized())
        QTimer::singleShot(0, this, [this] { d->keepFrameOnScreen(); });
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
        // The reminder shows beside the work; the operator goes on in this window.
        if (due && *due >= 1 && runWindow(QStringLiteral("BirthdayReminderWindow")))
            q->activateWindow();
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
    commands->withhold(mainwindow::withheldBy(*code));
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
    if (runExitProcedure(this, d->exitBackup))
        event->accept();
    else
        event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->canvas && event->type() == QEvent::Resize)
        d->relayout();
    if (watched == d->tree && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        emit treeAreaChanged();
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::Private::runWindow(const QString& windowName)
{
    const auto loader = windowLoaders.constFind(windowName);
    if (loader == windowLoaders.constEnd() || !*loader)
        return false;
    (*loader)();
    return true;
}

// A member table that cannot be read is reported once, and the program goes on so that 数据恢复 can
// bring it back; an empty `error` reports the damage the check of the table finds.
void MainWindow::Private::reportMemberTableFailure(const QString& error)
{
    reportTableFailure(datastore::memberTable, error);
}

void MainWindow::Private::tellChoiceFailed(const QString& message)
{
    if (choiceFailureShowing)
        return;
    choiceFailureShowing = true;
    QTimer::singleShot(0, q, [this, message] {
        ui::messageBox(message, ui::messageflags::Error, QStringLiteral("错误"));
        choiceFailureShowing = false;
    });
}

void MainWindow::Private::reportTableFailure(const QString& table, const QString& error)
{
    const QString message = tabledamage::failureMessage(table, error);
    if (!message.isEmpty() && tabledamage::isNewReport(table, message))
        ui::messageBox(message, ui::messageflags::Error, QStringLiteral("错误"));
}

void MainWindow::Private::reportDamage(const QString& error)
{
    if (ended)
        return;
    ended = true;
    listView->stop();
    ui::messageBox(
        QStringLiteral("数据文件已损坏，程序将结束。\n%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
    ui::endProgram(1);
}

void MainWindow::connectCommand(Command command, std::function<void()> handler)
{
    d->commands->connect(command, std::move(handler));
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
        d->commands->connectCategorySettings([this](const QString& category) { editCategoryList(category); });
    } else if (windowName == QStringLiteral("InitialiseWindow")) {
        d->commands->connect(Command::Initialise, [this] {
            if (ui::messageBox(
                    QStringLiteral("真的要进行初始化吗？此操作将删除所有职工资料！但是不会删除各种设置信息。"),
                    ui::messageflags::Warning | ui::messageflags::OkCancel, QStringLiteral("提示信息："))
                == ui::answers::Ok)
                d->runWindow(QStringLiteral("InitialiseWindow"));
        });
    } else if (d->windowLoaders.contains(QStringLiteral("DiaryWindow"))
        && d->windowLoaders.contains(QStringLiteral("DiaryPasswordWindow"))) {
        d->commands->connect(Command::Diary, [this] { openDiary(); });
    }
}

void MainWindow::editCategoryList(const QString& category)
{
    programState().presetCategoryName = category;
    d->runWindow(QStringLiteral("CategoryListEditorWindow"));
}

void MainWindow::openDiary()
{
    basicsettings::Failure failure;
    const std::optional<bool> asksForPassword = basicsettings::diaryAsksForPassword(&failure);
    if (!asksForPassword) {
        d->reportDamage(failure.text);
        return;
    }
    d->runWindow(*asksForPassword ? QStringLiteral("DiaryPasswordWindow") : QStringLiteral("DiaryWindow"));
}

int MainWindow::selectedMemberRow() const
{
    return d->listView->currentRow();
}

void MainWindow::setSelectedMemberRow(int row)
{
    d->listView->setCurrentRow(row);
}

int MainWindow::memberListRowCount() const
{
    return d->listView->rowCount();
}

QString MainWindow::memberListCellText(int row, int column) const
{
    return d->listView->cellText(row, column);
}

int MainWindow::cardNumberColumn() const
{
    return d->listView->cardNumberColumn();
}

QRect MainWindow::treeArea() const
{
    return { d->tree->mapTo(this, QPoint(0, 0)),
        QSize(d->tree->width(), d->tree->height() + d->keywordPanel->height()) };
}

void MainWindow::expandTreeRoot()
{
    if (QTreeWidgetItem* root = d->tree->topLevelItem(0))
        root->setExpanded(true);
}

listprinting::PrintSource MainWindow::printSource() const
{
    return listprinting::currentPrintSource(d->tree);
}

void MainWindow::connectKeywordQuery(std::function<void(const QString& keyword)> query)
{
    const auto run = [this, query = std::move(query)] {
        query(d->keywordBox->text());
        d->keywordBox->clear();
    };
    connect(d->keywordBox, &QLineEdit::returnPressed, d->keywordBox, run);
    connect(d->keywordButton, &QPushButton::clicked, d->keywordBox, run);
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
    return d->commands->toolbarAction(caption);
}

QAction* MainWindow::menuAction(const QString& caption) const
{
    return d->commands->menuAction(caption);
}

std::optional<QRect> MainWindow::memberListFreeArea() const
{
    const QPoint topLeft = d->list->mapToGlobal(QPoint(0, 0));
    const QPoint pager = d->listView->scrollBar()->mapToGlobal(QPoint(0, 0));
    const int listBottom = d->list->mapToGlobal(QPoint(0, d->list->height())).y();
    return QRect(topLeft, QPoint(pager.x() - 1, listBottom - d->list->horizontalScrollBar()->sizeHint().height() - 1));
}

interfacestyle::StyleTargets MainWindow::styleTargets() const
{
    interfacestyle::StyleTargets targets;
    // Not menuBar(): that would give a window without menus an empty menu bar.
    targets.menuBar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    targets.categoryTree = d->tree;
    targets.memberList = d->list;
    targets.keywordPanel = d->keywordPanel;
    targets.keywordLabel = d->keywordLabel;
    targets.toolBar = d->toolBar;
    return targets;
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
    // A value names its category by its parent; a category name (性别 or a category node, with or without
    // values) is named by the root, 全部会员, which is no member field, so it selects no member.
    const QTreeWidgetItem* selected = d->tree->currentItem();
    if (!selected || !selected->parent())
        return {};
    return { selected->parent()->text(0), selected->text(0) };
}

QString MainWindow::selectedCardNumber() const
{
    const int row = selectedMemberRow();
    return row < 0 ? QString() : memberListCellText(row, cardNumberColumn());
}

void MainWindow::rebuildCategoryTree()
{
    ::rebuildCategoryTree(d->tree, d->countLabel, d->sexValues);
    if (d->ended)
        return;
    // After a restore 显示字段 and 数据库 may be others than the list was built from (a damaged table brought
    // back): the columns take the widths of the member table now there, and columns of another 显示字段 are
    // made again at once, with their rows. Columns that stay keep their rows until the next selection.
    d->loadDisplayFieldNames();
    if (d->listView->columnTitles() == programState().displayFieldNames) {
        d->listView->applyColumnWidths();
    } else {
        removeListColumns();
        buildListColumns();
        fillMemberList();
    }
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

void MainWindow::connectExitBackup(ExitBackup backup)
{
    d->exitBackup = std::move(backup);
}
