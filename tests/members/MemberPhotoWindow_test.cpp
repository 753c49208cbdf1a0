/*
 * Tests the member photo window opened from a member card: moving the framing lines with arrow
 * keys, cropping a captured camera frame into a portrait, handing that portrait to the card, and
 * cleaning up afterwards. Each test starts with a simulated camera, two stored members, the main
 * window with the first member selected, and the card with its photo window already previewing.
 * Frames go in through CameraCapture::feedTestFrame, and capture() writes a.bmp and b.jpeg into
 * the data directory. Those files are what the card receives or refuses, and what closing the
 * windows deletes. Message boxes are answered in advance through ui::testing, and their texts and
 * flags are read back afterwards.
 */
#include "tests/common/UnreadableFile.h"
#include "tests/members/MemberFixtures.h"
#include "tests/support/TestSupport.h"

#include "app/CommandWiring.h"
#include "common/ui/CameraCapture.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberCardWindow.h"
#include "members/windows/MemberFormFields.h"
#include "members/windows/MemberPhotoWindow.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace memberfixtures;
namespace testing_ui = ui::testing;

namespace {

// Columns of a different colour every 10 pixels, so the crop's offset shows in its first column.
QImage stripedFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            frame.setPixel(x, y, qRgb((x / 10) * 7 % 256, 0, 0));
    return frame;
}

// Two members in the main list, the card over the first, the photo window opened from its 照相 button.
class MemberPhotoWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The simulated camera has to be present before the card opens the photo window, or the
        // preview asserted below would not start.
        CameraCapture::setTestCameraPresent(true);
        programState().currentOperatorName = QStringLiteral("管理员");
        // C1 is stored with the bytes "old-photo", which later tests expect the card to keep
        // whenever a portrait is refused. C2 has no photo and is the member that 下一记录 moves to.
        addStoredMember(sampleMember(QStringLiteral("C1"), QStringLiteral("甲"), QByteArray("old-photo")));
        addStoredMember(sampleMember(QStringLiteral("C2"), QStringLiteral("乙")));
        main.reset(newMainWindow());
        main->refreshMemberList();
        // Row 0 selects C1, so the card opened next shows C1.
        main->setSelectedMemberRow(0);
        card = std::make_unique<MemberCardWindow>(
            main.get(), main.get(), MemberCardWindow::ReportChoiceOpener(), main.get());
        card->show();
        // Clicking 按钮300 opens the photo window. The card then reports that window through
        // photoWindow().
        card->findChild<QPushButton*>(QStringLiteral("按钮300"))->click();
        photo = card->photoWindow();
        ASSERT_TRUE(photo);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(photo));
        ASSERT_TRUE(photo->camera()->isPreviewing());
    }
    void TearDown() override
    {
        // The card is released before the main window because main.get() was passed to its
        // constructor. The camera flag is switched off so that no later test inherits a present
        // camera.
        card.reset();
        main.reset();
        CameraCapture::setTestCameraPresent(false);
        WindowTest::TearDown();
    }
    void press(Qt::Key key, int times)
    {
        // Arrow keys reach the frame through the 编辑框1 line edit, so every press goes there.
        auto* box = photo->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        for (int i = 0; i < times; ++i)
            QTest::keyClick(box, key);
    }
    void trigger(const QString& caption)
    {
        // Actions are matched by caption, and every action on 工具条1 with that text is triggered.
        for (QAction* a : card->findChild<QToolBar*>(QStringLiteral("工具条1"))->actions())
            if (a->text() == caption)
                a->trigger();
    }

    std::unique_ptr<MainWindow> main;
    std::unique_ptr<MemberCardWindow> card;
    // The fixture does not own this window; the pointer is taken from the card after it opens the
    // window.
    MemberPhotoWindow* photo = nullptr;
};

TEST_F(MemberPhotoWindowTest, ArrowKeysMoveTheFrameWithinThePreview)
{
    // Traced limits: the left line starts at 53 and moves one pixel per press, 20 presses reach 33
    // and 29 more reach 4. Of the next 5 presses only one takes effect, so the left line stops at
    // 3. The gap of 167 between the lines is kept throughout, so 200 right presses stop with the
    // right line at 268 and the left line at 268 - 167 = 101.
    EXPECT_EQ(photo->frameLeft(), 53);
    press(Qt::Key_Left, 20);
    EXPECT_EQ(photo->frameLeft(), 33);
    EXPECT_EQ(photo->frameRight() - photo->frameLeft(), 167);
    press(Qt::Key_Left, 29);
    EXPECT_EQ(photo->frameLeft(), 4);
    press(Qt::Key_Left, 5);
    EXPECT_EQ(photo->frameLeft(), 3);
    press(Qt::Key_Right, 200);
    EXPECT_EQ(photo->frameRight(), 268);
    EXPECT_EQ(photo->frameLeft(), 101);
}

