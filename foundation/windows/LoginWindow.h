#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SplashWindow;

// The program's first window: the operator picks his name and gives his password. Its title-bar close
// is refused; 退 出 ends the program; a successful login opens the main window, which closes this one.
class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    // `makeMainWindow` makes what a successful login opens: the main window, which lives above this
    // subsystem, so the program's start-up gives the maker. Without one the login opens nothing.
    explicit LoginWindow(std::function<QWidget*()> makeMainWindow = {}, QWidget* parent = nullptr);

    // The creation: the splash for `splashMilliseconds`, the caption, the hint, the operator list and the
    // remembered operator. False when the data store is damaged; that has been reported and the program's
    // end asked for.
    bool create(int splashMilliseconds = 3000);

    // 确 定 (and Enter in the password box).
    void logIn();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The caption, the hint, the operator list and the remembered operator, once; a damaged table's
    // reason is kept for the creation to report after the splash.
    void prepare();
    void closeSplash();

    std::function<QWidget*()> m_makeMainWindow;
    QLabel* m_hint; // 标签2
    QComboBox* m_operators; // 组合框1
    QLineEdit* m_password; // 编辑框1
    QPushButton* m_confirm; // 超级按钮1
    QPushButton* m_exit; // 超级按钮2
    QTimer* m_splashTimer; // 时钟1
    QPointer<SplashWindow> m_splash;
    bool m_preparationQueued = false;
    std::optional<QString> m_preparation; // set once prepared: empty, or the reason it failed
    bool m_loggedIn = false;
};
