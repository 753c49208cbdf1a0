/*
 * Builds the 查询条件 panel with fixed pixel positions meant for a 9-point font, scales them for a
 * larger font and lays the panel over the tree's area of the main window. Each of the four rows
 * has a field box, a value list and a value box stacked over that list. Picking a field opens the
 * row's value controls and fills the list; typing or picking a value opens the next row's field
 * box. The date controls open once a date field is picked. runCombinedQuery gathers the chosen
 * rows and the date range, checks them and passes a condition builder to
 * memberqueries::runMemberQuery.
 */
#include "members/windows/CombinedQueryPanel.h"

#include "common/DateTime.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "members/logic/MemberQueries.h"
#include "members/windows/KeywordQueryWindow.h"
#include "members/windows/MainWindow.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace {

const QString panelName = QStringLiteral("CombinedQueryPanel");

// The fields a row can name, in the order of its field box.
const QStringList& rowFields()
{
    static const QStringList fields { QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别"),
        QStringLiteral("民族"), QStringLiteral("国籍"), QStringLiteral("户口所在地"), QStringLiteral("身高"),
        QStringLiteral("体重"), QStringLiteral("籍贯"), QStringLiteral("健康状况"), QStringLiteral("有无其他病史"),
        QStringLiteral("所学专业"), QStringLiteral("职务"), QStringLiteral("学历"), QStringLiteral("职称"),
        QStringLiteral("邮政编码"), QStringLiteral("婚姻情况"), QStringLiteral("住房情况"), QStringLiteral("子女情况"),
        QStringLiteral("私家车"), QStringLiteral("月收入"), QStringLiteral("年薪") };
    return fields;
}

constexpr int sexIndex = 2;
constexpr int designLeft = 3;
constexpr int designWidth = 148;
constexpr int designHeight = 638;
constexpr int captionHeight = 22;

// The controls are placed in pixels for a 9-point font, whose Chinese characters are 12 pixels wide. A
// larger font scales the whole panel, so that every caption still fits.
double designScale(const QFontMetrics& metrics)
{
    // The width of one CJK character divided by the 12-pixel design width. A 15-pixel character
    // gives 1.25; a font smaller than the design is held at 1.0, so nothing shrinks.
    return std::max(1.0, metrics.horizontalAdvance(QChar(0x4E2D)) / 12.0);
}

double designScale(const QWidget* panel)
{
    return designScale(panel->fontMetrics());
}

void scaleDesignGeometry(QWidget* panel, const QList<QWidget*>& groups, double scale)
{
    if (scale <= 1.0)
        return;
    QList<QWidget*> placed;
    // Only direct children of the body and of each group box are moved. The group boxes are
    // themselves body children, so nested controls are scaled once, in their group's coordinates.
    // The caption strip belongs to the panel, not the body, and is left unscaled here.
    for (QWidget* parent : QList<QWidget*> { panel } + groups)
        placed += parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : std::as_const(placed)) {
        const QRect r = w->geometry();
        w->setGeometry(
            qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale), qRound(r.height() * scale));
    }
}

// The date picker shown as its button: the calendar drops down and a picked date goes into `target` in the
// stored date form.
QToolButton* makeDatePicker(QWidget* parent, QLineEdit* target, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("…"));
    button->setPopupMode(QToolButton::InstantPopup);
    // The menu is parented to the button and the calendar to the menu, so both are destroyed with
    // the button.
    auto* menu = new QMenu(button);
    auto* calendar = new QCalendarWidget(menu);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    button->setMenu(menu);
    // Picked by a click or, from the keyboard, by Enter on the calendar.
    const auto pick = [target, menu](const QDate& date) {
        // The picked day is written as a date-time value in the datetime text form, so
        // runCombinedQuery can read it back with toDateTime.
        target->setText(datetime::dateTimeToText(datetime::fromDate(date.year(), date.month(), date.day())));
        menu->close();
    };
    QObject::connect(calendar, &QCalendarWidget::clicked, button, pick);
    QObject::connect(calendar, &QCalendarWidget::activated, button, pick);
    return button;
}

