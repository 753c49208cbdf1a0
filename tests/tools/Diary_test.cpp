/*
 * Tests the diary tool for the current operator (admin in the fixture): DiaryWindow with its add,
 * delete, modify, sort and query actions, the DiaryPasswordWindow gate in front of it, and the
 * diary logic calls beneath them. DiaryTest opens one window, reaches its children by object name
 * and presses toolbar actions by their caption. Modal dialogs are driven by a callback queued with
 * ui::testing::expectDialog before the press that opens them. Message box answers are queued in
 * the order the messages will appear. State is prepared directly through diary::addEntry and
 * checked through diary::entryText, the record table and the raw memo file. The owner mark is the
 * enciphered owner field, which only the first record should hold.
 */
#include "common/Cipher.h"
#include "common/records/RecordTable.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Operators.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/InterfaceStyle.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolWindowTest.h"
#include "tools/logic/Diary.h"
#include "tools/windows/DiaryPasswordWindow.h"
#include "tools/windows/DiaryWindow.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using records::RecordTable;

namespace {

// Title the diary windows give to their information messages.
const QString infoTitle = QStringLiteral("提示信息：");

class DiaryTest : public ToolWindowTest
{
protected:
    void TearDown() override
    {
        // window is null when a test never opened one; it is deleted before the base TearDown
        // runs.
        delete window;
        ToolWindowTest::TearDown();
    }

    DiaryWindow* open()
    {
        // Each call replaces window, so a test that opens twice must delete the first window
        // itself.
        window = new DiaryWindow;
        window->show();
        return window;
    }

    // The date list, one row per entry and newest record first; row 0's text is the one shown in
    // 编辑框1.
    QListWidget* dates() const { return window->findChild<QListWidget*>(QStringLiteral("列表框1")); }
    QPlainTextEdit* text() const { return window->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1")); }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < dates()->count(); ++i)
            out << dates()->item(i)->text();
        return out;
    }
    void press(const QString& caption)
    {
        // The action is found by its caption and then clicked through its toolbar widget, as a
        // mouse would. A failed ASSERT only leaves press(), not the calling test.
        QAction* action = window->toolButton(caption);
        ASSERT_NE(action, nullptr) << caption.toStdString();
        QWidget* button = window->toolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Adds entries through 添加日记, each answered with its message, then leaves it with 退 出.
    void addThroughWindow(const QList<QPair<QDate, QString>>& entries)
    {
        // The callback runs when the 添加日记 dialog appears and adds entries in the given order.
        ui::testing::expectDialog([entries](QWidget& dialog) {
            auto* date = dialog.findChild<QDateEdit*>(QStringLiteral("日期框1"));
            auto* box = dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
            for (const auto& [day, content] : entries) {
                date->setDate(day);
                box->setPlainText(content);
                // Each successful add shows one message, so an answer is queued before each 超级按钮1
                // click.
                ui::testing::setNextMessageAnswer(ui::answers::Ok);
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
            }
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("超级按钮2")), Qt::LeftButton);
        });
        press(QStringLiteral("添加"));
    }

    // Reads one record's owner field deciphered with the installation's password key. Record
    // numbers count from 1, as the tests use them. An unreadable field gives "<damaged>", which
    // can equal neither admin nor an empty string.
    QString ownerMarkOf(int record)
    {
        RecordTable table;
        EXPECT_TRUE(table.open(*diary::diaryPath(admin)));
        EXPECT_TRUE(table.gotoRecord(record));
        return datastore::readEnciphered(table, diary::ownerField, InstallationSettings::get().passwordKey)
            .value_or(QStringLiteral("<damaged>"));
    }

    void addDirectly(const char* date, const char* content)
    {
        // The diary is created on first use, so tests can add entries before any window has
        // opened.
        if (!diary::diaryExists(admin)) {
            ASSERT_TRUE(diary::createDiary(admin));
        }
        // Each direct add must succeed; a second entry for the same date would not return Added.
        ASSERT_EQ(diary::addEntry(admin, QString::fromUtf8(date), QString::fromUtf8(content)), diary::AddResult::Added);
    }

