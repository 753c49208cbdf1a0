/*
 * Tests the exit procedure: the exit and backup questions as the kqzt.ini settings switch them,
 * the deletion of the working files, and the backup onto a drive C. The drive is mapped through
 * MATCHDESK_DRIVES to a temporary folder. ExitProcedure calls runExitProcedure directly with
 * queued answers and checks the messages shown, the requested program end and the files.
 * ExitOverOpenWindows closes the real main window over a diary with unsaved text and a member card
 * with an unsaved portrait, to check that those windows' questions come between the exit and
 * backup questions.
 */
#include "common/records/RecordTable.h"
#include "common/ui/CameraCapture.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/DataStore.h"
#include "foundation/windows/BackupWindow.h"
#include "members/windows/ExitProcedure.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"
#include "members/windows/MemberPhotoWindow.h"
#include "tests/common/ReadOnlyFolder.h"
#include "tests/members/MemberFixture.h"
#include "tests/members/MemberFixtures.h"
#include "tests/support/TestSupport.h"
#include "tools/logic/Diary.h"
#include "tools/windows/DiaryWindow.h"

#include <QAction>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace testing_ui = ui::testing;

namespace {

// The backup the program's wiring gives the exit.
const ExitBackup exitBackup = [](const QString& driveLetter) { backupToDrive(driveLetter); };

// The exit question shown when the exit prompt is on.
const QString exitQuestion = QStringLiteral("真的要退出吗？");
// The backup question shown when the backup prompt is on.
const QString backupQuestion = QStringLiteral("需要备份吗？会员资料将备份到C盘！");

// The fourteen working files, as the data store names them.
const QStringList workingFiles { QStringLiteral("备份数据库.edb"), QStringLiteral("备份数据库.edt"),
    QStringLiteral("cxk.edb"), QStringLiteral("lsk.edb"), QStringLiteral("lsk.edt"), QStringLiteral("姓名库.edb"),
    QStringLiteral("生日提醒.edb"), QStringLiteral("导出库.edb"), QStringLiteral("打印库.edb"),
    QStringLiteral("打印库.edt"), QStringLiteral("打印预备库.edb"), QStringLiteral("打印预备库.edt"),
    QStringLiteral("排序库.edb"), QStringLiteral("排序库.edt") };

class ExitProcedure : public WindowTest
{
protected:
    // Maps drive c to a folder inside m_drive and creates each working file empty, so the tests
    // can see whether the exit deletes them.
    void SetUp() override
    {
        WindowTest::SetUp();
        QDir().mkpath(driveC());
        qputenv("MATCHDESK_DRIVES", QStringLiteral("c=%1").arg(driveC()).toUtf8());
        for (const QString& name : workingFiles) {
            QFile f(data.file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        // Drops the mapping so later tests don't see the temporary drive.
        qunsetenv("MATCHDESK_DRIVES");
        WindowTest::TearDown();
    }
    QString driveC() const { return m_drive.path() + QStringLiteral("/c"); }
    QString backupFolder() const { return driveC() + QStringLiteral("/鸿雁卷宗台账备份"); }

    QTemporaryDir m_drive;
};

// The texts of every recorded message, in the order they were shown.
QStringList shownTexts()
{
    QStringList texts;
    for (const auto& message : testing_ui::shownMessages())
        texts << message.text;
    return texts;
}

} // namespace

TEST_F(ExitProcedure, QuestionsFollowTheSettings)
{
    // answers are queued in order and questions lists the expected texts. Only an exact 是 turns a
    // question on. Case two ends with no question at all, and the last case ends nothing because
    // the exit is cancelled and the backup is never asked.
    struct Case
    {
        std::optional<QString> exitSetting; // nothing: the key is missing
        std::optional<QString> backupSetting;
        QList<int> answers;
        QStringList questions;
        bool ends;
    } cases[] = {
        // Without kqzt.ini both are asked.
        { std::nullopt, std::nullopt, { ui::answers::Ok, ui::answers::Cancel }, { exitQuestion, backupQuestion },
            true },
        { QStringLiteral("否"), QStringLiteral("否"), {}, {}, true },
        { QStringLiteral("是"), QStringLiteral("否"), { ui::answers::Ok }, { exitQuestion }, true },
        // A blank after 是 counts as not 是.
        { QStringLiteral("是 "), QStringLiteral("是"), { ui::answers::Cancel }, { backupQuestion }, true },
        { QStringLiteral("是"), QStringLiteral("是"), { ui::answers::Cancel }, { exitQuestion }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitSetting.value_or(QStringLiteral("-")).toStdString() + "/"
            + c.backupSetting.value_or(QStringLiteral("-")).toStdString());
        testing_ui::reset();
        testing_ui::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected dialog: " << description.toStdString(); });
        // Removes kqzt.ini so a nullopt setting really means a missing key.
        QFile::remove(datastore::iniPath());
        if (c.exitSetting)
            datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("退出提示"), *c.exitSetting);
        if (c.backupSetting)
            datastore::writeSetting(QStringLiteral("杂项"), QStringLiteral("备份提示"), *c.backupSetting);
        for (int answer : c.answers)
            testing_ui::setNextMessageAnswer(answer);

        EXPECT_EQ(runExitProcedure(nullptr, exitBackup), c.ends);
        EXPECT_EQ(shownTexts(), c.questions);
        for (const auto& message : testing_ui::shownMessages()) {
            // Every question carries the same flags and title.
            EXPECT_EQ(message.flags, 49);
            EXPECT_EQ(message.title, QStringLiteral("提示信息："));
        }
        EXPECT_EQ(testing_ui::programEndRequested(), c.ends ? std::optional<int>(0) : std::nullopt);
        // No case accepts the backup, so the backup folder must never appear.
        EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    }
}

TEST_F(ExitProcedure, TheWorkingFilesGoEvenWhenTheExitIsRefused)
{
    // The query-result table is not one of the working files. It must survive the exit with its
    // row count unchanged.
    const QString queryTable = data.file("查询库.edb");
    ASSERT_TRUE(QFile::exists(queryTable));
    records::RecordTable query;
    ASSERT_TRUE(query.open(datastore::dataPath(datastore::queryResultTable)));
    const int rows = query.recordCount();
    query.close();

    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    // Cancelling the first question refuses the exit, yet every working file is already gone.
    EXPECT_FALSE(runExitProcedure(nullptr, exitBackup));
    EXPECT_FALSE(testing_ui::programEndRequested().has_value());
    for (const QString& name : workingFiles)
        EXPECT_FALSE(QFile::exists(data.file(name))) << name.toStdString();
    ASSERT_TRUE(query.open(datastore::dataPath(datastore::queryResultTable)));
    EXPECT_EQ(query.recordCount(), rows);

    // With the files already gone the next exit goes on without a word about them.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    EXPECT_TRUE(runExitProcedure(nullptr, exitBackup));
    EXPECT_EQ(testing_ui::programEndRequested(), std::optional<int>(0));
}

TEST_F(ExitProcedure, AcceptingTheBackupWritesItToDriveC)
{
    // Three OK answers: exit, backup and the success notice. The notice is the third message
    // shown.
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok); // 数据备份成功！
    EXPECT_TRUE(runExitProcedure(nullptr, exitBackup));
    EXPECT_EQ(shownTexts(), (QStringList { exitQuestion, backupQuestion, QStringLiteral("数据备份成功！") }));
    // The backup folder on the mapped drive must hold the 数据库 and dlmm tables.
    EXPECT_TRUE(records::RecordTable::tableExists(backupFolder() + QStringLiteral("/数据库")));
    EXPECT_TRUE(records::RecordTable::tableExists(backupFolder() + QStringLiteral("/dlmm")));
    EXPECT_EQ(testing_ui::programEndRequested(), std::optional<int>(0));
}

