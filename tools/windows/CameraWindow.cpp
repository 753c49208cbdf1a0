/*
 * A fixed-size camera dialog that shows either the live preview or, in the same rectangle, a label
 * with the last capture. The camera is started on the first show only. capture() grabs a frame,
 * writes it through writeCaptureFiles to a.bmp and b.jpeg in the current directory, shows a.bmp,
 * plays the shutter sound and stops the preview. discardCapture and a successful savePhoto go back
 * to the preview through startPreview; savePhoto copies b.jpeg to the file the operator picks.
 * done() stops the camera and deletes both capture files on every close.
 */
#include "tools/windows/CameraWindow.h"

#include "common/text/TextFile.h"
#include "common/ui/CameraCapture.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used both as the preview rectangle's size and as the size asked of grabFrame.
constexpr QSize previewSize(600, 450);

QString dataFile(const QString& name)
{
    // Resolved against the process's current directory at the time of each call.
    return QDir::current().filePath(name);
}

} // namespace

CameraWindow::CameraWindow(QWidget* parent)
    : QDialog(parent)
    , m_camera(new CameraCapture(this))
    , m_sound(new ShutterSound(dataFile(QStringLiteral("sound.wav")), this))
{
    setWindowTitle(QStringLiteral("照相窗口"));
    setObjectName(QStringLiteral("CameraWindow"));
    setFixedSize(700, 490);

    m_preview = new VideoPreviewWidget(m_camera, this);
    m_preview->setObjectName(QStringLiteral("视频设备1"));
    m_preview->setGeometry(QRect(QPoint(10, 20), previewSize));
    m_canvas = new QLabel(this);
    m_canvas->setObjectName(QStringLiteral("画板1"));
    // The canvas lies exactly over the preview, hidden; capture() shows and raises it on top.
    m_canvas->setGeometry(m_preview->geometry());
    m_canvas->hide();

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    m_captureButton = button("按钮1", QStringLiteral("截取图象"));
    m_discardButton = button("按钮2", QStringLiteral("放弃"));
    m_saveButton = button("按钮4", QStringLiteral("保存照片"));
    m_exitButton = button("按钮3", QStringLiteral("退出"));
    auto* buttons = new QWidget(this);
    // The preview spans x from 10 to 610, so the button column at 620 starts 10 pixels to its
    // right.
    buttons->setGeometry(620, 20, 72, 200);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : { m_captureButton, m_discardButton, m_saveButton, m_exitButton }) {
        b->setParent(buttons);
        column->addWidget(b);
    }
    column->addStretch();
    // Saving is possible only once this opening has captured: b.jpeg may hold an older picture.
    m_saveButton->setEnabled(false);

    connect(m_captureButton, &QPushButton::clicked, this, &CameraWindow::capture);
    connect(m_discardButton, &QPushButton::clicked, this, &CameraWindow::discardCapture);
    connect(m_saveButton, &QPushButton::clicked, this, &CameraWindow::savePhoto);
    connect(m_exitButton, &QPushButton::clicked, this, &CameraWindow::exitWindow);
}

CameraWindow::~CameraWindow() = default;

void CameraWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent comes again each time the dialog is shown; m_activated starts the camera once per
    // window.
    if (m_activated)
        return;
    m_activated = true;
    startCameraOfWindow(m_camera, this, m_captureButton);
}

void CameraWindow::startPreview()
{
    m_canvas->hide();
    m_preview->show();
    m_showingCapture = false;
    // Start is attempted only when no preview runs; on failure the message is shown and the next
    // line leaves 截取图象 disabled.
    if (!m_camera->isPreviewing() && !m_camera->startPreview())
        ui::messageBox(QStringLiteral("检测不到数码设备！"), ui::messageflags::Ok);
    m_captureButton->setEnabled(m_camera->isPreviewing());
}

void CameraWindow::capture()
{
    const QImage frame = m_camera->grabFrame(previewSize);
    // A null frame means the device has sent no picture yet; nothing is written and the capture
    // state is unchanged.
    if (frame.isNull()) {
        ui::messageBox(QStringLiteral("摄像设备还没有送来图象，请稍候再截取。"), ui::messageflags::Warning);
        return;
    }
    QString error;
    if (!writeCaptureFiles(frame, dataFile(QStringLiteral("a.bmp")), dataFile(QStringLiteral("b.jpeg")), &error)) {
        // After a failed write b.jpeg can no longer be taken for this opening's capture, so saving
        // is turned off.
        m_captured = false;
        m_saveButton->setEnabled(false);
        ui::messageBox(QStringLiteral("截取图象失败：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    m_captured = true;
    m_saveButton->setEnabled(true);
    QPixmap shown;
    // The shown picture is read back from a.bmp, so the operator sees what was written to disk.
    shown.load(dataFile(QStringLiteral("a.bmp")));
    m_canvas->setPixmap(shown);
    m_canvas->show();
    m_canvas->raise();
    m_showingCapture = true;
    m_sound->play();
    // The live picture stays off and 截取图象 stays disabled until startPreview runs again through 放弃
    // or a successful save.
    m_camera->stopPreview();
    m_captureButton->setEnabled(false);
}

void CameraWindow::discardCapture()
{
    startPreview();
}

void CameraWindow::savePhoto()
{
    // savePhoto is public, so the guard also covers calls that bypass the disabled button.
    if (!m_captured)
        return;
    const std::optional<QString> target
        = ui::saveFileName(QStringLiteral("保存照片"), QStringLiteral("图片(*.jpeg)|*.jpeg"), QStringLiteral(".jpeg"));
    if (!target)
        return;
    // The save dialog has asked before an existing file is replaced: it is replaced whole, or kept.
    QByteArray bytes;
    QString error;
    // The JPEG is copied byte for byte from b.jpeg; the error of whichever step fails is the one
    // reported.
    if (!textfile::readFileBytes(dataFile(QStringLiteral("b.jpeg")), &bytes, &error)
        || !textfile::writeFileAtomically(*target, bytes, &error)) {
        ui::messageBox(QStringLiteral("照片没有保存：%1").arg(error), ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }
    startPreview();
}

void CameraWindow::exitWindow()
{
    accept();
}

void CameraWindow::done(int result)
{
    // Every way of closing removes the capture files, so no later window takes this picture for its own.
    m_camera->stopPreview();
    // Removal results are ignored: a file never written is simply not there.
    QFile::remove(dataFile(QStringLiteral("a.bmp")));
    QFile::remove(dataFile(QStringLiteral("b.jpeg")));
    QDialog::done(result);
}
