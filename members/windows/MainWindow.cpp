#include "members/windows/MainWindow.h"

#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/settings/InstallationSettings.h"
#include "common/text/TextRoutines.h"
#include "common/ui/Application.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/BirthdayReminderWindow.h"
#include "foundation/windows/InterfaceStyle.h"
#include "members/logic/ListPaging.h"
#include "members/logic/MemberFilters.h"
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
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

MainWindow* theMainWindow = nullptr;

std::function<void(MainWindow*)>& commandWiring()
{
    static std::function<void(MainWindow*)> wire;
    return wire;
}

const QString layoutSection = QStringLiteral("主窗口布局");
const QString miscSection = QStringLiteral("杂项");
const QString noPermission = QStringLiteral("否");
const QString halfPermission = QStringLiteral("半");

// The tree's seven category nodes, in tree order (also treeCategoryNames items 1 to 7).
const QStringList treeCategories = {
    QStringLiteral("民族"),
    QStringLiteral("国籍"),
    QStringLiteral("健康状况"),
    QStringLiteral("学历"),
    QStringLiteral("婚姻情况"),
    QStringLiteral("住房情况"),
    QStringLiteral("子女情况"),
};

// The toolbar: captions in order, an empty caption for a separator; the index of an entry is the
// number by which the permissions and the interface style address it.
struct ToolbarEntry
{
    QString caption;
    QString hint;
    QString command; // the menu command it runs
    QStyle::StandardPixmap icon;
    QString themeIcon;
    // Drawn here where the style has no fitting picture; used when the desktop theme lacks the icon.
    QIcon (*drawnIcon)() = nullptr;
};

// A pocket calculator: the fallback picture of 计算器.
QIcon calculatorIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x3a, 0x3f, 0x47));
    painter.setBrush(QColor(0x5b, 0x63, 0x70));
    painter.drawRoundedRect(QRectF(4.5, 1.5, 15, 21), 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc8, 0xe6, 0xc9));
    painter.drawRect(QRectF(6.5, 3.5, 11, 5));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            painter.setBrush(column == 2 && row == 2 ? QColor(0xf0, 0x9a, 0x36) : QColor(0xee, 0xee, 0xee));
            painter.drawRect(QRectF(6.5 + column * 4, 10.5 + row * 4, 3, 3));
        }
    }
    return QIcon(pixmap);
}