TEST_F(ExitProcedure, AFailedBackupStillEndsTheProgram)
{
    // Makes drive C read-only so the backup can't create its folder. The test is skipped where
    // that can't be done.
    ReadOnlyFolder locked(driveC());
    if (!locked.active())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    testing_ui::setNextMessageAnswer(ui::answers::Ok); // 数据备份失败
    EXPECT_TRUE(runExitProcedure(nullptr, exitBackup));
    // The failure message names what could not be created, ends with the permission reason and
    // carries flags 16. The program still ends with code 0.
    EXPECT_TRUE(shownTexts().value(2).startsWith(QStringLiteral("数据备份失败\n无法建立")));
    EXPECT_TRUE(shownTexts().value(2).endsWith(QStringLiteral("：没有访问权限")))
        << shownTexts().value(2).toStdString();
    EXPECT_EQ(testing_ui::shownMessages().value(2).flags, 16);
    EXPECT_EQ(testing_ui::programEndRequested(), std::optional<int>(0));
}

namespace {

// The exit as the operator meets it: the real main window, closed as its title bar closes it, over the
// windows it opened.
class ExitOverOpenWindows : public MemberWindowTest
{
protected:
    // The drive mapping is set up before the main window opens, and unexpected dialogs fail the
    // test.
    void SetUp() override
    {
        MemberWindowTest::SetUp();
        QDir().mkpath(m_drive.path() + QStringLiteral("/c"));
        qputenv("MATCHDESK_DRIVES", QStringLiteral("c=%1/c").arg(m_drive.path()).toUtf8());
        testing_ui::setUnexpectedDialogHandler(
            [](const QString& description) { ADD_FAILURE() << "unexpected dialog: " << description.toStdString(); });
        main = openMainWindow();
    }
    void TearDown() override
    {
        // Switches the test camera off again, since the card test turns it on.
        CameraCapture::setTestCameraPresent(false);
        qunsetenv("MATCHDESK_DRIVES");
        MemberWindowTest::TearDown();
    }

