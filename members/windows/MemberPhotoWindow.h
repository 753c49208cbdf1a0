#pragma once

#include <QWidget>

class CameraCapture;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ShutterSound;
class VideoPreviewWidget;

// 照相窗口 of the member card: the camera's live picture with two lines framing a 165 x 200 portrait,
// moved by the arrow keys; 截取图象 crops the portrait into a.bmp and b.jpeg, 添加到当前记录中 hands
// b.jpeg to the card's photo box (stored with the member by the card's 保存修改). Independent, owned
// by the card.
class MemberPhotoWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MemberPhotoWindow(QWidget* card);
    ~MemberPhotoWindow() override;

    // 截取图象, 添加到当前记录中, 退出.
    void capture();
    void addToCard();
    void exitWindow();

    // The left edges of the frame lines 外形框2 and 外形框1.
    int frameLeft() const;
    int frameRight() const;
    // Moves the frame one pixel left or right within the preview (the arrow keys).
    void moveFrame(int step);

    bool hasCapture() const { return m_captured; }
    CameraCapture* camera() const { return m_camera; }
    ShutterSound* shutterSound() const { return m_sound; }

signals:
    // The portrait's JPEG bytes for the card's photo box.
    void portraitTaken(const QByteArray& jpeg);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeCaptureFiles();

    CameraCapture* m_camera;
    ShutterSound* m_sound;
    VideoPreviewWidget* m_preview; // 视频设备1
    QLabel* m_frameCanvas; // 画板1: the captured frame
    QLabel* m_portraitCanvas; // 画板2: the cropped portrait
    QFrame* m_leftLine; // 外形框2
    QFrame* m_rightLine; // 外形框1
    QLineEdit* m_keyBox; // 编辑框1
    QPushButton* m_captureButton; // 按钮1
    QPushButton* m_addButton; // 按钮2
    QPushButton* m_exitButton; // 按钮3
    bool m_activated = false;
    bool m_captured = false; // a portrait of this opening is in b.jpeg
};