// A sheet with a ruled table: the fallback picture of 报表, the report editor.
QIcon reportIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x6b, 0x72, 0x7c));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(3.5, 1.5, 17, 21));
    painter.fillRect(QRectF(4, 2, 16, 4), QColor(0x3c, 0x7d, 0xc8));
    painter.setPen(QColor(0x9a, 0xa4, 0xb0));
    for (int y = 10; y <= 19; y += 3)
        painter.drawLine(QPointF(5.5, y + 0.5), QPointF(18.5, y + 0.5));
    painter.drawLine(QPointF(10.5, 8), QPointF(10.5, 20));
    return QIcon(pixmap);
}
const QList<ToolbarEntry>& toolbarEntries()
{
    static const QList<ToolbarEntry> entries = {
        {},
        { QStringLiteral("添加"), {}, QStringLiteral("添加记录"), QStyle::SP_FileDialogNewFolder,
            QStringLiteral("document-new") },
        { QStringLiteral("修改"), {}, QStringLiteral("修改记录"), QStyle::SP_FileDialogDetailedView,
            QStringLiteral("document-edit") },
        { QStringLiteral("删除"), {}, QStringLiteral("删除记录"), QStyle::SP_TrashIcon, QStringLiteral("edit-delete") },
        {},
        { QStringLiteral("查询"), {}, QStringLiteral("组合查询"), QStyle::SP_FileDialogContentsView,
            QStringLiteral("edit-find") },
        { QStringLiteral("排序"), {}, QStringLiteral("记录排序"), QStyle::SP_ArrowDown,
            QStringLiteral("view-sort-ascending") },
        { QStringLiteral("统计"), {}, QStringLiteral("数据统计"), QStyle::SP_ComputerIcon,
            QStringLiteral("x-office-spreadsheet") },
        { QStringLiteral("导出"), {}, QStringLiteral("数据导出"), QStyle::SP_DialogSaveButton,
            QStringLiteral("document-save-as") },
        { QStringLiteral("备份"), {}, QStringLiteral("数据备份"), QStyle::SP_DriveFDIcon,
            QStringLiteral("drive-removable-media") },
        {},
        { QStringLiteral("档案卡"), QStringLiteral("在表格上单击鼠标右键也可以打开档案卡"), QStringLiteral("档案卡"),
            QStyle::SP_FileDialogInfoView, QStringLiteral("contact-new") },
        {},
        { QStringLiteral("显示项"), QStringLiteral("设置在主窗口中显示的档案项目"), QStringLiteral("显示项目设置"),
            QStyle::SP_FileDialogListView, QStringLiteral("view-list-details") },
        { QStringLiteral("打印"), {}, QStringLiteral("打印"), QStyle::SP_DialogApplyButton,
            QStringLiteral("document-print") },
        {},
        { QStringLiteral("报表"), QStringLiteral("打开版式台"), QStringLiteral("版式台"), QStyle::SP_DesktopIcon,
            QStringLiteral("x-office-document"), reportIcon },
        { QStringLiteral("计算器"), QStringLiteral("打开系统计算器"), QStringLiteral("计算器"),
            QStyle::SP_TitleBarMenuButton, QStringLiteral("accessories-calculator"), calculatorIcon },
        { QStringLiteral("通讯录"), {}, QStringLiteral("通讯录"), QStyle::SP_DirHomeIcon,
            QStringLiteral("x-office-address-book") },
        { QStringLiteral("日记本"), {}, QStringLiteral("日记本"), QStyle::SP_FileIcon,
            QStringLiteral("accessories-text-editor") },
        { QStringLiteral("万年历"), QStringLiteral("打开万年历窗口"), QStringLiteral("万年历"),
            QStyle::SP_FileDialogStart, QStringLiteral("x-office-calendar") },
        { QStringLiteral("区号"), QStringLiteral("区号、邮政编码查询"), QStringLiteral("区号\\邮编"),
            QStyle::SP_DriveNetIcon, QStringLiteral("network-workgroup") },
        { QStringLiteral("照相机"), {}, QStringLiteral("照相机"), QStyle::SP_DesktopIcon,
            QStringLiteral("camera-photo") },
        {},
        { QStringLiteral("退出"), {}, QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton,
            QStringLiteral("application-exit") },
        {},
    };
    return entries;
}

// The order in which the toolbar's click handler compares a button's caption.
const QStringList toolbarDispatchOrder = {
    QStringLiteral("添加"),
    QStringLiteral("查询"),
    QStringLiteral("修改"),
    QStringLiteral("删除"),
    QStringLiteral("排序"),
    QStringLiteral("统计"),
    QStringLiteral("档案卡"),
    QStringLiteral("显示项"),
    QStringLiteral("打印"),
    QStringLiteral("报表"),
    QStringLiteral("计算器"),
    QStringLiteral("导出"),
    QStringLiteral("备份"),
    QStringLiteral("通讯录"),
    QStringLiteral("日记本"),
    QStringLiteral("万年历"),
    QStringLiteral("区号"),
    QStringLiteral("照相机"),
    QStringLiteral("退出"),
};

// The menu command of a toolbar caption; other captions are commands themselves.
QString commandOfCaption(const QString& caption)
{
    for (const ToolbarEntry& entry : toolbarEntries()) {
        if (!entry.caption.isEmpty() && entry.caption == caption)
            return entry.command;
    }
    return caption;
}