TEST_F(MemberPhotoWindowTest, CaptureCropsWhatTheLinesFrameFromAFrameOfAnySize)
{
    // A 640 x 480 frame is scaled to the 267 x 200 preview first (the same shape, so no cut).
    CameraCapture::feedTestFrame(stripedFrame(640, 480));
    photo->capture();
    const QImage portrait(data.file(QStringLiteral("a.bmp")));
    // The portrait is 165 wide while the gap between the lines is 167. With the left line at 53,
    // portrait column x is expected to equal preview column 50 + x, which the three sampled
    // columns check against the striped colours.
    ASSERT_EQ(portrait.size(), QSize(165, 200));
    const QImage preview = previewPicture(stripedFrame(640, 480), QSize(267, 200));
    for (int x : { 0, 80, 164 })
        EXPECT_EQ(portrait.pixel(x, 100), preview.pixel(50 + x, 100)) << x;
    EXPECT_FALSE(QImage(data.file(QStringLiteral("b.jpeg"))).isNull());
    // Each capture plays the shutter sound once.
    EXPECT_EQ(photo->shutterSound()->timesPlayed(), 1);
}

TEST_F(MemberPhotoWindowTest, OnlyAPortraitOfThisOpeningGoesToTheCard)
{
    // A b.jpeg left by an earlier opening or by the camera window is never handed over.
    writeBytes(data.file(QStringLiteral("b.jpeg")), "someone else's picture");
    auto* add = photo->findChild<QPushButton*>(QStringLiteral("按钮2"));
    // Before any capture in this opening, 按钮2 is disabled, and calling addToCard() directly still
    // leaves the card's photo unchanged.
    EXPECT_FALSE(add->isEnabled());
    photo->addToCard();
    EXPECT_EQ(card->form()->photo(), QByteArray("old-photo"));

    CameraCapture::feedTestFrame(stripedFrame(640, 480));
    photo->capture();
    ASSERT_TRUE(add->isEnabled());
    add->click();
    // Only after capture() rewrites b.jpeg does the card take that file's bytes as its photo, and
    // mark it as not yet saved.
    EXPECT_EQ(card->form()->photo(), readBytes(data.file(QStringLiteral("b.jpeg"))));
    EXPECT_TRUE(card->hasUnsavedPortrait());
}

// The portrait file taken since the capture, made unreadable or damaged by another program, is not handed
// to the card: 添加到当前记录中 says why in Chinese and the card keeps its photo.
TEST_F(MemberPhotoWindowTest, APortraitFileThatCannotBeReadLeavesTheCardWithTheReason)
{
    const QString portrait = data.file(QStringLiteral("b.jpeg"));
    const auto capture = [&] {
        CameraCapture::feedTestFrame(stripedFrame(640, 480));
        photo->capture();
    };
    // Each entry damages the freshly captured portrait and returns the exact Chinese message
    // expected, including the file path.
    const std::pair<const char*, std::function<QString()>> failures[] = {
        { "removed",
            [&] {
                QFile::remove(portrait);
                return QStringLiteral("照片没有加入卡片：文件 %1 不存在。").arg(portrait);
            } },
        { "cut short",
            [&] {
                // Keeping only the first 300 bytes leaves the file present but not decodable as a
                // picture.
                writeBytes(portrait, readBytes(portrait).left(300));
                return QStringLiteral("照片没有加入卡片：照片文件 %1 已损坏，不是能显示的图片。").arg(portrait);
            } },
    };
    auto* add = photo->findChild<QPushButton*>(QStringLiteral("按钮2"));
    for (const auto& [failure, damage] : failures) {
        SCOPED_TRACE(failure);
        // A new capture per entry rewrites b.jpeg, so each kind of damage starts from a good
        // portrait.
        capture();
        const QString expected = damage();
        const int seen = int(testing_ui::shownMessages().size());
        // The answer is set before the click because the message box is answered from this preset.
        testing_ui::setNextMessageAnswer(ui::answers::Ok);
        add->click();
        ASSERT_EQ(testing_ui::shownMessages().size(), seen + 1);
        EXPECT_EQ(testing_ui::shownMessages().last().text, expected);
        // After a refused portrait the card keeps "old-photo" and reports no unsaved portrait.
        EXPECT_EQ(card->form()->photo(), QByteArray("old-photo"));
        EXPECT_FALSE(card->hasUnsavedPortrait());
    }

    capture();
    UnreadableFile unreadable(portrait);
    // Where file permissions cannot take a read away, the rest of this case is skipped rather than
    // failed.
    if (!unreadable.active())
        GTEST_SKIP() << "the file cannot be made unreadable here";
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    add->click();
    EXPECT_EQ(testing_ui::shownMessages().last().text,
        QStringLiteral("照片没有加入卡片：无法读取文件 %1：没有访问权限").arg(portrait));
    EXPECT_EQ(card->form()->photo(), QByteArray("old-photo"));
}

