#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

// Presses 取消 in the progress window of the long work that follows as soon as the window shows (the work
// lets the window's events through as it goes), as the operator would; presses() counts the presses.
class CancelProgress
{
public:
    CancelProgress()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                if (!progress || !progress->isVisible() || progress->wasCanceled())
                    continue;
                for (QPushButton* button : progress->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("取消")) {
                        button->click();
                        ++m_presses;
                    }
            }
        });
        m_timer.start();
    }
    int presses() const { return m_presses; }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    int m_presses = 0;
};