    QList<ui::testing::ShownMessage> messages() const { return ui::testing::shownMessages(); }

    DiaryWindow* window = nullptr;
};

TEST_F(DiaryTest, AFirstOpeningCreatesTheDiaryAndShowsItEmpty)
{
    // The diary file does not exist until the window is opened for the first time.
    EXPECT_FALSE(diary::diaryExists(admin));
    open();
    EXPECT_TRUE(diary::diaryExists(admin));
    EXPECT_EQ(dates()->count(), 0);
    EXPECT_TRUE(text()->toPlainText().isEmpty());
}

TEST_F(DiaryTest, EntriesAddedThroughTheWindowAreListedNewestRecordFirstWithTheOwnerMarkOnTheFirst)
{
    open();
    addThroughWindow({ { QDate(2006, 5, 3), QStringLiteral("三号") }, { QDate(2006, 5, 1), QStringLiteral("一号") },
        { QDate(2006, 5, 2), QStringLiteral("二号") } });
    // The records were added as 05-03, 05-01, 05-02. Listing the newest record first gives 05-02,
    // 05-01, 05-03, so the order follows the records and not their dates.
    EXPECT_EQ(listed(), QStringList({ "2006-05-02", "2006-05-01", "2006-05-03" }));
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("二号"));
    EXPECT_EQ(messages().size(), 3);
    EXPECT_EQ(messages().first().text, QStringLiteral("完成添加！"));
    EXPECT_EQ(messages().first().flags, 64);
    // Only record 1, the first one added, holds the owner's name; the later records hold an empty
    // mark.
    EXPECT_EQ(ownerMarkOf(1), admin);
    EXPECT_EQ(ownerMarkOf(2), QString());
    EXPECT_EQ(ownerMarkOf(3), QString());

    // The text is stored enciphered: the plain bytes appear nowhere in the memo file.
    const QByteArray memo = readBytes(*diary::diaryPath(admin) + QStringLiteral(".edt"));
    EXPECT_FALSE(memo.isEmpty());
    EXPECT_FALSE(memo.contains(QStringLiteral("二号").toUtf8()));
}

TEST_F(DiaryTest, ASecondEntryForADayAndAnEmptyTextAreRefusedAndTheTextIsKept)
{
    addDirectly("2006-05-03", "已有");
    open();
    QString keptText;
    // Two tries in one dialog: a date that already has an entry, then a new date with an empty
    // text.
    ui::testing::expectDialog([&](QWidget& dialog) {
        dialog.findChild<QDateEdit*>(QStringLiteral("日期框1"))->setDate(QDate(2006, 5, 3));
        auto* box = dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
        box->setPlainText(QStringLiteral("另一段"));
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
        // Read right after the refusal, to prove the typed text was left in the box.
        keptText = box->toPlainText();
        dialog.findChild<QDateEdit*>(QStringLiteral("日期框1"))->setDate(QDate(2006, 5, 4));
        box->clear();
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
        dialog.close();
    });
    press(QStringLiteral("添加"));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[0].text.startsWith(QStringLiteral("对不起，每天只能添加一条记事")));
    EXPECT_EQ(messages()[0].title, infoTitle);
    EXPECT_EQ(keptText, QStringLiteral("另一段"));
    EXPECT_EQ(messages()[1].text, QStringLiteral("请输入记事内容！"));
    EXPECT_EQ(listed(), QStringList({ "2006-05-03" }));
    // The refused add did not overwrite the existing entry for that day.
    EXPECT_EQ(*diary::entryText(admin, QStringLiteral("2006-05-03")), QStringLiteral("已有"));
}

