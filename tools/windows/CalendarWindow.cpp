/*
 * A two-tab dialog: a month calendar limited to firstDate through lastDate, with the selected date
 * shown as a lunar-date line and a day-names line, and a read-only page of text loaded from the
 * data folder. Every selection change goes through showDate, which fills both labels. Every page
 * change goes through followPage, which moves the selection into the shown month and so reaches
 * showDate again. The free function lunarCaption wraps lunarCaptionOf and shows its year-check
 * message.
 */
#include "tools/windows/CalendarWindow.h"

#include "common/text/TextFile.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/DataStore.h"
#include "tools/logic/CalendarDayTexts.h"
#include "tools/logic/LunarCalendar.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The only selectable dates; both std::clamp calls need firstDate to lie before lastDate.
const QDate firstDate(1881, 1, 1);
const QDate lastDate(2060, 12, 30);

} // namespace

CalendarWindow::CalendarWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CalendarWindow"));
    setWindowTitle(QStringLiteral("万年历"));
    resize(373, 317);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("选择夹1"));

    auto* calendarPage = new QWidget(m_tabs);
    m_calendar = new QCalendarWidget(calendarPage);
    m_calendar->setObjectName(QStringLiteral("月历1"));
    m_calendar->setDateRange(firstDate, lastDate);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    m_calendar->setMinimumSize(352, 192);

    auto* frame = new QFrame(calendarPage);
    frame->setObjectName(QStringLiteral("外形框1"));
    frame->setFrameShape(QFrame::Box);
    m_lunarLabel = new QLabel(frame);
    m_lunarLabel->setObjectName(QStringLiteral("标签1"));
    m_dayNamesLabel = new QLabel(frame);
    m_dayNamesLabel->setObjectName(QStringLiteral("标签2"));
    m_dayNamesLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_lunarLabel);
    frameLayout->addWidget(m_dayNamesLabel);

    auto* calendarLayout = new QVBoxLayout(calendarPage);
    calendarLayout->addWidget(m_calendar, 1);
    calendarLayout->addWidget(frame);
    m_tabs->addTab(calendarPage, QStringLiteral("万年历"));

    m_text = new QPlainTextEdit(m_tabs);
    m_text->setObjectName(QStringLiteral("编辑框1"));
    m_text->setReadOnly(true);
    m_tabs->addTab(m_text, QStringLiteral("历法常识"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);

    // selectionChanged carries no date, so the lambda reads the new one back from the calendar.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { showDate(m_calendar->selectedDate()); });
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &CalendarWindow::followPage);
    // The calendar opens on today, which it marks, or on the nearest selectable date.
    const QDate today = QDate::currentDate();
    QTextCharFormat todayFormat;
    todayFormat.setFontWeight(QFont::Bold);
    todayFormat.setForeground(QColor(0, 0, 192));
    // Today's cell is marked even when today lies outside the selectable range.
    m_calendar->setDateTextFormat(today, todayFormat);
    // For example, a clock reading 2061-03-01 opens the calendar on 2060-12-30, the last
    // selectable date.
    m_calendar->setSelectedDate(std::clamp(today, firstDate, lastDate));
    // The calendar may already have today selected, in which case setSelectedDate emits no
    // selectionChanged; this direct call makes sure both lines are filled on opening.
    showDate(m_calendar->selectedDate());
    loadCalendarText();
}

void CalendarWindow::setChosenDate(const QDate& date)
{
    m_calendar->setSelectedDate(date);
    // The page follows the date the calendar actually holds, read back after setting, rather than
    // the argument.
    m_calendar->setCurrentPage(m_calendar->selectedDate().year(), m_calendar->selectedDate().month());
}

void CalendarWindow::followPage(int year, int month)
{
    // Browsing to another month or year takes the chosen day along, to the same day of the shown month (its
    // last day when it is shorter), so the two lines always speak of a day on show.
    const QDate chosen = m_calendar->selectedDate();
    // A page change that comes from a new selection already shows the chosen month, so it stops
    // here and does not loop back into the selection.
    if (chosen.year() == year && chosen.month() == month)
        return;
    const QDate first(year, month, 1);
    // For example, a chosen 31 January taken to a 28-day February becomes the 28th.
    const QDate sameDay(year, month, std::min(chosen.day(), first.daysInMonth()));
    // At the edge of the range the clamp applies: 31 October taken to December 2060 becomes 30
    // December 2060.
    m_calendar->setSelectedDate(std::clamp(sameDay, firstDate, lastDate));
}

QDate CalendarWindow::chosenDate() const
{
    return m_calendar->selectedDate();
}

QString CalendarWindow::lunarDateLine() const
{
    return m_lunarLabel->text();
}

QString CalendarWindow::dayNamesLine() const
{
    return m_dayNamesLabel->text();
}

void CalendarWindow::showDate(const QDate& date)
{
    // lunarCaption may show its year-check message box before the label is set.
    m_lunarLabel->setText(QStringLiteral("农历：") + lunarCaption(date.year(), date.month(), date.day(), 0));
    m_dayNamesLabel->setText(dayNamesText(date));
}

void CalendarWindow::loadCalendarText()
{
    // A missing or unreadable file leaves the tab empty; the calendar itself does not need it.
    const textfile::ReadResult read = textfile::readText(datastore::dataPath(QStringLiteral("历法常识.txt")));
    m_text->setPlainText(read.ok ? read.text : QString());
}

QString lunarCaption(int year, int month, int day, int hour)
{
    const LunarCaptionResult result = lunarCaptionOf(year, month, day, hour);
    // An empty message means nothing to report; the caption is returned in either case.
    if (!result.yearCheckMessage.isEmpty())
        ui::messageBox(result.yearCheckMessage, lunarYearCheckFlags, lunarYearCheckTitle);
    return result.caption;
}
