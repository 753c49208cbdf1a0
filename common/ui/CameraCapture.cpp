/*
 * Runs the camera preview and captures of the photo windows. CameraCapture owns a capture session
 * that feeds camera frames to a video sink; each frame becomes an image, is kept as the latest
 * frame and is announced by frameChanged, which VideoPreviewWidget turns into a repaint of that
 * frame cut to its size. In tests, captures previewing the pretend camera sit in a shared list,
 * and feedTestFrame hands images straight to them. writeCaptureFiles saves a picture as BMP and
 * then JPEG.
 */
#include "common/ui/CameraCapture.h"

#include "common/text/TextFile.h"
#include "common/ui/MessageBox.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QFile>
#include <QImageWriter>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Shared by every instance: whether startPreview uses the pretend camera, and which captures
// receive the frames fed to it.
bool g_testCameraPresent = false;
QList<QPointer<CameraCapture>> g_testCaptures;

} // namespace

CameraCapture::CameraCapture(QObject* parent)
    : QObject(parent)
{
}

CameraCapture::~CameraCapture()
{
    stopPreview();
}

bool CameraCapture::startPreview()
{
    m_error.clear();
    // A second call while the preview runs changes nothing beyond clearing the old error.
    if (m_previewing)
        return true;
    if (g_testCameraPresent) {
        // The pretend camera needs no device or session; stopPreview takes this capture out of the
        // list again.
        g_testCaptures.append(this);
        m_previewing = true;
        return true;
    }
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        m_error = QStringLiteral("没有摄像设备");
        return false;
    }
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    // When no default input is reported, the first listed input is used.
    if (device.isNull())
        device = inputs.first();
    // The session and sink are made once and reused by later starts; only the camera is replaced.
    if (!m_session) {
        m_session = new QMediaCaptureSession(this);
        m_sink = new QVideoSink(this);
        m_session->setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraCapture::takeFrame);
    }
    // A camera left over from an earlier start is deleted before the new one takes its place.
    delete m_camera;
    m_camera = new QCamera(device, this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError)
            return;
        // cameraLost is sent only when the error ends a running preview; otherwise the error only
        // sets m_error.
        const bool wasPreviewing = m_previewing;
        m_error = text.isEmpty() ? QStringLiteral("摄像设备出错") : text;
        m_previewing = false;
        if (wasPreviewing)
            emit cameraLost(m_error);
    });
    m_session->setCamera(m_camera);
    m_camera->start();
    // An error already present right after start fails the call; later errors arrive through
    // errorOccurred.
    if (m_camera->error() != QCamera::NoError) {
        m_error = m_camera->errorString();
        return false;
    }
    m_previewing = true;
    return true;
}

void CameraCapture::stopPreview()
{
    if (m_camera)
        m_camera->stop();
    // This also stops the pretend camera's frames from reaching this capture.
    g_testCaptures.removeAll(this);
    m_previewing = false;
}

QImage CameraCapture::grabFrame(const QSize& size) const
{
    return previewPicture(m_frame, size);
}

void CameraCapture::takeFrame(const QVideoFrame& frame)
{
    // Frames that arrive after stopPreview are dropped, so the latest frame stays the last one
    // seen while previewing.
    if (!m_previewing || !frame.isValid())
        return;
    takeImage(frame.toImage());
}

void CameraCapture::takeImage(const QImage& image)
{
    if (!m_previewing || image.isNull())
        return;
    m_frame = image;
    emit frameChanged();
}

void CameraCapture::setTestCameraPresent(bool present)
{
    g_testCameraPresent = present;
}

void CameraCapture::feedTestFrame(const QImage& frame)
{
    for (const QPointer<CameraCapture>& capture : std::as_const(g_testCaptures))
        if (capture)
            capture->takeImage(frame);
}

QImage previewPicture(const QImage& frame, const QSize& size)
{
    if (frame.isNull() || size.isEmpty())
        return {};
    // For example, a 640 × 480 frame for a 200 × 200 preview scales to about 267 × 200, so x is
    // about 33 and the centre square is cut out.
    const QImage scaled = frame.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (scaled.width() - size.width()) / 2;
    const int y = (scaled.height() - size.height()) / 2;
    // Converted to RGB32, so every result has the same format whatever the camera delivers.
    return scaled.copy(x, y, size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
}

VideoPreviewWidget::VideoPreviewWidget(CameraCapture* capture, QWidget* parent)
    : QWidget(parent)
    , m_capture(capture)
{
    // The paint event fills the whole rectangle black first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(capture, &CameraCapture::frameChanged, this, qOverload<>(&QWidget::update));
}

void VideoPreviewWidget::setStillPicture(const QImage& picture)
{
    m_still = picture;
    update();
}

void VideoPreviewWidget::clearStillPicture()
{
    m_still = QImage();
    update();
}

void VideoPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // A still picture takes priority over the live frame, and it is drawn as set rather than
    // fitted to the widget.
    const QImage picture = !m_still.isNull() ? m_still : (m_capture ? m_capture->grabFrame(size()) : QImage());
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
}

namespace {

bool writePicture(const QImage& picture, const QString& path, const char* format, int quality, QString* error)
{
    // The picture is encoded in memory first, so an encoding failure writes nothing and only
    // removes any file at path.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(picture)) {
        *error = QStringLiteral("图象无法转换为%1格式").arg(QString::fromLatin1(format).toUpper());
        QFile::remove(path);
        return false;
    }
    if (!textfile::writeFileAtomically(path, bytes, error)) {
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

bool writeCaptureFiles(const QImage& picture, const QString& bmpPath, const QString& jpegPath, QString* error)
{
    QString reason;
    if (picture.isNull())
        reason = QStringLiteral("没有图象");
    else if (writePicture(picture, bmpPath, "bmp", -1, &reason) && writePicture(picture, jpegPath, "jpeg", 75, &reason))
        return true;
    // On any failure the JPEG is removed as well. A BMP that was written before a JPEG failure
    // stays.
    QFile::remove(jpegPath);
    if (error)
        *error = reason;
    return false;
}

ShutterSound::ShutterSound(const QString& wavePath, QObject* parent)
    : QObject(parent)
{
    if (QFile::exists(wavePath)) {
        m_effect = new QSoundEffect(this);
        m_effect->setSource(QUrl::fromLocalFile(wavePath));
    }
}

void ShutterSound::play()
{
    // Counts every call, including those made when no wave file was found.
    ++m_played;
    if (m_effect)
        m_effect->play();
}

bool startCameraOfWindow(CameraCapture* camera, QWidget* window, QWidget* captureButton)
{
    // Bound to window, so the connection ends when the window is destroyed.
    QObject::connect(camera, &CameraCapture::cameraLost, window, [captureButton](const QString& reason) {
        ui::messageBox(QStringLiteral("摄像设备已断开：%1").arg(reason), ui::messageflags::Warning);
        captureButton->setEnabled(false);
    });
    if (camera->startPreview())
        return true;
    // Deferred by a zero timer, so the message and the close come after the window is up rather
    // than during its activation.
    QTimer::singleShot(0, window, [window] {
        ui::messageBox(QStringLiteral("检测不到数码设备！"), ui::messageflags::Ok);
        window->close();
    });
    return false;
}