TEST_F(DiaryTest, ATypedDateGoesWhollyIntoTheDateBoxAndItsCommitMovesTheFocusToTheText)
{
    // How the operator comes into the date box, and how he commits the date.
    enum Entry { TabbedInto, ClickedAtItsStart, AllSelected, FromTheCalendar };
    enum Commit { Enter, Tab, Chosen };
    // Every case uses a different date, so the one-entry-per-day rule never refuses a case.
    struct Case
    {
        Entry entry;
        Commit commit;
        QDate date;
    } cases[] = { { TabbedInto, Enter, QDate(2006, 5, 3) }, { ClickedAtItsStart, Tab, QDate(2006, 5, 4) },
        { AllSelected, Enter, QDate(2006, 5, 5) }, { FromTheCalendar, Chosen, QDate(2006, 5, 6) } };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.entry));
        // c is captured by reference, which is sound because press() below opens and finishes the
        // dialog within the same iteration.
        ui::testing::expectDialog([&c](QWidget& dialog) {
            auto* date = dialog.findChild<QDateEdit*>(QStringLiteral("日期框1"));
            auto* box = dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
            // Each key goes where the focus is, as a person's typing does.
            const auto type = [&dialog](const QString& keys) {
                for (const QChar key : keys)
                    QTest::keyClick(dialog.focusWidget(), key.toLatin1());
            };
            // Key clicks go to the focus widget, which only follows focus changes while the dialog
            // is the active window.
            QApplication::setActiveWindow(&dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QLineEdit* dateText = date->findChild<QLineEdit*>();
            switch (c.entry) {
            case TabbedInto: // the box selects its first part, the year
                date->setFocus(Qt::TabFocusReason);
                break;
            case ClickedAtItsStart:
                date->setFocus(Qt::MouseFocusReason);
                // A click at x=3 puts the cursor at the start of the date text.
                QTest::mouseClick(dateText, Qt::LeftButton, {}, QPoint(3, dateText->height() / 2));
                break;
            case AllSelected:
                date->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(dialog.focusWidget(), Qt::Key_A, Qt::ControlModifier);
                break;
            case FromTheCalendar:
                // Emitting the calendar's clicked signal stands for the operator choosing a day in
                // the popup, with no typing and no commit key.
                emit date->calendarWidget()->clicked(c.date);
                break;
            }
            if (c.commit != Chosen) {
                type(c.date.toString(QStringLiteral("yyyy-MM-dd")));
                // After all ten characters the focus is still in the date box, so no digit spilled
                // into the text box.
                EXPECT_EQ(dialog.focusWidget(), date);
                QTest::keyClick(dialog.focusWidget(), c.commit == Enter ? Qt::Key_Return : Qt::Key_Tab);
            }
            // Committing the date, whichever way, moves the focus to the text box, possibly after
            // a queued event, hence the wait.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.focusWidget() == box; }));
            EXPECT_EQ(date->date(), c.date);
            EXPECT_EQ(box->toPlainText(), QString());
            type(QStringLiteral("note"));
            ui::testing::setNextMessageAnswer(ui::answers::Ok); // 完成添加！
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
            dialog.close();
        });
        press(QStringLiteral("添加"));
        // entryText returns an optional; comparing it with a string is true only if the entry
        // exists and has that text.
        EXPECT_EQ(diary::entryText(admin, c.date.toString(QStringLiteral("yyyy-MM-dd"))), QStringLiteral("note"));
    }
}

TEST_F(DiaryTest, SortingListsTheNewestDateFirstAndKeepsTheOwnerMarkOnTheFirstRecord)
{
    // The records are in the order 05-03, 05-01, 05-02, the same mixed order used in the adding
    // test.
    addDirectly("2006-05-03", "三号");
    addDirectly("2006-05-01", "一号");
    addDirectly("2006-05-02", "二号");
    open();
    press(QStringLiteral("时间排序"));
    EXPECT_EQ(listed(), QStringList({ "2006-05-03", "2006-05-02", "2006-05-01" }));
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("三号"));
    // The sort's working table is gone afterwards.
    EXPECT_FALSE(RecordTable::tableExists(datastore::dataPath(diary::sortTableName)));
    // Sorting rewrote the records, yet the owner's name is still on record 1 and on no other.
    EXPECT_EQ(ownerMarkOf(1), admin);
    EXPECT_EQ(ownerMarkOf(2), QString());
    EXPECT_EQ(ownerMarkOf(3), QString());
    EXPECT_EQ(diary::checkOwnerMark(admin), diary::OwnerCheck::Owner);
}