    // Creates the operator's diary with one stored entry, opens it through the 日记本 menu and types
    // " UNSAVED" at the end of its text. This leaves the window with a change that is not saved.
    // It returns null and records a failure when no diary window was loaded.
    DiaryWindow* openDiaryWithChangedText()
    {
        const QString name = programState().currentOperatorName;
        EXPECT_TRUE(diary::createDiary(name));
        EXPECT_EQ(
            diary::addEntry(name, QStringLiteral("2026-12-01"), QStringLiteral("stored")), diary::AddResult::Added);
        main->menuAction(QStringLiteral("日记本"))->trigger();
        auto* window = qobject_cast<DiaryWindow*>(ui::findLoadedWindow(QStringLiteral("DiaryWindow")));
        if (!window) {
            ADD_FAILURE() << "日记本 opened no diary";
            return nullptr;
        }
        auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral(" UNSAVED"));
        return window;
    }
    QString storedText() const
    {
        return diary::entryText(programState().currentOperatorName, QStringLiteral("2026-12-01"))
            .value_or(QStringLiteral("<none>"));
    }

    QTemporaryDir m_drive;
    // A QPointer so a test can see that the window was deleted after it closed.
    QPointer<MainWindow> main; // deleted when it closes
};

const QString diaryQuestion = QStringLiteral("2026-12-01的日记已经改动，还没有保存。要保存吗？");

} // namespace

