#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

// The camera of the photo windows: finds the first video input, runs its live preview and keeps the
// latest frame, so a capture is the frame the operator saw. Frames of any size or shape are shown and
// captured the same way: scaled to fill the preview and cut to it at the centre (previewPicture).
//
// Tests run without a device: setTestCameraPresent(true) makes startPreview find a pretend camera and
// feedTestFrame delivers its frames.
class CameraCapture : public QObject
{
    Q_OBJECT
public:
    explicit CameraCapture(QObject* parent = nullptr);
    ~CameraCapture() override;

    // Starts the live preview of the first camera; false when there is none or it cannot start
    // (errorString says why).
    bool startPreview();
    void stopPreview();
    bool isPreviewing() const { return m_previewing; }
    QString errorString() const { return m_error; }

    // The latest frame the camera delivered, as it came (null before the first).
    QImage latestFrame() const { return m_frame; }
    // The latest frame as the preview of `size` shows it; null before the first frame.
    QImage grabFrame(const QSize& size) const;

    // For tests: whether a pretend camera is there, and its next frame.
    static void setTestCameraPresent(bool present);
    static void feedTestFrame(const QImage& frame);

signals:
    // A new frame while the preview runs.
    void frameChanged();
    // The camera stopped delivering during the preview (unplugged, taken by another program).
    void cameraLost(const QString& reason);

private:
    void takeFrame(const QVideoFrame& frame);
    void takeImage(const QImage& image);

    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    QImage m_frame;
    QString m_error;
    bool m_previewing = false;
};

// The first activation of a photo window: starts the camera's preview, or, without a camera, says
// "检测不到数码设备！" and closes `window` once it is up (false). A camera lost later is reported and
// disables `captureButton`.
bool startCameraOfWindow(CameraCapture* camera, QWidget* window, QWidget* captureButton);

// Writes `picture` as the capture files: `bmpPath` (BMP) and `jpegPath` (JPEG at quality 75), each through a
// temporary file, so a failed write leaves no half file and never an older capture under the new name
// (a file that could not be written is removed). False with `error` when either write fails.
bool writeCaptureFiles(const QImage& picture, const QString& bmpPath, const QString& jpegPath, QString* error);

// The shutter sound of the photo windows: a wave file played once per capture. A file that cannot be
// played is silent.
class ShutterSound : public QObject
{
    Q_OBJECT
public:
    explicit ShutterSound(const QString& wavePath, QObject* parent = nullptr);
    void play();
    int timesPlayed() const { return m_played; }

private:
    class QSoundEffect* m_effect = nullptr;
    int m_played = 0;
};

// `frame` scaled to cover `size` (keeping its shape) and cut to `size` at the centre.
QImage previewPicture(const QImage& frame, const QSize& size);

// The preview control: paints the capture's latest frame as previewPicture of its own size while the
// preview runs, and holds a still picture when one is set (a shown capture).
class VideoPreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoPreviewWidget(CameraCapture* capture, QWidget* parent = nullptr);

    void setStillPicture(const QImage& picture);
    void clearStillPicture();
    QImage stillPicture() const { return m_still; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CameraCapture> m_capture;
    QImage m_still;
};
