/*
 * Shows a live camera preview with two red lines framing a fixed-size portrait, lets the operator
 * move that frame with the arrow keys, and passes the cropped portrait on through portraitTaken.
 * The first showing starts the camera. capture grabs a frame at the preview's size, crops it
 * starting at the left line's offset into the preview, and writes the crop to a.bmp and b.jpeg in
 * the current directory. Adding is enabled only after a successful write. addToCard rereads b.jpeg
 * and emits its bytes only if they decode as an image. Closing and destruction delete both files,
 * but only once the window has been shown.
 */
#include "members/windows/MemberPhotoWindow.h"

#include "common/text/TextFile.h"
#include "common/ui/CameraCapture.h"
#include "common/ui/MessageBox.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

// Crop offsets are measured from this rectangle's left edge, 3.
constexpr QRect previewPlace(3, 2, 267, 200);
// The portrait has the preview's full height of 200, so the crop always starts at row 0.
constexpr QSize portraitSize(165, 200);
// The frame's left line never goes left of the preview's left edge, its right line never right of 268:
// the crop starts 0 to 98 pixels into the preview.
constexpr int leftmostLine = 3;
constexpr int rightmostLine = 268;

QString dataFile(const QString& name)
{
    // Resolved against the working directory at each call, so capture and add find the same files
    // only while that directory stays unchanged.
    return QDir::current().filePath(name);
}

} // namespace

MemberPhotoWindow::MemberPhotoWindow(QWidget* card)
    : QWidget(card, Qt::Window)
    , m_camera(new CameraCapture(this))
    , m_sound(new ShutterSound(dataFile(QStringLiteral("sound.wav")), this))
{
    setObjectName(QStringLiteral("MemberPhotoWindow"));
    setWindowTitle(QStringLiteral("照相窗口"));
    // Closing destroys the window, so removeCaptureFiles runs in closeEvent and again in the
    // destructor. The second call finds nothing left to remove.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(445, 262);

    m_frameCanvas = new QLabel(this);
    m_frameCanvas->setObjectName(QStringLiteral("画板1"));
    m_frameCanvas->setGeometry(0, 16, 267, 200);
    m_frameCanvas->hide(); // holds the captured frame; the live picture stays on show
    m_preview = new VideoPreviewWidget(m_camera, this);
    m_preview->setObjectName(QStringLiteral("视频设备1"));
    m_preview->setGeometry(previewPlace);
    m_portraitCanvas = new QLabel(this);
    m_portraitCanvas->setObjectName(QStringLiteral("画板2"));
    m_portraitCanvas->setGeometry(QRect(QPoint(272, 2), portraitSize));
    m_portraitCanvas->setFrameShape(QFrame::Box);

    // Each line is a 2-pixel red bar as tall as the preview. raise keeps it drawn above the
    // preview widget, which was created before it.
    auto line = [this](const char* name, int left) {
        auto* l = new QFrame(this);
        l->setObjectName(QString::fromUtf8(name));
        l->setGeometry(left, previewPlace.top(), 2, 200);
        l->setStyleSheet(QStringLiteral("background: #ff3030;"));
        l->raise();
        return l;
    };
    // The lines start 167 apart. With the left line at 53, the crop begins at 53 - 3 = 50 in the
    // preview and covers x 50 to 214 there, which is window x 53 to 217, just inside the right
    // line at 220.
    m_leftLine = line("外形框2", 53);
    m_rightLine = line("外形框1", 220);

    m_keyBox = new QLineEdit(this);
    m_keyBox->setObjectName(QStringLiteral("编辑框1"));
    m_keyBox->setGeometry(0, 205, 80, 20);
    m_keyBox->setToolTip(QStringLiteral("用左右方向键移动取景框"));
    // The arrow keys reach eventFilter instead of moving the text cursor.
    m_keyBox->installEventFilter(this);

    auto button = [this](const char* name, const QString& caption, int left, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(left, 230, width, 26);
        b->setAutoDefault(false);
        return b;
    };
    m_captureButton = button("按钮1", QStringLiteral("截取图象"), 90, 90);
    m_addButton = button("按钮2", QStringLiteral("添加到当前记录中"), 185, 150);
    m_exitButton = button("按钮3", QStringLiteral("退出"), 340, 90);
    // Only a portrait taken in this opening goes to the card: b.jpeg may hold another member's picture.
    m_addButton->setEnabled(false);

    connect(m_captureButton, &QPushButton::clicked, this, &MemberPhotoWindow::capture);
    connect(m_addButton, &QPushButton::clicked, this, &MemberPhotoWindow::addToCard);
    connect(m_exitButton, &QPushButton::clicked, this, &MemberPhotoWindow::exitWindow);
}

