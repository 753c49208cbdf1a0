#pragma once

#include <QDialog>

class QLabel;

// The start-up picture with the agency's name over it, shown as a frameless dialog while the login
// window is created. Only the login window's timer closes it (accept()): Escape and the window
// manager's close are refused.
class SplashWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    // The creation: the agency's name and the start-up picture. False with `error` when the stored
    // agency name is damaged.
    bool create(QString* error);
    bool hasPicture() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_picture; // 图片框1
    QLabel* m_unitTitle; // 透明标签2
    QLabel* m_banner; // 透明标签1
};
