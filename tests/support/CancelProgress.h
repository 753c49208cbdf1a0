#pragma once

#include <QApplication>
#include <QList>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

// Presses 取消 in the progress window of the long work that follows as soon as the window shows (the work
// lets the window's events through as it goes), as the operator would; presses() counts the presses.
// Given a text, it presses only while the window's text begins with it, and only once its bar has come to
// `fromThousandths` of the work.
class CancelProgress
{
public:
    explicit CancelProgress(const QString& textBegins = {}, int fromThousandths = 0)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, textBegins, fromThousandths] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                if (!progress || !progress->isVisible() || progress->wasCanceled()
                    || !progress->labelText().startsWith(textBegins))
                    continue;
                if (progress->maximum() > 0 && progress->value() * 1000 < fromThousandths * progress->maximum())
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

// Notes what the progress windows of the work that follows show, each time the work lets their events through.
class WatchProgress
{
public:
    struct Seen
    {
        QString text;
        int value = 0;
        int maximum = 0;
        bool cancelEnabled = false;
    };
    WatchProgress()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                if (!progress || !progress->isVisible())
                    continue;
                auto* cancel = progress->findChild<QPushButton*>();
                m_seen.append(
                    { progress->labelText(), progress->value(), progress->maximum(), cancel && cancel->isEnabled() });
            }
        });
        m_timer.start();
    }
    const QList<Seen>& seen() const { return m_seen; }

private:
    QTimer m_timer;
    QList<Seen> m_seen;
};