// What the permission codes withhold on the main window.
const QStringList itemsWithheldFromHalf = {
    QStringLiteral("民族设置"),
    QStringLiteral("国籍设置"),
    QStringLiteral("健康状况设置"),
    QStringLiteral("所学专业设置"),
    QStringLiteral("职务设置"),
    QStringLiteral("学历设置"),
    QStringLiteral("职称设置"),
    QStringLiteral("婚姻情况设置"),
    QStringLiteral("住房情况设置"),
    QStringLiteral("子女情况设置"),
    QStringLiteral("月收入设置"),
    QStringLiteral("年薪设置"),
    QStringLiteral("添加和删除操作员"),
    QStringLiteral("操作员权限设置"),
    QStringLiteral("数据合并"),
    QStringLiteral("数据恢复"),
    QStringLiteral("初始化"),
    QStringLiteral("其它设置"),
    QStringLiteral("添加记录"),
    QStringLiteral("修改记录"),
    QStringLiteral("删除记录"),
    QStringLiteral("批量删除记录"),
};
const QStringList itemsWithheldFromNoOnly = {
    QStringLiteral("数据导出"),
    QStringLiteral("数据备份"),
    QStringLiteral("打印列表"),
};
const QList<int> buttonsWithheldFromHalf = { 1, 2, 3 };
const QList<int> buttonsWithheldFromNoOnly = { 8, 9, 13 };
const QString menuHiddenFromNo = QStringLiteral("&F.数据处理");

// A tag of one colour: the pictures of the tree's nodes.
QIcon tagIcon(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    tag.moveTo(2, 3);
    tag.lineTo(10, 3);
    tag.lineTo(14, 8);
    tag.lineTo(10, 13);
    tag.lineTo(2, 13);
    tag.closeSubpath();
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawPath(tag);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(5, 8), 1.5, 1.5);
    return QIcon(pixmap);
}

// A person in one colour: the row images of the member list (men, everyone else).
QIcon personIcon(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(5, 1, 6, 6));
    painter.drawRoundedRect(QRectF(3, 8, 10, 7), 3, 3);
    return QIcon(pixmap);
}

// The vertical bar between tree and list. A drag tells where the bar was and where it was let go.
class SplitterBar : public QWidget
{
public:
    explicit SplitterBar(QWidget* parent)
        : QWidget(parent)
    {
        setCursor(Qt::SplitHCursor);
    }
    std::function<void(int before, int after)> dragged;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_dragging = true;
        m_pressX = int(event->globalPosition().x());
        m_startLeft = x();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging)
            move(m_startLeft + int(event->globalPosition().x()) - m_pressX, y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return;
        m_dragging = false;
        const int after = m_startLeft + int(event->globalPosition().x()) - m_pressX;
        move(m_startLeft, y());
        if (dragged && after != m_startLeft)
            dragged(m_startLeft, after);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
    }

private:
    bool m_dragging = false;
    int m_pressX = 0;
    int m_startLeft = 0;
};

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
    int treeLeft = 3;
    int treeWidth = 142;
    int splitterLeft = 146;
    int splitterWidth = 6;
    int listLeft = 153;
    int listWidth = 607;
    int scrollLeft = 760;
    int scrollWidth = 16;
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

    QHash<QString, std::function<void()>> handlers; // by command
    QHash<QString, std::function<void()>> windowLoaders; // by window name
    QHash<QAction*, QString> commandOfAction;
    QSet<QAction*> withheld; // disabled by the operator's permission code
    QList<QMenu*> menus;

    explicit Private(MainWindow* window)
        : q(window)
    {
    }

    void buildControls();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildTree();
    void layOutFromScreen();
    void relayout();
    void updatePageMetrics();
    void showPage(const resultset::ListPage& page);
    void rereadPage();
    void onSplitterDragged(int before, int after);
    void onTreeSelectionChanged();
    void onToolbarTriggered(QAction* action);
    void runCommand(const QString& command);
    void updateCommandStates();
    void addMenuItem(QMenu* menu, const QString& caption);
    void firstActivation();
    void applyPermissionCode();
    void restoreTreeSelection();
    void loadDisplayFieldNames();
    void reportDamage(const QString& error);
    bool runWindow(const QString& windowName);

    int treeIndexOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* treeItemAt(int index) const;
    void setTreeItemBold(int index, bool bold);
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
    for (int i = 0; i < treeCategories.size(); ++i)
        state.treeCategoryNames[i + 1] = treeCategories[i];
    d->buildTree();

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
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, q, [this] { runCommand(QStringLiteral("档案卡")); });
    QObject::connect(list, &QWidget::customContextMenuRequested, q, [this] { runCommand(QStringLiteral("档案卡")); });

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

    maleImage = personIcon(QColor(0x2f, 0x6f, 0xc8));
    otherImage = personIcon(QColor(0xd8, 0x5a, 0x8c));
}

