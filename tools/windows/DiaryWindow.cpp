/*
 * The current operator's diary: a toolbar of seven actions, a list of entry dates and an editor
 * for the chosen entry's text. The constructor opens or creates the operator's diary and lists its
 * dates. m_shownDate and m_shownRow say which entry the editor holds, its modified flag marks
 * unsaved edits, and settleUnsavedText must pass (save, discard or cancel) before anything
 * replaces that text or closes the window. The list shows either the whole diary or a query result
 * in another background colour, with sorting disabled; reportFailure reports a damaged diary once.
 */
#include "tools/windows/DiaryWindow.h"

#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/ProgramState.h"
#include "tools/logic/Diary.h"
#include "tools/windows/AddDiaryEntryWindow.h"
#include "tools/windows/DiaryQueryWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString infoTitle = QStringLiteral("提示信息：");
const QColor wholeDiaryColour(255, 255, 255); // 16777215
const QColor queryResultColour(0, 255, 255); // 16776960: blue and green full, red 0

// The values index m_buttons, so their order must match the order of captions added in the
// constructor.
enum ToolButton { Add, Query, BrowseAll, Modify, Delete, SortByDate, Exit };

} // namespace

DiaryWindow::DiaryWindow(QWidget* parent)
    : QWidget(parent)
    , m_operator(programState().currentOperatorName)
{
    setObjectName(QStringLiteral("DiaryWindow"));
    setWindowTitle(QStringLiteral("日记本"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 333);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("工具条1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* caption : { "添加", "查询", "浏览全部", "修改", "删除", "时间排序", "退出" })
        m_buttons << m_toolBar->addAction(QString::fromUtf8(caption));
    connect(m_toolBar, &QToolBar::actionTriggered, this, &DiaryWindow::onToolButton);

    m_dates = new QListWidget(this);
    m_dates->setObjectName(QStringLiteral("列表框1"));
    m_dates->setMaximumWidth(150);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("编辑框1"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setListColour(false);

    auto* body = new QHBoxLayout;
    body->addWidget(m_dates);
    body->addWidget(m_text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_toolBar);
    layout->addLayout(body, 1);

    connect(m_dates, &QListWidget::currentRowChanged, this, &DiaryWindow::onDateChosen);

    // A name that cannot form a file name leaves the window open with an empty list and editor.
    if (!diary::diaryPath(m_operator)) {
        ui::messageBox(QStringLiteral("用户名“%1”不能用作文件名，无法打开日记本。").arg(m_operator),
            ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    if (!diary::diaryExists(m_operator) && !diary::createDiary(m_operator)) {
        ui::messageBox(QStringLiteral("创建数据库失败！"), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    refillDiaryDates();
    showFirstDiaryEntry();
}

QAction* DiaryWindow::toolButton(const QString& caption) const
{
    // Looks an action up by its caption; nullptr when no button has it.
    for (QAction* action : m_buttons) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

void DiaryWindow::refillDiaryDates()
{
    QString error;
    const auto dates = diary::diaryDates(m_operator, &error);
    // Blocking the list keeps clear and addItems from reaching onDateChosen; m_shownRow becomes -1
    // so any row chosen afterwards counts as a new one.
    const QSignalBlocker blocker(m_dates);
    m_dates->clear();
    m_shownRow = -1;
    if (!dates) {
        reportFailure(error);
        return;
    }
    m_dates->addItems(*dates);
}

void DiaryWindow::showDiaryEntry()
{
    const QListWidgetItem* item = m_dates->currentItem();
    if (!item)
        return;
    QString error;
    const auto text = diary::entryText(m_operator, item->text(), &error);
    // The date is recorded even when reading fails, and the editor is then left empty.
    m_shownDate = item->text();
    m_shownRow = m_dates->currentRow();
    m_text->setPlainText(text.value_or(QString()));
    // The freshly loaded text is marked unmodified so settleUnsavedText does not ask about it.
    m_text->document()->setModified(false);
    if (!text)
        reportFailure(error);
}

void DiaryWindow::showFirstDiaryEntry()
{
    // An empty list leaves the editor blank and no entry shown, so later saves and settling have
    // nothing to act on.
    if (m_dates->count() == 0) {
        m_shownDate.clear();
        m_shownRow = -1;
        m_text->clear();
        m_text->document()->setModified(false);
        return;
    }
    {
        // Row 0 is set with signals blocked so onDateChosen does not ask about unsaved text;
        // callers have settled it already, and showDiaryEntry loads the entry directly.
        const QSignalBlocker blocker(m_dates);
        m_dates->setCurrentRow(0);
    }
    showDiaryEntry();
}

void DiaryWindow::showWholeDiary()
{
    m_showsQueryResult = false;
    m_buttons[SortByDate]->setEnabled(true);
    setListColour(false);
    refillDiaryDates();
}

void DiaryWindow::showQueryResult(const QStringList& dates)
{
    m_showsQueryResult = true;
    m_buttons[SortByDate]->setEnabled(false);
    setListColour(true);
    {
        const QSignalBlocker blocker(m_dates);
        m_dates->clear();
        m_dates->addItems(dates);
    }
    // The old entry is dropped even if the result lists it, so the editor always starts on the
    // result's first entry.
    m_shownRow = -1;
    m_shownDate.clear();
    m_text->clear();
    m_text->document()->setModified(false);
    showFirstDiaryEntry();
}

bool DiaryWindow::settleUnsavedText()
{
    // Nothing to ask when no entry is shown or its text is unchanged.
    if (m_shownDate.isEmpty() || !m_text->document()->isModified())
        return true;
    const int answer = ui::messageBox(QStringLiteral("%1的日记已经改动，还没有保存。要保存吗？").arg(m_shownDate),
        ui::messageflags::Question | ui::messageflags::YesNoCancel, infoTitle);
    // Yes saves, returning false if saving fails; No drops the edits; any other answer returns
    // false and the caller stops.
    if (answer == ui::answers::Yes)
        return saveShownText();
    if (answer == ui::answers::No) {
        m_text->document()->setModified(false);
        return true;
    }
    return false;
}

bool DiaryWindow::saveShownText()
{
    QString error;
    if (!diary::updateEntry(m_operator, m_shownDate, m_text->toPlainText(), &error)) {
        reportFailure(error);
        return false;
    }
    m_text->document()->setModified(false);
    return true;
}

void DiaryWindow::closeEvent(QCloseEvent* event)
{
    if (settleUnsavedText())
        event->accept();
    else
        event->ignore();
}

void DiaryWindow::onDateChosen(int row)
{
    // Row -1 comes from a cleared list, and the shown row means the entry already in the editor;
    // neither loads anything.
    if (row < 0 || row == m_shownRow)
        return;
    if (!settleUnsavedText()) {
        // Back to the entry whose changed text is still on show, once the list has finished its change.
        QTimer::singleShot(0, this, [this] {
            // Signals are blocked so restoring the row does not come back here.
            const QSignalBlocker blocker(m_dates);
            m_dates->setCurrentRow(m_shownRow);
        });
        return;
    }
    showDiaryEntry();
}

void DiaryWindow::onToolButton(QAction* action)
{
    // indexOf gives -1 for an action not in m_buttons, which falls to default.
    switch (m_buttons.indexOf(action)) {
    case Add:
        addEntries();
        break;
    case Query:
        queryEntries();
        break;
    case BrowseAll:
        if (settleUnsavedText()) {
            showWholeDiary();
            showFirstDiaryEntry();
        }
        break;
    case Modify:
        modifyEntry();
        break;
    case Delete:
        deleteEntry();
        break;
    case SortByDate:
        sortByDate();
        break;
    case Exit:
        close();
        break;
    default:
        break;
    }
}

void DiaryWindow::addEntries()
{
    if (!settleUnsavedText())
        return;
    AddDiaryEntryWindow window(this);
    // The dialog runs modally; afterwards the first listed entry is loaded again.
    ui::loadDialog(window);
    showFirstDiaryEntry();
}

void DiaryWindow::queryEntries()
{
    if (!settleUnsavedText())
        return;
    DiaryQueryWindow window(this);
    ui::loadDialog(window);
    // The query dialog may have replaced the list through showQueryResult; the editor then reloads
    // the first listed entry.
    showFirstDiaryEntry();
}

void DiaryWindow::modifyEntry()
{
    // Both a loaded entry and a selected list row are needed, since the save goes under
    // m_shownDate.
    if (m_shownDate.isEmpty() || !m_dates->currentItem()) {
        ui::messageBox(
            QStringLiteral("请先在左边的日期列表中选择要修改的日记！"), ui::messageflags::Information, infoTitle);
        return;
    }
    if (ui::messageBox(QStringLiteral("确实要修改此记录吗？"), ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;
    if (saveShownText())
        ui::messageBox(QStringLiteral("完成修改！"), ui::messageflags::Information, infoTitle);
}

void DiaryWindow::deleteEntry()
{
    QListWidgetItem* item = m_dates->currentItem();
    if (!item) {
        ui::messageBox(
            QStringLiteral("请先在左边的日期列表中选择要删除的日记！"), ui::messageflags::Information, infoTitle);
        return;
    }
    if (ui::messageBox(QStringLiteral("确实要删除此记录吗？"), ui::messageflags::Question | ui::messageflags::OkCancel)
        != ui::answers::Ok)
        return;
    QString error;
    // The entry is deleted from the store first; the list row is removed only once that succeeds.
    if (!diary::deleteEntry(m_operator, item->text(), &error)) {
        reportFailure(error);
        return;
    }
    {
        const QSignalBlocker blocker(m_dates);
        // takeItem only detaches the item, so it is deleted here.
        delete m_dates->takeItem(m_dates->row(item));
    }
    // The editor is cleared without asking, since its entry no longer exists; unsaved edits to it
    // are dropped.
    m_shownRow = -1;
    m_shownDate.clear();
    m_text->clear();
    m_text->document()->setModified(false);
    showFirstDiaryEntry();
}

void DiaryWindow::sortByDate()
{
    if (!settleUnsavedText())
        return;
    QString error;
    if (!diary::sortDiaryByDate(m_operator, &error)) {
        reportFailure(error);
        return;
    }
    refillDiaryDates();
    showFirstDiaryEntry();
}

void DiaryWindow::setListColour(bool queryView)
{
    QPalette palette = m_dates->palette();
    palette.setColor(QPalette::Base, queryView ? queryResultColour : wholeDiaryColour);
    m_dates->setPalette(palette);
    // The face of the list is its viewport, which keeps a palette of its own under an interface style.
    m_dates->viewport()->setPalette(palette);
}

void DiaryWindow::reportFailure(const QString& error)
{
    // A damaged diary is reported once in this window, however many of its entries fail to read.
    const QString message = diary::failureMessage(m_operator, error);
    // A message differing from the raw error is the damage notice; only a repeat of the same
    // notice is held back, while ordinary errors are always shown.
    if (message != error) {
        if (message == m_reportedDamage)
            return;
        m_reportedDamage = message;
    }
    ui::messageBox(message, ui::messageflags::Error, QStringLiteral("错误"));
}
