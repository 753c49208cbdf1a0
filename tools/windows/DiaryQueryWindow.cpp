/*
 * A modal query dialog for the diary window: a two-row list picks a date range or a keyword, a
 * stacked widget shows the matching input group, and runQuery asks the diary logic for matching
 * dates and hands them to DiaryWindow::showQueryResult before accepting. The diary window is both
 * the dialog's parent and the receiver of the result, so it must outlive the dialog.
 */
#include "tools/windows/DiaryQueryWindow.h"

#include "common/DateTime.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/MessageBox.h"
#include "tools/logic/Diary.h"
#include "tools/windows/DiaryWindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Converts a calendar date to the numeric day value that diary::datesBetween takes.
double dayOf(const QDate& date)
{
    return datetime::fromDate(date.year(), date.month(), date.day());
}

} // namespace

DiaryQueryWindow::DiaryQueryWindow(DiaryWindow* diary)
    : QDialog(diary)
    , m_diary(diary)
{
    setObjectName(QStringLiteral("DiaryQueryWindow"));
    setWindowTitle(QStringLiteral("查询记事"));
    resize(326, 146);

    auto* modeLabel = new QLabel(QStringLiteral("选择查询方式："), this);
    modeLabel->setObjectName(QStringLiteral("标签1"));
    m_mode = new QListWidget(this);
    m_mode->setObjectName(QStringLiteral("列表框1"));
    m_mode->addItems({ QStringLiteral("按日期查询"), QStringLiteral("按所包含的关键字查询") });
    m_mode->setMaximumHeight(48);
    m_query = new QPushButton(QStringLiteral("查 询"), this);
    m_query->setObjectName(QStringLiteral("按钮1"));
    m_query->setAutoDefault(false);

    m_dateGroup = new QGroupBox(QStringLiteral("选择日期范围"), this);
    m_dateGroup->setObjectName(QStringLiteral("分组框1"));
    // Both boxes start on today, so an untouched date query asks for the range from today to
    // today.
    m_from = new QDateEdit(QDate::currentDate(), m_dateGroup);
    m_from->setObjectName(QStringLiteral("日期框1"));
    m_to = new QDateEdit(QDate::currentDate(), m_dateGroup);
    m_to->setObjectName(QStringLiteral("日期框2"));
    for (QDateEdit* box : { m_from, m_to }) {
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto* toLabel = new QLabel(QStringLiteral("至"), m_dateGroup);
    toLabel->setObjectName(QStringLiteral("标签2"));
    auto* dateLayout = new QHBoxLayout(m_dateGroup);
    dateLayout->addWidget(m_from);
    dateLayout->addWidget(toLabel);
    dateLayout->addWidget(m_to);

    m_keywordGroup = new QGroupBox(QStringLiteral("输入查询的关键字"), this);
    m_keywordGroup->setObjectName(QStringLiteral("分组框2"));
    m_keyword = new QLineEdit(m_keywordGroup);
    m_keyword->setObjectName(QStringLiteral("编辑框1"));
    auto* keywordLayout = new QHBoxLayout(m_keywordGroup);
    keywordLayout->addWidget(m_keyword);

    // Both groups take the same place; the chosen mode's shows, the other is hidden behind it.
    m_groups = new QStackedWidget(this);
    m_groups->addWidget(m_dateGroup);
    m_groups->addWidget(m_keywordGroup);

    auto* layout = new QGridLayout(this);
    layout->addWidget(modeLabel, 0, 0);
    layout->addWidget(m_mode, 1, 0);
    layout->addWidget(m_query, 1, 1, Qt::AlignTop);
    layout->addWidget(m_groups, 2, 0, 1, 2);

    connect(m_mode, &QListWidget::currentRowChanged, this, &DiaryQueryWindow::onModeChosen);
    connect(m_query, &QPushButton::clicked, this, &DiaryQueryWindow::runQuery);
    connect(m_keyword, &QLineEdit::returnPressed, this, &DiaryQueryWindow::runQuery);
    m_mode->setCurrentRow(0);
    // The direct call makes the date group current whether or not setting the row signalled a
    // change.
    onModeChosen(0);
}

void DiaryQueryWindow::onModeChosen(int row)
{
    const bool byDate = row == 0;
    m_groups->setCurrentWidget(byDate ? m_dateGroup : m_keywordGroup);
    // Choosing keyword mode puts the cursor straight into the keyword box.
    if (!byDate)
        m_keyword->setFocus();
}

void DiaryQueryWindow::runQuery()
{
    ui::BusyCursor busy;
    QString error;
    // Row 0 queries by date; any other row, including no selection, queries by keyword.
    const auto dates = m_mode->currentRow() == 0
        ? diary::datesBetween(m_diary->operatorName(), dayOf(m_from->date()), dayOf(m_to->date()), &error)
        : diary::datesContaining(m_diary->operatorName(), m_keyword->text(), &error);
    // The result is always handed over: on failure an empty list is shown, so the diary window is
    // in its query view with no dates when the error appears.
    m_diary->showQueryResult(dates.value_or(QStringList()));
    busy.restore();
    if (!dates)
        ui::messageBox(error, ui::messageflags::Error, QStringLiteral("错误"));
    // The dialog is accepted after an error too; the diary window already shows the empty result.
    accept();
}