void MainWindow::Private::addMenuItem(QMenu* menu, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    commandOfAction.insert(action, caption);
    QObject::connect(action, &QAction::triggered, q, [this, caption] { runCommand(caption); });
}

void MainWindow::Private::buildMenus()
{
    QMenuBar* bar = q->menuBar();
    bar->setObjectName(QStringLiteral("超级菜单1"));
    const auto addMenu = [&](const QString& title, const QStringList& items) {
        QMenu* menu = bar->addMenu(title);
        menus << menu;
        for (const QString& item : items) {
            if (item.isEmpty())
                menu->addSeparator();
            else
                addMenuItem(menu, item);
        }
        return menu;
    };
    addMenu(QStringLiteral("&A.档案操作"),
        { QStringLiteral("添加记录"), QStringLiteral("修改记录"), QStringLiteral("删除记录"),
            QStringLiteral("批量删除记录"), {}, QStringLiteral("记录排序"), QStringLiteral("档案卡"), {},
            QStringLiteral("打印列表"), {}, QStringLiteral("退出系统") });
    addMenu(QStringLiteral("&B.查询"),
        { QStringLiteral("按姓名模糊查询"), QStringLiteral("按关键字超级查询"), QStringLiteral("组合查询") });

    QStringList settingsItems;
    for (const QString& category : datastore::categoryNames())
        settingsItems << category + QStringLiteral("设置");
    settingsItems << QString() << QStringLiteral("密码设置");
    QMenu* settings = addMenu(QStringLiteral("&E.设置"), settingsItems);
    QMenu* operators = settings->addMenu(QStringLiteral("操作员管理"));
    menus << operators;
    addMenuItem(operators, QStringLiteral("添加和删除操作员"));
    addMenuItem(operators, QStringLiteral("操作员权限设置"));
    settings->addSeparator();
    addMenuItem(settings, QStringLiteral("界面风格设置"));
    addMenuItem(settings, QStringLiteral("显示项目设置"));
    settings->addSeparator();
    addMenuItem(settings, QStringLiteral("其它设置"));

    addMenu(QStringLiteral("&F.数据处理"),
        { QStringLiteral("版式台"), QStringLiteral("自定义报表"), {}, QStringLiteral("数据统计"), {},
            QStringLiteral("数据导出"), QStringLiteral("数据合并"), {}, QStringLiteral("导入Excel数据"), {},
            QStringLiteral("数据备份"), QStringLiteral("数据恢复"), {}, QStringLiteral("初始化") });
    addMenu(QStringLiteral("&G.常用工具"),
        { QStringLiteral("计算器"), QStringLiteral("通讯录"), QStringLiteral("日记本"), QStringLiteral("万年历"),
            QStringLiteral("区号\\邮编"), {}, QStringLiteral("照相机") });
    addMenu(QStringLiteral("&H.帮助"), { QStringLiteral("帮助主题"), {}, QStringLiteral("关于") });

    // The commands that need no window of another part.
    handlers.insert(QStringLiteral("退出系统"), [this] { q->close(); });
    handlers.insert(QStringLiteral("版式台"), [] { launchers::startReportEditor(); });
    handlers.insert(QStringLiteral("计算器"), [] { launchers::openCalculator(); });
    handlers.insert(QStringLiteral("帮助主题"), [] { launchers::openHelpFile(); });
    windowLoaders.insert(
        QStringLiteral("BirthdayReminderWindow"), [] { ui::loadIndependent(new BirthdayReminderWindow); });
}