TEST_F(MemberPhotoWindowTest, MovingToAnotherMemberAsksBeforeThePortraitIsDroppedAndClosesThePhotoWindow)
{
    CameraCapture::feedTestFrame(stripedFrame(640, 480));
    photo->capture();
    photo->addToCard();

    // Cancel on the question keeps the card on C1 and leaves the photo window open.
    testing_ui::setNextMessageAnswer(ui::answers::Cancel);
    trigger(QStringLiteral("下一记录"));
    EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C1"));
    EXPECT_TRUE(card->photoWindow());

    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    trigger(QStringLiteral("下一记录"));
    EXPECT_EQ(programState().currentCardNumber, QStringLiteral("C2"));
    // The photo window closes after the move rather than during the trigger, so the test waits for
    // photoWindow() to become empty. Moving on also deletes b.jpeg.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card->photoWindow(); }));
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("b.jpeg"))));
    const auto shown = testing_ui::shownMessages();
    // Both moves asked the same OK/Cancel question, which gives two recorded messages. No message
    // beyond them was shown.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].flags, ui::messageflags::OkCancel | ui::messageflags::Question);
}

// Esc in the card asks before an unsaved portrait is dropped, as the title-bar close and 退出 do; a
// Cancel keeps the card open with the portrait.
TEST_F(MemberPhotoWindowTest, EveryWayOfClosingTheCardAsksBeforeAnUnsavedPortraitIsDropped)
{
    CameraCapture::feedTestFrame(stripedFrame(640, 480));
    photo->capture();
    photo->addToCard();
    const QString question = QStringLiteral("照相得到的照片还没有保存，关闭卡片将放弃这张照片。要关闭吗？");
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Esc", [&] { QTest::keyClick(card->form()->box(2), Qt::Key_Escape); } },
        { "title bar", [&] { card->close(); } },
        { "退出", [&] { trigger(QStringLiteral("退出")); } },
    };
    for (const auto& [way, closeCard] : ways) {
        SCOPED_TRACE(way);
        // Resetting clears the recorded messages, so each way's count starts at zero. Test mode is
        // switched on again after the reset.
        testing_ui::reset();
        testing_ui::setTestMode(true);
        testing_ui::setNextMessageAnswer(ui::answers::Cancel);
        closeCard();
        ASSERT_EQ(testing_ui::shownMessages().size(), 1);
        EXPECT_EQ(testing_ui::shownMessages()[0].text, question);
        // After Cancel the card is still visible and still holds the unsaved portrait, so the next
        // way is tested from the same state.
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(card->hasUnsavedPortrait());
    }
    testing_ui::setNextMessageAnswer(ui::answers::Ok);
    // After the three cancelled ways, Esc answered with OK does close the card.
    QTest::keyClick(card->form()->box(2), Qt::Key_Escape);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(MemberPhotoWindowTest, ClosingByTheTitleBarRemovesTheCaptureFiles)
{
    CameraCapture::feedTestFrame(stripedFrame(640, 480));
    photo->capture();
    ASSERT_TRUE(QFile::exists(data.file(QStringLiteral("a.bmp"))));
    // Closing the photo window itself deletes both capture files, a.bmp and b.jpeg.
    photo->close();
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("a.bmp"))));
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("b.jpeg"))));
}

} // namespace
