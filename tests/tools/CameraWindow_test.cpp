/*
 * Checks CameraWindow against a simulated camera: the fixture turns the test camera on for each
 * test, and each test pushes a frame with CameraCapture::feedTestFrame before it captures, by
 * button or by calling capture(). Results are read back from the files a.bmp and b.jpeg in the
 * test data folder, from the preview state, from the shutter sound's play count and from which
 * buttons are enabled. Message boxes and file dialogs are recorded by ui::testing rather than
 * shown. Their answers and file names must be queued before the action that opens them.
 */
#include "tools/windows/CameraWindow.h"

#include "common/ui/CameraCapture.h"
#include "common/ui/UiTesting.h"
#include "tests/common/SizeLimitedFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// A frame whose left half is red and right half blue, so a crop or scale shows where it came from.
QImage twoColourFrame(int width, int height)
{
    // For width 640 the loop below paints columns 320 to 639 blue, so the boundary sits exactly at
    // width / 2.
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            frame.setPixel(x, y, qRgb(0, 0, 255));
    return frame;
}

class CameraWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Every test starts with a camera present; TearDown turns it off again so the setting does
        // not leak into other suites.
        CameraCapture::setTestCameraPresent(true);
    }
    void TearDown() override
    {
        CameraCapture::setTestCameraPresent(false);
        WindowTest::TearDown();
    }
    QPushButton* button(CameraWindow& w, const char* name)
    {
        // Buttons are reached by object name, and findChild gives null when no child carries that
        // name.
        return w.findChild<QPushButton*>(QString::fromUtf8(name));
    }
    void open(CameraWindow& w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Every test relies on this starting state: once the window is on screen, the preview is
        // already running.
        ASSERT_TRUE(w.camera()->isPreviewing());
    }
};

TEST_F(CameraWindowTest, WithoutACameraSaysSoAndCloses)
{
    // This runs after SetUp switched the camera on and before the window is built, so the window
    // finds no camera when it starts.
    CameraCapture::setTestCameraPresent(false);
    // The answer is queued before show() because the message appears while the window opens.
    ui::testing::setNextMessageAnswer(0);
    CameraWindow w;
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("检测不到数码设备！"));
    EXPECT_EQ(shown[0].flags, 0);
    EXPECT_TRUE(shown[0].title.isEmpty());
}

TEST_F(CameraWindowTest, CaptureKeepsTheWholeFrameAsThePreviewShowedItAndStopsThePreview)
{
    CameraWindow w;
    open(w);
    // 按钮4 stays disabled until this opening of the window has captured something.
    EXPECT_FALSE(button(w, "按钮4")->isEnabled()); // nothing captured in this opening
    CameraCapture::feedTestFrame(twoColourFrame(640, 480));
    button(w, "按钮1")->click();

    QImage bmp(data.file(QStringLiteral("a.bmp")));
    ASSERT_FALSE(bmp.isNull());
    // A 640×480 frame is already 4:3, so it is only scaled, by 600/640 = 0.9375: red columns 0 to
    // 299 and blue columns 300 to 599, hence red at x=10 and blue at x=590.
    EXPECT_EQ(bmp.size(), QSize(600, 450));
    EXPECT_EQ(QColor(bmp.pixel(10, 200)), QColor(Qt::red));
    EXPECT_EQ(QColor(bmp.pixel(590, 200)), QColor(Qt::blue));
    // The JPEG is checked only for being a readable image, not for its size or colours.
    EXPECT_FALSE(QImage(data.file(QStringLiteral("b.jpeg"))).isNull());
    EXPECT_EQ(w.shutterSound()->timesPlayed(), 1);
    EXPECT_TRUE(w.isShowingCapture());
    EXPECT_FALSE(w.camera()->isPreviewing());
    EXPECT_TRUE(button(w, "按钮4")->isEnabled());

    button(w, "按钮2")->click(); // 放弃
    // Discarding with 按钮2 restarts the preview and drops the capture from view.
    EXPECT_TRUE(w.camera()->isPreviewing());
    EXPECT_FALSE(w.isShowingCapture());
    // The discarded frame stays in b.jpeg until the next capture or the end.
    EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("b.jpeg"))));
}

TEST_F(CameraWindowTest, AWideFrameIsCutAtTheCentreLikeThePreview)
{
    CameraWindow w;
    open(w);
    // A 4:3 cut of a 720-high frame is 960 wide and centred at x=160. The red bars at columns 0–99
    // and 1180–1279 are therefore dropped, and the 960×720 cut scales by 0.625 to 600×450.
    QImage wide(1280, 720, QImage::Format_RGB32);
    wide.fill(Qt::green);
    // Red bars at the far left and right fall outside a 4:3 preview of a 16:9 frame.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 100; ++x) {
            wide.setPixel(x, y, qRgb(255, 0, 0));
            wide.setPixel(1279 - x, y, qRgb(255, 0, 0));
        }
    CameraCapture::feedTestFrame(wide);
    w.capture();
    const QImage bmp(data.file(QStringLiteral("a.bmp")));
    ASSERT_EQ(bmp.size(), QSize(600, 450));
    EXPECT_EQ(QColor(bmp.pixel(0, 225)), QColor(Qt::green));
    EXPECT_EQ(QColor(bmp.pixel(599, 225)), QColor(Qt::green));
}