MemberPhotoWindow::~MemberPhotoWindow()
{
    removeCaptureFiles();
}

int MemberPhotoWindow::frameLeft() const
{
    return m_leftLine->x();
}

int MemberPhotoWindow::frameRight() const
{
    return m_rightLine->x();
}

// Only the sign of step matters, and the frame always moves one pixel. Both lines move together,
// so their 167-pixel distance is kept. The left line stays at or above 3 and the right line at or
// below 268. A step of 0 does nothing.
void MemberPhotoWindow::moveFrame(int step)
{
    if (step < 0 && m_leftLine->x() > leftmostLine) {
        m_leftLine->move(m_leftLine->x() - 1, m_leftLine->y());
        m_rightLine->move(m_rightLine->x() - 1, m_rightLine->y());
    } else if (step > 0 && m_rightLine->x() < rightmostLine) {
        m_leftLine->move(m_leftLine->x() + 1, m_leftLine->y());
        m_rightLine->move(m_rightLine->x() + 1, m_rightLine->y());
    }
}

void MemberPhotoWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent fires on every show, including a restore from minimized. The camera is started
    // only once.
    if (m_activated)
        return;
    m_activated = true;
    if (startCameraOfWindow(m_camera, this, m_captureButton))
        m_keyBox->setFocus();
}

bool MemberPhotoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            moveFrame(key == Qt::Key_Left ? -1 : 1);
            // The arrow key is consumed, so the line edit never sees it. Other keys go on to the
            // base filter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MemberPhotoWindow::capture()
{
    // The frame as the preview shows it, so the crop is what the lines framed.
    const QImage frame = m_camera->grabFrame(previewPlace.size());
    // Without a frame nothing changes, and an earlier capture of this opening stays addable.
    if (frame.isNull()) {
        ui::messageBox(QStringLiteral("摄像设备还没有送来图象，请稍候再截取。"), ui::messageflags::Warning);
        return;
    }
    m_frameCanvas->setPixmap(QPixmap::fromImage(frame));
    // For example, left line at 60: the crop rectangle is x 57, y 0, 165 by 200, cut from the 267
    // by 200 frame.
    const QImage portrait = frame.copy(QRect(QPoint(m_leftLine->x() - previewPlace.left(), 0), portraitSize));
    QString error;
    // After a failed write, adding is disabled so that whatever b.jpeg now holds cannot reach the
    // card.
    if (!writeCaptureFiles(portrait, dataFile(QStringLiteral("a.bmp")), dataFile(QStringLiteral("b.jpeg")), &error)) {
        m_captured = false;
        m_addButton->setEnabled(false);
        m_portraitCanvas->clear();
        ui::messageBox(QStringLiteral("截取图象失败：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    m_captured = true;
    m_addButton->setEnabled(true);
    m_portraitCanvas->setPixmap(QPixmap::fromImage(portrait));
    m_keyBox->setFocus();
    m_sound->play();
}

void MemberPhotoWindow::addToCard()
{
    // addToCard is public and can be called directly, so it does nothing before a successful
    // capture.
    if (!m_captured)
        return;
    const QString path = dataFile(QStringLiteral("b.jpeg"));
    QByteArray bytes;
    QString error;
    // The capture file may have been removed, locked or overwritten since the capture; the card keeps its
    // photo then, and the operator learns why.
    if (!textfile::readFileBytes(path, &bytes, &error)) {
        ui::messageBox(
            QStringLiteral("照片没有加入卡片：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    // Bytes that do not decode as an image never reach the card.
    if (QImage::fromData(bytes).isNull()) {
        ui::messageBox(QStringLiteral("照片没有加入卡片：照片文件 %1 已损坏，不是能显示的图片。")
                           .arg(QDir::toNativeSeparators(path)),
            ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    // The window stays open, so the same portrait can be added again or replaced by a new capture.
    emit portraitTaken(bytes);
    m_keyBox->setFocus();
}

void MemberPhotoWindow::exitWindow()
{
    close();
}

void MemberPhotoWindow::closeEvent(QCloseEvent* event)
{
    // Every way of closing removes the capture files, so no later opening hands this portrait on.
    m_camera->stopPreview();
    removeCaptureFiles();
    event->accept();
}

void MemberPhotoWindow::removeCaptureFiles()
{
    // A window that was never shown has not started the camera, and leaves any existing files in
    // place.
    if (!m_activated)
        return;
    QFile::remove(dataFile(QStringLiteral("a.bmp")));
    QFile::remove(dataFile(QStringLiteral("b.jpeg")));
}