TEST_F(DiaryTest, DeletingTheFirstEntryHandsTheOwnerMarkOnSoTheOwnerStillGetsIn)
{
    addDirectly("2006-05-01", "一号");
    addDirectly("2006-05-02", "二号");
    open();
    // With the newest record first, row 0 is 05-02 and row 1 is 05-01, the first record and the
    // holder of the mark.
    dates()->setCurrentRow(1); // 2006-05-01, the first record
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    press(QStringLiteral("删除"));
    EXPECT_EQ(messages().last().text, QStringLiteral("确实要删除此记录吗？"));
    EXPECT_EQ(listed(), QStringList({ "2006-05-02" }));
    // The mark moved to the record that became first, so the owner check still passes.
    EXPECT_EQ(ownerMarkOf(1), admin);
    EXPECT_EQ(diary::checkOwnerMark(admin), diary::OwnerCheck::Owner);
}

TEST_F(DiaryTest, DeletingTheOnlyEntryLeavesAnEmptyListAndTextAndCancelKeepsIt)
{
    addDirectly("2006-05-01", "一号");
    open();
    // Cancel at the confirmation leaves the only entry in place.
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    press(QStringLiteral("删除"));
    EXPECT_EQ(listed(), QStringList({ "2006-05-01" }));
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    press(QStringLiteral("删除"));
    EXPECT_EQ(dates()->count(), 0);
    EXPECT_TRUE(text()->toPlainText().isEmpty());
    // Nothing left to delete: it says so and asks nothing.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    press(QStringLiteral("删除"));
    EXPECT_EQ(messages().last().flags, 64);
    EXPECT_EQ(messages().last().text, QStringLiteral("请先在左边的日期列表中选择要删除的日记！"));
}

TEST_F(DiaryTest, ModifyWritesTheTextAndWithNothingChosenSaysSo)
{
    open();
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    press(QStringLiteral("修改"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QStringLiteral("请先在左边的日期列表中选择要修改的日记！"));

    // The first window is closed and deleted here; open() below replaces window, so TearDown
    // deletes only the second one.
    window->close();
    delete window;
    addDirectly("2006-05-01", "一号");
    open();
    text()->setPlainText(QStringLiteral("一号，改过"));
    // Two answers are queued, one for each message this press shows; the last of them is 完成修改！.
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    press(QStringLiteral("修改"));
    EXPECT_EQ(messages().last().text, QStringLiteral("完成修改！"));
    EXPECT_EQ(*diary::entryText(admin, QStringLiteral("2006-05-01")), QStringLiteral("一号，改过"));
    EXPECT_EQ(ownerMarkOf(1), admin);
}

TEST_F(DiaryTest, ChangedTextIsNotDroppedSilentlyWhenAnotherDateIsChosenOrTheWindowCloses)
{
    addDirectly("2006-05-01", "一号");
    addDirectly("2006-05-02", "二号");
    open();
    ASSERT_EQ(text()->toPlainText(), QStringLiteral("二号"));
    // Typed, as the operator changes a text (a text set whole counts as unchanged).
    const auto typeAtTheEnd = [this](const QString& keys) {
        text()->moveCursor(QTextCursor::End);
        QTest::keyClicks(text(), keys);
    };
    typeAtTheEnd(QStringLiteral(" unsaved"));

    // Cancel stays on the changed entry.
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    dates()->setCurrentRow(1);
    // Cancel puts the selection back on row 0, possibly after the event that moved it, so the test
    // waits for it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return dates()->currentRow() == 0; })) << dates()->currentRow();
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("二号 unsaved"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("2006-05-02的日记已经改动，还没有保存。要保存吗？"));
    // Each unsaved-change question is checked for the exact text and the same flags.
    EXPECT_EQ(messages().last().flags, 35);

    // Yes saves it, then shows the chosen one.
    ui::testing::setNextMessageAnswer(ui::answers::Yes);
    // With Yes the changed 05-02 text is saved before 05-01 is shown.
    dates()->setCurrentRow(1);
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("一号"));
    EXPECT_EQ(*diary::entryText(admin, QStringLiteral("2006-05-02")), QStringLiteral("二号 unsaved"));

    // Closing asks too; Cancel keeps the window open, No drops the change.
    typeAtTheEnd(QStringLiteral(" unsaved"));
    ui::testing::setNextMessageAnswer(ui::answers::Cancel);
    // A cancelled close returns false and the window stays open.
    EXPECT_FALSE(window->close());
    ui::testing::setNextMessageAnswer(ui::answers::No);
    // The accepted close below must not delete the window, because TearDown deletes it again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(window->close());
    // Four messages in all: two from changing the date and two from the close attempts.
    EXPECT_EQ(messages().size(), 4);
    EXPECT_EQ(*diary::entryText(admin, QStringLiteral("2006-05-01")), QStringLiteral("一号"));
}