TEST_F(CameraWindowTest, SaveReplacesAnExistingFileAndRestartsThePreview)
{
    CameraWindow w;
    open(w);
    CameraCapture::feedTestFrame(twoColourFrame(640, 480));
    w.capture();
    const QString target = data.file(QStringLiteral("照片.jpeg"));
    // An existing file with known content, so the test can tell that the save replaced it rather
    // than left it.
    writeBytes(target, "an older picture");
    // The save dialog is answered by ui::testing, so the file name is queued before the click that
    // opens it.
    ui::testing::setNextFileName(target);
    button(w, "按钮4")->click();
    // The saved picture is a byte-for-byte copy of the captured b.jpeg.
    EXPECT_EQ(readBytes(target), readBytes(data.file(QStringLiteral("b.jpeg"))));
    EXPECT_TRUE(w.camera()->isPreviewing());
    const auto dialogs = ui::testing::shownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("图片(*.jpeg)|*.jpeg"));
}

// A save that fails says why in the operator's words, and the capture stays on show to be saved elsewhere.
TEST_F(CameraWindowTest, AFailedSaveGivesTheReasonAndKeepsTheCaptureOnShow)
{
    const QString disk = data.file(QStringLiteral("移动盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // SizeLimitedFolder mounts a 256 KiB file system over the folder; when it cannot, the test is
    // skipped.
    SizeLimitedFolder small(disk, 256 * 1024);
    if (!small.active())
        GTEST_SKIP() << "a size-limited file system cannot be mounted here (mounting needs the superuser)";
    const QString onDisk = disk + QStringLiteral("/照片.jpeg");
    writeBytes(onDisk, "an older picture");
    const QString missing = data.file(QStringLiteral("没有的文件夹/照片.jpeg"));
    CameraWindow w;
    open(w);
    CameraCapture::feedTestFrame(twoColourFrame(640, 480));
    w.capture();
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        QString target;
        QString message;
    } cases[] = {
        { "missing folder", [] {}, missing,
            QStringLiteral("照片没有保存：无法写入文件 %1：文件夹不存在").arg(missing) },
        { "full disk", [&] { SizeLimitedFolder::fillUp(disk + QStringLiteral("/filler")); }, onDisk,
            QStringLiteral("照片没有保存：无法写入文件 %1：磁盘已满").arg(onDisk) },
        { "read-only disk", [&] { ASSERT_TRUE(small.makeReadOnly()); }, onDisk,
            QStringLiteral("照片没有保存：无法写入文件 %1：磁盘是只读的（只读文件系统）").arg(onDisk) },
    };
    // All the cases share one window and one capture, and they run in order. The full disk is
    // filled before it is made read-only, and the read-only case is last because nothing can be
    // written after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no recorded messages or dialogs and with test mode set again, so
        // its own queued file name and answer are the ones used.
        ui::testing::reset();
        ui::testing::setTestMode(true);
        c.prepare();
        ui::testing::setNextFileName(c.target);
        ui::testing::setNextMessageAnswer(0);
        w.savePhoto();
        const auto shown = ui::testing::shownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(w.isShowingCapture());
    }
    // No failed save touched the file already on the disk.
    EXPECT_EQ(readBytes(onDisk), "an older picture");
}

TEST_F(CameraWindowTest, ACaptureThatCannotBeWrittenIsReportedAndNothingCanBeSaved)
{
    // A folder where the JPEG should go: the write fails whatever the rights of the test.
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("b.jpeg")));
    CameraWindow w;
    open(w);
    CameraCapture::feedTestFrame(twoColourFrame(640, 480));
    ui::testing::setNextMessageAnswer(0);
    w.capture();
    const auto shown = ui::testing::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("截取图象失败")));
    // After a failed capture there is nothing to save, so 按钮4 stays disabled and the preview keeps
    // running.
    EXPECT_FALSE(button(w, "按钮4")->isEnabled());
    EXPECT_TRUE(w.camera()->isPreviewing());
}

TEST_F(CameraWindowTest, EveryWayOfClosingRemovesTheCaptureFiles)
{
    // Each way of closing gets a fresh window and a fresh capture, so one pass cannot leave files
    // for the other.
    for (bool byTitleBar : { false, true }) {
        SCOPED_TRACE(byTitleBar);
        CameraWindow w;
        open(w);
        CameraCapture::feedTestFrame(twoColourFrame(640, 480));
        w.capture();
        ASSERT_TRUE(QFile::exists(data.file(QStringLiteral("b.jpeg"))));
        if (byTitleBar)
            w.close();
        else
            button(w, "按钮3")->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("a.bmp"))));
        // Both capture files are removed on close, whether or not the capture was saved or
        // discarded.
        EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("b.jpeg"))));
    }
}

} // namespace
