#pragma once

#include <QDialog>

class CameraCapture;
class QLabel;
class QPushButton;
class ShutterSound;
class VideoPreviewWidget;

// 照相窗口 of the tools: the camera's live picture, a whole-frame capture kept on show until 放弃 or
// 保存照片, and the capture saved as a JPEG file where the operator chooses. Shares the capture files
// a.bmp and b.jpeg and the shutter sound with the member photo window.
class CameraWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CameraWindow(QWidget* parent = nullptr);
    ~CameraWindow() override;

    // 截取图象, 放弃, 保存照片 and 退出.
    void capture();
    void discardCapture();
    void savePhoto();
    void exitWindow();

    bool isShowingCapture() const { return m_showingCapture; }
    CameraCapture* camera() const { return m_camera; }
    ShutterSound* shutterSound() const { return m_sound; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void startPreview();

    CameraCapture* m_camera;
    ShutterSound* m_sound;
    VideoPreviewWidget* m_preview; // 视频设备1
    QLabel* m_canvas; // 画板1: the shown capture
    QPushButton* m_captureButton; // 按钮1
    QPushButton* m_discardButton; // 按钮2
    QPushButton* m_saveButton; // 按钮4
    QPushButton* m_exitButton; // 按钮3
    bool m_activated = false;
    bool m_captured = false; // a capture of this opening is in b.jpeg
    bool m_showingCapture = false;
};