TEST_F(DiaryTest, QueriesByDateRangeInEitherOrderAndByKeywordWithLetterCase)
{
    addDirectly("2006-05-03", "Meeting at three");
    addDirectly("2006-05-01", "meeting at one");
    addDirectly("2006-05-02", "nothing");
    addDirectly("2006-04-30", "before");
    open();

    struct Case
    {
        int mode;
        QDate from, to;
        QString keyword;
        QStringList expected;
    };
    // Records in order are 05-03, 05-01, 05-02 and 04-30, so the date list reads 04-30, 05-02,
    // 05-01, 05-03. A range given backwards matches the same days, and results keep list order.
    // "Meeting" matches only 05-03 because letter case counts. "会议" matches nothing and leaves an
    // empty list.
    const QList<Case> cases = {
        { 0, QDate(2006, 5, 3), QDate(2006, 5, 1), {}, { "2006-05-02", "2006-05-01", "2006-05-03" } },
        { 0, QDate(2006, 5, 2), QDate(2006, 5, 2), {}, { "2006-05-02" } },
        { 1, {}, {}, QStringLiteral("Meeting"), { "2006-05-03" } },
        { 1, {}, {}, QStringLiteral("at "), { "2006-05-01", "2006-05-03" } },
        { 1, {}, {}, QStringLiteral("会议"), {} },
    };
    for (const Case& c : cases) {
        ui::testing::expectDialog([&c](QWidget& dialog) {
            // Row 0 of the mode list is the date range, row 1 the keyword; date queries are
            // started with 按钮1 and keyword queries with Enter.
            dialog.findChild<QListWidget*>(QStringLiteral("列表框1"))->setCurrentRow(c.mode);
            if (c.mode == 0) {
                dialog.findChild<QDateEdit*>(QStringLiteral("日期框1"))->setDate(c.from);
                dialog.findChild<QDateEdit*>(QStringLiteral("日期框2"))->setDate(c.to);
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
            } else {
                auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
                box->setText(c.keyword);
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        press(QStringLiteral("查询"));
        EXPECT_EQ(listed(), c.expected) << c.keyword.toStdString();
        // A query result is shown on a cyan list, and sorting is disabled while it is shown.
        EXPECT_EQ(dates()->palette().color(QPalette::Base), QColor(0, 255, 255));
        EXPECT_FALSE(window->toolButton(QStringLiteral("时间排序"))->isEnabled());
    }
    // 浏览全部 brings back all four entries, the white list and sorting.
    press(QStringLiteral("浏览全部"));
    EXPECT_EQ(listed().size(), 4);
    EXPECT_EQ(dates()->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_TRUE(window->toolButton(QStringLiteral("时间排序"))->isEnabled());
}

// The diary in each interface style (无风格, blue, green, silver).
class DiaryInEveryStyle : public DiaryTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        // The style is applied after the base SetUp and reset to no theme after the base TearDown,
        // so other tests start unstyled.
        interfacestyle::applyVisualTheme(GetParam());
    }
    void TearDown() override
    {
        DiaryTest::TearDown();
        interfacestyle::applyVisualTheme(interfacestyle::NoTheme);
    }
};

// The list of dates shows cyan while it lists a query's result and white for the whole diary, as it is
// drawn on the screen in every style.
TEST_P(DiaryInEveryStyle, TheDateListShowsCyanAfterAQueryAndWhiteForTheWholeDiary)
{
    addDirectly("2006-05-03", "Meeting at three");
    addDirectly("2006-05-01", "nothing");
    open();
    // The list's face below its rows.
    const auto shownColour = [this] {
        // The visible colour is taken from a repainted grab of the viewport, 6 pixels above its
        // bottom edge at the centre. With two entries that point lies below the rows, so the
        // list's base colour shows there.
        QWidget* face = dates()->viewport();
        face->repaint();
        const QImage shot = face->grab().toImage();
        return QColor(shot.pixel(shot.width() / 2, shot.height() - 6));
    };
    EXPECT_EQ(shownColour(), QColor(255, 255, 255));
    ui::testing::expectDialog([](QWidget& dialog) {
        dialog.findChild<QListWidget*>(QStringLiteral("列表框1"))->setCurrentRow(1);
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        box->setText(QStringLiteral("Meeting"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    press(QStringLiteral("查询"));
    ASSERT_EQ(listed(), QStringList { "2006-05-03" });
    EXPECT_EQ(shownColour(), QColor(0, 255, 255));
    press(QStringLiteral("浏览全部"));
    ASSERT_EQ(listed().size(), 2);
    EXPECT_EQ(shownColour(), QColor(255, 255, 255));
}

std::string styleName(const ::testing::TestParamInfo<int>& info)
{
    const char* const names[] = { "Plain", "Blue", "Green", "Silver" };
    // The index is the test parameter, 0 to 3, the same values the instantiation passes.
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Styles, DiaryInEveryStyle, ::testing::Values(0, 1, 2, 3), styleName);

TEST_F(DiaryTest, EachQueryModeShowsItsOwnGroupInTheSamePlaceUnderTheModeList)
{
    open();
    bool looked = false;
    ui::testing::expectDialog([&looked](QWidget& dialog) {
        auto* modes = dialog.findChild<QListWidget*>(QStringLiteral("列表框1"));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("标签1"));
        auto* dateGroup = dialog.findChild<QGroupBox*>(QStringLiteral("分组框1"));
        auto* keywordGroup = dialog.findChild<QGroupBox*>(QStringLiteral("分组框2"));
        auto* keyword = dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        const auto area = [&dialog](QWidget* w) { return QRect(w->mapTo(&dialog, QPoint()), w->size()); };
        ASSERT_TRUE(modes && label && dateGroup && keywordGroup && keyword);

        EXPECT_EQ(modes->currentRow(), 0);
        EXPECT_TRUE(dateGroup->isVisible());
        EXPECT_FALSE(keywordGroup->isVisible());
        // The date group's place is recorded, so the keyword group can be compared with it.
        const QRect dateArea = area(dateGroup);

        modes->setCurrentRow(1);
        // Processing events lets the mode change show and hide the groups before they are checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(dateGroup->isVisible());
        ASSERT_TRUE(keywordGroup->isVisible());
        EXPECT_EQ(area(keywordGroup), dateArea);
        EXPECT_FALSE(area(keywordGroup).intersects(area(label)));
        EXPECT_FALSE(area(keywordGroup).intersects(area(modes)));
        EXPECT_GE(keyword->height(), keyword->sizeHint().height());
        EXPECT_TRUE(area(keywordGroup).contains(area(keyword)));
        // Choosing keyword mode puts the focus in the keyword box, ready for typing.
        EXPECT_EQ(dialog.focusWidget(), keyword);

        modes->setCurrentRow(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dateGroup->isVisible());
        EXPECT_FALSE(keywordGroup->isVisible());
        EXPECT_EQ(area(dateGroup), dateArea);
        looked = true;
        dialog.close();
    });
    press(QStringLiteral("查询"));
    EXPECT_TRUE(looked);
}

class DiaryPasswordTest : public DiaryTest
{
protected:
    void enterWith(const QString& password)
    {
        auto* w = new DiaryPasswordWindow;
        // The window is registered as loaded, which is how findLoadedWindow and isWindowLoaded
        // find windows later.
        ui::loadIndependent(w);
        w->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(password);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
        // Events are processed so the click's effects, such as opening the diary, have happened
        // when the test checks them.
        QApplication::processEvents();
    }
    DiaryWindow* openedDiary()
    {
        return qobject_cast<DiaryWindow*>(ui::findLoadedWindow(QStringLiteral("DiaryWindow")));
    }

    void TearDown() override
    {
        // Deleting one window may delete others of the list: each is deleted only while it still lives.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows) {
            if (w
                && (w->objectName() == QLatin1String("DiaryWindow")
                    || w->objectName() == QLatin1String("DiaryPasswordWindow")))
                delete w.data();
        }
        DiaryTest::TearDown();
    }
};

TEST_F(DiaryPasswordTest, TheLoginPasswordOpensTheDiaryAndAWrongOneDoesNot)
{
    // The administrator's installation password is the login password that opens the diary.
    const QString password = InstallationSettings::get().initialAdministratorPassword;
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    enterWith(password + QStringLiteral("x"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QStringLiteral("密码输入错误！"));
    EXPECT_EQ(messages()[0].flags, 64);
    EXPECT_EQ(openedDiary(), nullptr);
    // After a wrong password the gate stays loaded, so the operator can try again.
    EXPECT_TRUE(ui::isWindowLoaded(QStringLiteral("DiaryPasswordWindow")));

    QWidget* passwordWindow = ui::findLoadedWindow(QStringLiteral("DiaryPasswordWindow"));
    passwordWindow->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(password);
    QTest::mouseClick(passwordWindow->findChild<QPushButton*>(QStringLiteral("超级按钮1")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return openedDiary() != nullptr; }));
    EXPECT_TRUE(QTest::qWaitFor([] { return !ui::isWindowLoaded(QStringLiteral("DiaryPasswordWindow")); }));
    EXPECT_TRUE(diary::diaryExists(admin)); // a new diary was created by the window
}

TEST_F(DiaryPasswordTest, ADiaryWithoutTheOperatorsMarkStaysClosed)
{
    ASSERT_TRUE(operators::addOperator(QStringLiteral("李四"), QStringLiteral("abc")));
    // The diary logic works for whoever is the current operator, so the second operator is made
    // current before their diary is created.
    programState().currentOperatorName = QStringLiteral("李四");
    ASSERT_EQ(diary::createDiary(QStringLiteral("李四")), true);
    ASSERT_EQ(diary::addEntry(QStringLiteral("李四"), QStringLiteral("2006-05-01"), QStringLiteral("x")),
        diary::AddResult::Added);
    // Another operator's diary copied over his.
    addDirectly("2006-05-01", "y");
    // Both diary files (.edb and .edt) are replaced by copies of admin's, so the diary opens but
    // its first record holds admin's mark.
    ASSERT_TRUE(QFile::remove(*diary::diaryPath(QStringLiteral("李四")) + QStringLiteral(".edb")));
    ASSERT_TRUE(QFile::remove(*diary::diaryPath(QStringLiteral("李四")) + QStringLiteral(".edt")));
    ASSERT_TRUE(QFile::copy(*diary::diaryPath(admin) + QStringLiteral(".edb"),
        *diary::diaryPath(QStringLiteral("李四")) + QStringLiteral(".edb")));
    ASSERT_TRUE(QFile::copy(*diary::diaryPath(admin) + QStringLiteral(".edt"),
        *diary::diaryPath(QStringLiteral("李四")) + QStringLiteral(".edt")));

    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    enterWith(QStringLiteral("abc"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QStringLiteral("系统在读取日记信息时发现错误！"));
    EXPECT_EQ(messages()[0].flags, 0);
    // A foreign mark keeps the diary closed and closes the gate as well.
    EXPECT_EQ(openedDiary(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([] { return !ui::isWindowLoaded(QStringLiteral("DiaryPasswordWindow")); }));
}

TEST_F(DiaryPasswordTest, ADamagedDiaryIsNamedWithItsFileBehindTheGateAndWithoutIt)
{
    const auto isDamageReport = [this](const ui::testing::ShownMessage& m) {
        return m.text.contains(QStringLiteral("记事本/") + admin) && m.text.contains(QStringLiteral(".edt"))
            && m.text.contains(QStringLiteral("数据恢复")) && m.flags == 16;
    };
    // The memo file holds the texts and the owner mark: cut to its first bytes, or cut in half.
    for (const qint64 keep : { qint64(64), qint64(-2) }) {
        SCOPED_TRACE(keep);
        ui::testing::reset();
        diary::createDiary(admin);
        // Twenty long entries make the memo file large, so half of it still ends partway through
        // the entries.
        for (int day = 1; day <= 20; ++day) {
            const QByteArray date = QStringLiteral("2006-05-%1").arg(day, 2, 10, QLatin1Char('0')).toUtf8();
            addDirectly(date.constData(), QByteArray("日记").repeated(400).constData());
        }
        QFile memo(*diary::diaryPath(admin) + QStringLiteral(".edt"));
        ASSERT_TRUE(memo.resize(keep > 0 ? keep : memo.size() / -keep)) << memo.errorString().toStdString();

        // Behind the gate: the damage, never the message for someone else's diary.
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        enterWith(InstallationSettings::get().initialAdministratorPassword);
        // If the damage is not noticed at the gate, the diary opens and every row is chosen so
        // each entry is read. Either way exactly one damage report must appear.
        if (DiaryWindow* behind = openedDiary()) {
            auto* list = behind->findChild<QListWidget*>(QStringLiteral("列表框1"));
            for (int row = 1; row < list->count(); ++row)
                list->setCurrentRow(row);
            delete behind;
        }
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(isDamageReport(messages()[0])) << messages()[0].text.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([] { return !ui::isWindowLoaded(QStringLiteral("DiaryPasswordWindow")); }));

        // Without the gate the diary window tells the same, once, however many of its entries are chosen.
        ui::testing::reset();
        ui::testing::setNextMessageAnswer(ui::answers::Ok);
        auto* diaryWindow = new DiaryWindow;
        ui::loadIndependent(diaryWindow);
        auto* list = diaryWindow->findChild<QListWidget*>(QStringLiteral("列表框1"));
        for (int row = 1; row < list->count(); ++row)
            list->setCurrentRow(row);
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(isDamageReport(messages()[0])) << messages()[0].text.toStdString();
        delete diaryWindow;
        // Both files are removed so the next pass starts from a fresh diary.
        QFile::remove(*diary::diaryPath(admin) + QStringLiteral(".edb"));
        QFile::remove(*diary::diaryPath(admin) + QStringLiteral(".edt"));
    }
}

TEST_F(DiaryTest, AnOperatorNameThatWouldLeaveTheFolderGetsNoDiary)
{
    // A name with "../" would put the diary file outside the data folder.
    programState().currentOperatorName = QStringLiteral("../x");
    ui::testing::setNextMessageAnswer(ui::answers::Ok);
    open();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_FALSE(QFile::exists(datastore::dataPath(QStringLiteral("x.edb"))));
    // diaryPath gives no path at all for such a name, so no diary file can be made for it.
    EXPECT_FALSE(diary::diaryPath(QStringLiteral("../x")).has_value());
}

} // namespace