// The decoration of the panel's lower part.
QPixmap panelPicture()
{
    QPixmap pixmap(120, 100);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 110, 160), 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QPoint(50, 42), 28, 28);
    p.drawLine(QPoint(72, 64), QPoint(98, 90));
    return pixmap;
}

} // namespace

CombinedQueryPanel::CombinedQueryPanel(MainWindow* mainWindow)
    : QFrame(mainWindow)
    , m_mainWindow(mainWindow)
{
    setObjectName(panelName);
    setWindowTitle(QStringLiteral("查询条件"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);

    // A caption strip with the close button: the panel is part of the main window and has no title bar.
    auto* caption = new QWidget(this);
    caption->setObjectName(QStringLiteral("标题栏"));
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(QPalette::Highlight);
    caption->setGeometry(2, 2, designWidth, captionHeight);
    auto* title = new QLabel(windowTitle(), caption);
    title->setForegroundRole(QPalette::HighlightedText);
    title->setGeometry(6, 0, designWidth - 34, captionHeight);
    m_close = new QToolButton(caption);
    m_close->setObjectName(QStringLiteral("关闭按钮"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_close->setGeometry(designWidth - 26, 1, captionHeight - 2, captionHeight - 2);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    m_caption = caption;
    auto* body = new QWidget(this);
    body->setGeometry(2, 2 + captionHeight, designWidth, designHeight);

    m_clear = new QPushButton(QStringLiteral("清除条件"), body);
    m_clear->setObjectName(QStringLiteral("按钮2"));
    m_clear->setGeometry(11, 5, 58, 25);
    m_query = new QPushButton(QStringLiteral("查 询"), body);
    m_query->setObjectName(QStringLiteral("按钮1"));
    m_query->setGeometry(70, 5, 58, 25);

    auto* general = new QGroupBox(QStringLiteral("一般条件"), body);
    general->setObjectName(QStringLiteral("分组框2"));
    general->setGeometry(3, 37, 135, 224);
    // Tops by row for the field box, the value pair and the "=" label; the fourth row has a
    // slightly narrower gap.
    const int fieldTops[rowCount] = { 18, 68, 120, 172 };
    const int valueTops[rowCount] = { 39, 89, 141, 192 };
    const int labelTops[rowCount] = { 44, 94, 147, 197 };
    const char* const labelNames[rowCount] = { "标签a", "标签b", "标签c", "标签d" };
    for (int r = 0; r < rowCount; ++r) {
        Row& row = m_rows[r];
        row.field = new QComboBox(general);
        row.field->setObjectName(QStringLiteral("z%1").arg(2 * r + 1));
        row.field->setGeometry(31, fieldTops[r], 95, 20);
        // The list height in pixels over a 16-pixel item: 240/16 shows 15 fields here and 200/16
        // shows 12 values below.
        row.field->setMaxVisibleItems(240 / 16);
        row.field->addItems(rowFields());
        // -1 means no field is chosen, and runCombinedQuery skips such rows.
        row.field->setCurrentIndex(-1);
        auto* equals = new QLabel(QStringLiteral("="), general);
        equals->setObjectName(QString::fromUtf8(labelNames[r]));
        equals->setGeometry(9, labelTops[r], 19, 13);
        // The value list lies under the value box, so that only its drop-down button shows beside it.
        row.values = new QComboBox(general);
        row.values->setObjectName(QStringLiteral("z%1").arg(2 * r + 2));
        row.values->setGeometry(31, valueTops[r], 95, 20);
        row.values->setMaxVisibleItems(200 / 16);
        row.value = new QLineEdit(general);
        row.value->setObjectName(QStringLiteral("编辑框%1").arg(r + 1));
        // The value box is 78 wide against the list's 95, which leaves the list's 17-pixel
        // drop-down button uncovered.
        row.value->setGeometry(31, valueTops[r], 78, 20);
        // raise() puts the box above the list created before it.
        row.value->raise();
        // At first only row 0's field box can be used, and no row's value controls.
        setRowEnabled(r, r == 0);

        // activated fires only on a user's pick, so the setCurrentIndex(-1) calls in
        // clearConditions never run chooseField.
        connect(row.field, &QComboBox::activated, this, [this, r](int index) { chooseField(r, index); });
        // Copying the picked text into the value box fires its textChanged, which opens the next
        // row just as typing does.
        connect(row.values, &QComboBox::activated, this,
            [this, r](int index) { m_rows[r].value->setText(m_rows[r].values->itemText(index)); });
        // The last row has no next row to open.
        if (r + 1 < rowCount)
            connect(row.value, &QLineEdit::textChanged, this, [this, r] { m_rows[r + 1].field->setEnabled(true); });
    }

    auto* dates = new QGroupBox(QStringLiteral("时间条件"), body);
    dates->setObjectName(QStringLiteral("分组框1"));
    dates->setGeometry(3, 264, 135, 108);
    m_dateField = new QComboBox(dates);
    m_dateField->setObjectName(QStringLiteral("z16"));
    m_dateField->setGeometry(6, 19, 100, 20);
    m_dateField->addItems({ QStringLiteral("登记时间"), QStringLiteral("出生年月日") });
    m_dateField->setCurrentIndex(-1);
    auto* dateEquals = new QLabel(QStringLiteral("="), dates);
    dateEquals->setObjectName(QStringLiteral("标签d1"));
    dateEquals->setGeometry(107, 23, 19, 13);
    m_from = new QLineEdit(dates);
    m_from->setObjectName(QStringLiteral("s1"));
    m_from->setGeometry(6, 43, 103, 20);
    m_fromPicker = makeDatePicker(dates, m_from, QStringLiteral("日期框1"));
    m_fromPicker->setGeometry(109, 43, 20, 20);
    auto* until = new QLabel(QStringLiteral("至"), dates);
    until->setObjectName(QStringLiteral("标签f"));
    until->setGeometry(6, 64, 19, 13);
    m_to = new QLineEdit(dates);
    m_to->setObjectName(QStringLiteral("s2"));
    m_to->setGeometry(6, 79, 103, 20);
    m_toPicker = makeDatePicker(dates, m_to, QStringLiteral("日期框2"));
    m_toPicker->setGeometry(109, 79, 20, 20);
    for (QWidget* w : std::initializer_list<QWidget*> { m_from, m_to, m_fromPicker, m_toPicker })
        w->setEnabled(false);
    // Until a date field is picked, the bounds and their pickers stay disabled and
    // runCombinedQuery treats the range as unused.
    connect(m_dateField, &QComboBox::activated, this, &CombinedQueryPanel::chooseDateField);

    auto* logic = new QGroupBox(QStringLiteral("各条件间的逻辑关系"), body);
    logic->setObjectName(QStringLiteral("分组框3"));
    logic->setGeometry(3, 377, 135, 57);
    m_and = new QRadioButton(QStringLiteral("逻辑与"), logic);
    m_and->setObjectName(QStringLiteral("单选框1"));
    m_and->setGeometry(39, 19, 70, 16);
    // AND is checked by default, and the two radio buttons share the group box, so they are
    // exclusive.
    m_and->setChecked(true);
    m_or = new QRadioButton(QStringLiteral("逻辑或"), logic);
    m_or->setObjectName(QStringLiteral("单选框2"));
    m_or->setGeometry(39, 35, 70, 16);

    auto* picture = new QLabel(body);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(11, 475, 120, 100);
    picture->setPixmap(panelPicture());

    connect(m_clear, &QPushButton::clicked, this, &CombinedQueryPanel::clearConditions);
    connect(m_query, &QPushButton::clicked, this, &CombinedQueryPanel::runCombinedQuery);

    const double scale = designScale(this);
    scaleDesignGeometry(body, { general, dates, logic }, scale);
    // The body is resized after its children are scaled: with a scale of 1.25 it becomes 185 by
    // 798.
    body->resize(qRound(designWidth * scale), qRound(designHeight * scale));
    placeOverTree();
    // Each new layout of the main window moves and resizes the panel to the tree's new area.
    if (m_mainWindow)
        connect(m_mainWindow, &MainWindow::treeAreaChanged, this, &CombinedQueryPanel::placeOverTree);
}

int CombinedQueryPanel::leastWidth(const QFontMetrics& metrics)
{
    // Same scale as the panel itself: with a 15-pixel character, 148 × 1.25 rounds to 185.
    return qRound(designWidth * designScale(metrics));
}

void CombinedQueryPanel::placeOverTree()
{
    // In the tree's place below the toolbar: as wide as the tree when the tree is wider, as high as the
    // tree and the keyword panel under it. It follows them when the main window lays out anew.
    const double scale = designScale(this);
    int width = qRound(designWidth * scale);
    int height = qRound(designHeight * scale);
    // Without a main window, the panel keeps its design size at the design offset.
    QPoint place(designLeft, 0);
    if (m_mainWindow) {
        const QRect area = m_mainWindow->treeArea();
        // The width only grows to the tree's width and never drops below the scaled design width.
        if (area.width() >= width)
            width = area.width();
        height = area.height() + 4;
        if (parentWidget())
            place = parentWidget()->mapFrom(m_mainWindow, area.topLeft());
    }
    setFixedSize(width, height);
    move(place);
    // The caption spans the panel inside its 2-pixel frame on each side, and the close button sits
    // 2 pixels from its right end.
    m_caption->setFixedWidth(width - 4);
    m_close->move(width - 4 - m_close->width() - 2, 1);
}

QComboBox* CombinedQueryPanel::fieldBox(int row) const
{
    // An out-of-range row gives null for each of the three getters.
    return row >= 0 && row < rowCount ? m_rows[row].field : nullptr;
}

QComboBox* CombinedQueryPanel::valueList(int row) const
{
    return row >= 0 && row < rowCount ? m_rows[row].values : nullptr;
}

QLineEdit* CombinedQueryPanel::valueBox(int row) const
{
    return row >= 0 && row < rowCount ? m_rows[row].value : nullptr;
}

void CombinedQueryPanel::setRowEnabled(int row, bool fieldEnabled)
{
    m_rows[row].field->setEnabled(fieldEnabled);
    // Value controls stay closed until chooseField runs for the row.
    m_rows[row].values->setEnabled(false);
    m_rows[row].value->setEnabled(false);
}

void CombinedQueryPanel::chooseField(int row, int index)
{
    // An activation with no valid index leaves the row as it is.
    if (index < 0)
        return;
    Row& r = m_rows[row];
    r.values->setEnabled(true);
    r.value->setEnabled(true);
    // A value left from another field is dropped, and the list is refilled for the new field.
    r.value->clear();
    r.values->clear();
    const QString field = rowFields().value(index);
    // Sex and the categories are picked from their lists only; the other fields are typed.
    if (index == sexIndex) {
        r.value->setEnabled(false);
        r.values->addItems({ QStringLiteral("男"), QStringLiteral("女") });
    } else if (datastore::categoryNames().contains(field)) {
        r.value->setEnabled(false);
        r.values->addItems(datastore::readCategoryList(field));
    }
    // Nothing is preselected, so the value stays empty until one is picked.
    r.values->setCurrentIndex(-1);
}

void CombinedQueryPanel::chooseDateField()
{
    if (m_dateField->currentIndex() < 0)
        return;
    for (QWidget* w : std::initializer_list<QWidget*> { m_from, m_to, m_fromPicker, m_toPicker })
        w->setEnabled(true);
}

void CombinedQueryPanel::clearConditions()
{
    // Setting the field boxes to -1 does not fire activated, so the rows' controls are shut below
    // by setRowEnabled.
    for (Row& r : m_rows)
        r.field->setCurrentIndex(-1);
    m_dateField->setCurrentIndex(-1);
    // Emptying the value boxes first, so that their text changes enable nothing after the rows are closed.
    for (Row& r : m_rows)
        r.value->clear();
    m_from->clear();
    m_to->clear();
    // Row 0's field box is left open, as at construction.
    for (int r = 0; r < rowCount; ++r)
        setRowEnabled(r, r == 0);
    for (QWidget* w : std::initializer_list<QWidget*> { m_from, m_to, m_fromPicker, m_toPicker })
        w->setEnabled(false);
}

bool CombinedQueryPanel::runCombinedQuery()
{
    using namespace memberqueries;
    QList<FieldCondition> rows;
    bool complete = true;
    // Unchosen rows are skipped, so `rows` holds only the chosen ones, in row order.
    for (const Row& r : m_rows) {
        if (r.field->currentIndex() < 0)
            continue;
        // Once any chosen row lacks a value, `complete` stays false.
        complete = complete && !r.value->text().isEmpty();
        rows << FieldCondition { r.field->currentText(), r.value->text() };
    }
    // Rows are chosen one after another, so the chosen rows are rows 1 to k.
    const bool dateRangeInUse = m_dateField->currentIndex() >= 0;
    // A used date range needs both bounds filled. With no date field picked, the bounds are not
    // checked.
    complete = complete && (!dateRangeInUse || (!m_from->text().isEmpty() && !m_to->text().isEmpty()));
    if (!complete) {
        ui::messageBox(
            QStringLiteral("查询条件填写不全！"), ui::messageflags::Information, QStringLiteral("提示信息："));
        return false;
    }
    std::optional<DateRange> range;
    if (dateRangeInUse) {
        // A bound that reads as no date (2023-02-30, a word) could bound nothing: the operator is told
        // which one to correct.
        const std::optional<double> from = datetime::toDateTime(m_from->text());
        const std::optional<double> to = datetime::toDateTime(m_to->text());
        if (!from || !to) {
            // If the start date reads, the end date is the wrong one. If both fail, the start date
            // is named and focused first.
            QLineEdit* wrong = from ? m_to : m_from;
            ui::messageBox(QStringLiteral("%1“%2”不是有效的日期，请重新填写！")
                               .arg(from ? QStringLiteral("终止日期") : QStringLiteral("起始日期"), wrong->text()),
                ui::messageflags::Information, QStringLiteral("提示信息："));
            wrong->setFocus();
            return false;
        }
        // The range takes the date field's name and both values as read; this method does not
        // check that start comes before end.
        range = DateRange { m_dateField->currentText(), *from, *to };
    }
    const ui::BusyCursor busy;
    // repaint() draws the panel at once, before the query runs under the busy cursor.
    repaint();
    const QueryLogic logic = m_and->isChecked() ? QueryLogic::And : QueryLogic::Or;
    // The query's outcome is this method's return value, as a failed display also gives false.
    return runMemberQuery(
        m_mainWindow, [&](QString* damage) { return combinedQueryCondition(logic, rows, range, damage); },
        QStringLiteral("组合查询"), false);
}

void CombinedQueryPanel::closeEvent(QCloseEvent* event)
{
    // Before the close is accepted, the main window refreshes its member list.
    if (m_mainWindow)
        m_mainWindow->refreshMemberList();
    event->accept();
}

void openCombinedQueryPanel(MainWindow* mainWindow)
{
    // The panel is found by its object name, so only one is ever open; a second request brings the
    // open one to the front.
    if (QWidget* open = ui::findLoadedWindow(panelName)) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (mainWindow)
        ui::loadPanel(new CombinedQueryPanel(mainWindow), mainWindow);
}