void MainWindow::Private::buildToolBar()
{
    toolBar = new QToolBar(q);
    toolBar->setObjectName(QStringLiteral("工具条1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->toggleViewAction()->setVisible(false);
    q->addToolBar(Qt::TopToolBarArea, toolBar);
    for (const ToolbarEntry& entry : toolbarEntries()) {
        if (entry.caption.isEmpty()) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action
            = toolBar->addAction(QIcon::fromTheme(entry.themeIcon,
                                     entry.drawnIcon ? entry.drawnIcon() : q->style()->standardIcon(entry.icon)),
                entry.caption);
        if (!entry.hint.isEmpty())
            action->setToolTip(entry.hint);
        commandOfAction.insert(action, entry.command);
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
    const QString widthText = text::toText(screenWidth);

    listWidth = screenWidth - listLeft - 25;
    if (datastore::readSetting(layoutSection, QStringLiteral("屏幕宽度"), widthText) == widthText) {
        const auto saved = [](const QString& key, int current) {
            return int(std::trunc(text::toNumber(datastore::readSetting(layoutSection, key, text::toText(current)))));
        };
        splitterLeft = saved(QStringLiteral("分割条左边"), splitterLeft);
        listLeft = saved(QStringLiteral("超级列表框左边"), listLeft);
        treeWidth = saved(QStringLiteral("树型框宽度"), treeWidth);
        listWidth = saved(QStringLiteral("超级列表框宽度"), listWidth);
    }
    scrollLeft = listLeft + listWidth;

    // Status parts: 0.4, 0.1625, 0.21875 and 0.21875 of the screen's width.
    const double factors[4] = { 0.4, 0.1625, 0.21875, 0.21875 };
    for (int i = 0; i < 4; ++i)
        statusParts[i]->setFixedWidth(std::max(0, int(screenWidth * factors[i]) - 8));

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
    tree->setGeometry(treeLeft, top, std::max(1, treeWidth), treeHeight);
    keywordPanel->setGeometry(treeLeft, top + treeHeight + 5, std::max(1, treeWidth), height - treeHeight - 5);
    splitter->setGeometry(splitterLeft, top, splitterWidth, height);
    list->setGeometry(listLeft, top, std::max(1, listWidth), height);
    labelStrip->setGeometry(listLeft, 2, std::max(1, scrollLeft + scrollWidth - listLeft), stripHeight);
    if (height != listHeight) {
        listHeight = height;
        updatePageMetrics();
        rereadPage();
    }
    const int hScrollHeight = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    scrollBar->setGeometry(scrollLeft, top, scrollWidth, columnsWiderThanList ? height - hScrollHeight : height);
}

void MainWindow::Private::updatePageMetrics()
{
    int sum = 0;
    for (int c = 0; c < list->columnCount(); ++c)
        sum += list->columnWidth(c);
    // The width the list has while it pages (the scroll bar then stands beside it).
    const int frame = list->frameWidth() * 2;
    columnsWiderThanList = scrollLeft - listLeft - frame < sum;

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
    d->listWidth = showScrollBar ? d->scrollLeft - d->listLeft : d->scrollLeft + d->scrollWidth - d->listLeft;
    d->relayout();
}

void MainWindow::buildListColumns()
{
    records::RecordTable fields;
    QStringList titles;
    if (fields.open(datastore::dataPath(datastore::displayFieldTable))) {
        for (bool more = fields.firstRecord(); more; more = fields.skipRecords(1)) {
            const records::Value title = fields.readField(1);
            if (!title.isText()) {
                d->reportDamage(QStringLiteral("表 %1 第 %2 条记录的字段不是文本。")
                                    .arg(datastore::displayFieldTable)
                                    .arg(fields.recordNumber()));
                return;
            }
            titles << title.text();
        }
        fields.close();
    }
    const int first = d->list->columnCount();
    d->list->setColumnCount(first + titles.size());
    QStringList allTitles;
    for (int c = 0; c < first; ++c)
        allTitles << d->list->headerItem()->text(c);
    allTitles << titles;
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
    QStringList names;
    records::RecordTable fields;
    if (fields.open(datastore::dataPath(datastore::displayFieldTable))) {
        for (bool more = fields.firstRecord(); more; more = fields.skipRecords(1)) {
            const records::Value name = fields.readField(1);
            if (!name.isText()) {
                reportDamage(QStringLiteral("表 %1 第 %2 条记录的字段不是文本。")
                                 .arg(datastore::displayFieldTable)
                                 .arg(fields.recordNumber()));
                return;
            }
            names << name.text();
        }
    }
    programState().displayFieldNames = names;
}

void MainWindow::Private::buildTree()
{
    const QSignalBlocker blocker(tree);
    tree->clear();
    const QIcon rootIcon = q->style()->standardIcon(QStyle::SP_DirHomeIcon);
    const QIcon sexIcon = tagIcon(QColor(0x4a, 0x90, 0xd9));
    const QColor nodeColours[7] = { QColor(0xe0, 0x8a, 0x2e), QColor(0x3c, 0xa5, 0x5c), QColor(0xd9, 0x4a, 0x4a),
        QColor(0x8a, 0x5c, 0xc8), QColor(0xd8, 0x5a, 0x8c), QColor(0x8c, 0x6d, 0x46), QColor(0x2e, 0xa8, 0xa8) };

    auto* root = new QTreeWidgetItem(tree, { QStringLiteral("全部会员") });
    root->setIcon(0, rootIcon);
    auto* sex = new QTreeWidgetItem(root, { QStringLiteral("性别") });
    sex->setIcon(0, sexIcon);
    for (const QString& value : { QStringLiteral("男"), QStringLiteral("女") })
        (new QTreeWidgetItem(sex, { value }))->setIcon(0, sexIcon);
    for (int i = 0; i < sexValues->count(); ++i)
        (new QTreeWidgetItem(sex, { sexValues->item(i)->text() }))->setIcon(0, sexIcon);
    for (int i = 0; i < treeCategories.size(); ++i) {
        const QIcon icon = tagIcon(nodeColours[i]);
        auto* node = new QTreeWidgetItem(root, { treeCategories[i] });
        node->setIcon(0, icon);
        for (const QString& value : datastore::readCategoryList(treeCategories[i]))
            (new QTreeWidgetItem(node, { value }))->setIcon(0, icon);
    }
    root->setExpanded(true);
    sex->setExpanded(true);
    tree->setCurrentItem(root);
}

int MainWindow::Private::treeIndexOf(const QTreeWidgetItem* item) const
{
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
        if (*it == item)
            return index;
    }
    return -1;
}

QTreeWidgetItem* MainWindow::Private::treeItemAt(int index) const
{
    if (index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

void MainWindow::Private::setTreeItemBold(int index, bool bold)
{
    if (QTreeWidgetItem* item = treeItemAt(index)) {
        QFont font = item->font(0);
        font.setBold(bold);
        item->setFont(0, font);
    }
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
    const int index = d->treeIndexOf(selected);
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
    datastore::writeSetting(layoutSection, QStringLiteral("保证显示"), text::toText(index));
    d->setTreeItemBold(state.highlightedTreeItem, false);
    state.highlightedTreeItem = index;
    d->setTreeItemBold(index, true);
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
    // The tree and the list both keep some width, however far the bar is dragged.
    const int minimum = 16;
    const int delta = std::clamp(after - before, minimum - treeWidth, listWidth - minimum);
    splitterLeft += delta;
    treeWidth += delta;
    listWidth -= delta;
    listLeft += delta;
    datastore::writeSetting(layoutSection, QStringLiteral("分割条左边"), text::toText(splitterLeft));
    datastore::writeSetting(layoutSection, QStringLiteral("超级列表框左边"), text::toText(listLeft));
    datastore::writeSetting(layoutSection, QStringLiteral("树型框宽度"), text::toText(treeWidth));
    datastore::writeSetting(
        layoutSection, QStringLiteral("超级列表框宽度"), text::toText(screenWidth - treeWidth - 30));
    datastore::writeSetting(layoutSection, QStringLiteral("屏幕宽度"), text::toText(screenWidth));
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
        = int(std::trunc(text::toNumber(datastore::readSetting(miscSection, QStringLiteral("生日提醒提前天数"), "5"))));
    if (datastore::readSetting(miscSection, QStringLiteral("生日提醒"), noPermission) == QStringLiteral("是")) {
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
    records::RecordTable dlmm;
    if (!dlmm.open(datastore::dataPath(datastore::operatorTable))) {
        reportDamage(QStringLiteral("无法打开操作员表 dlmm：%1").arg(dlmm.errorString()));
        return;
    }
    bool typeMismatch = false;
    const bool found = dlmm.firstRecord()
        && dlmm.findRecord(memberfilters::isLoggedInOperator(programState().currentOperatorName, &typeMismatch));
    if (typeMismatch) {
        reportDamage(QStringLiteral("操作员表 dlmm 的 yhm 不是文本。"));
        return;
    }
    // An operator no longer in dlmm may only browse.
    QString code = noPermission;
    if (found) {
        QString error;
        const std::optional<QString> stored = datastore::readEnciphered(
            dlmm, datastore::operatorRightsField, InstallationSettings::get().passwordKey, &error);
        if (!stored) {
            reportDamage(error);
            return;
        }
        code = *stored;
    }
    dlmm.close();
    if (code != noPermission && code != halfPermission)
        return;

    QStringList items = itemsWithheldFromHalf;
    QList<int> buttons = buttonsWithheldFromHalf;
    if (code == noPermission) {
        items << itemsWithheldFromNoOnly;
        buttons << buttonsWithheldFromNoOnly;
        if (QAction* menu = q->menuAction(menuHiddenFromNo))
            menu->setVisible(false);
    }
    for (const QString& caption : items) {
        if (QAction* action = q->menuAction(caption))
            withheld.insert(action);
    }
    const QList<QAction*> entries = toolBar->actions();
    for (int index : buttons) {
        if (index < entries.size())
            withheld.insert(entries[index]);
    }
    updateCommandStates();
}

void MainWindow::Private::restoreTreeSelection()
{
    ProgramState& state = programState();
    state.highlightedTreeItem
        = int(std::trunc(text::toNumber(datastore::readSetting(layoutSection, QStringLiteral("保证显示"), "0"))));
    QTreeWidgetItem* item = treeItemAt(state.highlightedTreeItem);
    // A saved item beyond the tree (its lists got shorter) gives the whole list.
    if (!item) {
        state.highlightedTreeItem = 0;
        item = treeItemAt(0);
    }
    if (!item)
        return;
    tree->scrollToItem(item);
    tree->setCurrentItem(item);
    setTreeItemBold(state.highlightedTreeItem, true);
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
    const QString caption = action->text();
    for (const QString& known : toolbarDispatchOrder) {
        if (caption == known)
            runCommand(commandOfCaption(caption));
    }
}

void MainWindow::Private::runCommand(const QString& command)
{
    const auto handler = handlers.constFind(command);
    if (handler != handlers.constEnd() && *handler)
        (*handler)();
}

void MainWindow::Private::updateCommandStates()
{
    for (auto it = commandOfAction.constBegin(); it != commandOfAction.constEnd(); ++it) {
        const bool wired = handlers.contains(it.value());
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

void MainWindow::connectCommand(const QString& caption, std::function<void()> handler)
{
    d->handlers.insert(commandOfCaption(caption), std::move(handler));
    d->updateCommandStates();
}

void MainWindow::connectWindow(const QString& windowName, std::function<void()> load)
{
    d->windowLoaders.insert(windowName, std::move(load));
    if (windowName == QStringLiteral("CategoryListEditorWindow")) {
        for (const QString& category : datastore::categoryNames())
            d->handlers.insert(category + QStringLiteral("设置"), [this, category] { editCategoryList(category); });
    } else if (windowName == QStringLiteral("InitialiseWindow")) {
        d->handlers.insert(QStringLiteral("初始化"), [this] {
            if (ui::messageBox(
                    QStringLiteral("真的要进行初始化吗？此操作将删除所有职工资料！但是不会删除各种设置信息。"),
                    ui::messageflags::Warning | ui::messageflags::OkCancel, QStringLiteral("提示信息："))
                == ui::answers::Ok)
                d->runWindow(QStringLiteral("InitialiseWindow"));
        });
    } else if (d->windowLoaders.contains(QStringLiteral("DiaryWindow"))
        && d->windowLoaders.contains(QStringLiteral("DiaryPasswordWindow"))) {
        d->handlers.insert(QStringLiteral("日记本"), [this] { openDiary(); });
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
    ::applyInterfaceStyle(interfacestyle::styleTargetsOf(this));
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