TEST_F(ExitOverOpenWindows, ACancelOfTheDiarysQuestionKeepsTheProgramRunningBeforeTheBackupQuestion)
{
    QPointer<DiaryWindow> diaryWindow = openDiaryWithChangedText();
    ASSERT_TRUE(diaryWindow);
    // The exit is confirmed, then the diary's question is cancelled. The close must fail before
    // the backup question is reached, and both windows stay open.
    testing_ui::setNextMessageAnswer(ui::answers::Ok); // 真的要退出吗？
    testing_ui::setNextMessageAnswer(ui::answers::Cancel); // the diary's question
    EXPECT_FALSE(main->close());
    EXPECT_EQ(shownTexts(), (QStringList { exitQuestion, diaryQuestion }));
    EXPECT_FALSE(testing_ui::programEndRequested().has_value());
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(diaryWindow && diaryWindow->isVisible());
    // In front, where the operator goes on with the text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == diaryWindow.data(); }));
    EXPECT_TRUE(diaryWindow->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"))->toPlainText().endsWith(" UNSAVED"));
    // Nothing was saved: the stored entry still reads as before the typing.
    EXPECT_EQ(storedText(), QStringLiteral("stored"));
}

TEST_F(ExitOverOpenWindows, TheDiaryTextSavedOnTheWayOutIsStoredAndTheProgramEnds)
{
    // Yes saves the typed text on the way out and No drops it. Either way the program ends after
    // the backup question.
    struct Case
    {
        int answer;
        QString stored;
    } cases[]
        = { { ui::answers::Yes, QStringLiteral("stored UNSAVED") }, { ui::answers::No, QStringLiteral("stored") } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        testing_ui::reset();
        // The previous round's close deleted the main window, so each round opens a fresh one.
        if (!main)
            main = openMainWindow();
        QPointer<DiaryWindow> diaryWindow = openDiaryWithChangedText();
        ASSERT_TRUE(diaryWindow);
        testing_ui::setNextMessageAnswer(ui::answers::Ok); // 真的要退出吗？
        testing_ui::setNextMessageAnswer(c.answer); // the diary's question
        testing_ui::setNextMessageAnswer(ui::answers::Cancel); // no backup
        EXPECT_TRUE(main->close());
        EXPECT_EQ(shownTexts(), (QStringList { exitQuestion, diaryQuestion, backupQuestion }));
        EXPECT_EQ(testing_ui::programEndRequested(), std::optional<int>(0));
        EXPECT_FALSE(diaryWindow && diaryWindow->isVisible());
        EXPECT_EQ(storedText(), c.stored);
        // The next round starts from a diary of one stored entry again, under a new main window.
        QFile::remove(*diary::diaryPath(programState().currentOperatorName) + QStringLiteral(".edb"));
        QFile::remove(*diary::diaryPath(programState().currentOperatorName) + QStringLiteral(".edt"));
        // Runs the pending deferred deletes so the QPointer shows that the closed main window is
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(main);
    }
}

TEST_F(ExitOverOpenWindows, TheCardAsksAboutItsPortraitAndACancelThereKeepsTheProgramRunning)
{
    using namespace memberfixtures;
    addStoredMember(sampleMember(QStringLiteral("C1"), QStringLiteral("甲"), QByteArray("old-photo")));
    main->refreshMemberList();
    // The new member's row is selected so that the 档案卡 menu opens that member's card.
    main->setSelectedMemberRow(0);
    CameraCapture::setTestCameraPresent(true);
    const QString portraitQuestion = QStringLiteral("照相得到的照片还没有保存，关闭卡片将放弃这张照片。要关闭吗？");

    bool cardClosed = false;
    // The handler runs while the card window is shown, so the whole exit happens from inside it.
    // It opens the photo window with 按钮300, feeds one frame, captures it and takes it with 按钮2,
    // which leaves the card holding an unsaved portrait.
    testing_ui::expectDialog([&](QWidget& dialog) {
        auto& card = static_cast<MemberCardWindow&>(dialog);
        card.findChild<QPushButton*>(QStringLiteral("按钮300"))->click();
        ASSERT_TRUE(card.photoWindow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card.photoWindow()));
        CameraCapture::feedTestFrame(QImage(640, 480, QImage::Format_RGB32));
        card.photoWindow()->capture();
        card.photoWindow()->findChild<QPushButton*>(QStringLiteral("按钮2"))->click();
        ASSERT_TRUE(card.hasUnsavedPortrait());

        testing_ui::setNextMessageAnswer(ui::answers::Ok); // 真的要退出吗？
        testing_ui::setNextMessageAnswer(ui::answers::Cancel); // keep the portrait
        // First attempt: the exit is confirmed, then the portrait question is cancelled. The close
        // fails and the card and photo window stay visible.
        EXPECT_FALSE(main->close());
        EXPECT_EQ(shownTexts(), (QStringList { exitQuestion, portraitQuestion }));
        EXPECT_FALSE(testing_ui::programEndRequested().has_value());
        EXPECT_TRUE(card.isVisible());
        EXPECT_TRUE(card.photoWindow() && card.photoWindow()->isVisible());

        // Second attempt: the exit is confirmed, then the portrait is dropped, and Cancel skips
        // the backup. The program end is requested.
        testing_ui::setNextMessageAnswer(ui::answers::Ok); // 真的要退出吗？
        testing_ui::setNextMessageAnswer(ui::answers::Ok); // drop the portrait
        testing_ui::setNextMessageAnswer(ui::answers::Cancel); // no backup
        EXPECT_TRUE(main->close());
        // The first two messages belong to the first attempt, so only the messages from the third
        // on are compared.
        EXPECT_EQ(shownTexts().mid(2), (QStringList { exitQuestion, portraitQuestion, backupQuestion }));
        EXPECT_EQ(testing_ui::programEndRequested(), std::optional<int>(0));
        // Read inside the handler, while card still refers to the open window.
        cardClosed = !card.isVisible();
    });
    main->menuAction(QStringLiteral("档案卡"))->trigger();
    EXPECT_TRUE(cardClosed);
}
