#pragma once

#include "common/ui/BusyCursor.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace ui {

// The window of a long piece of work the user waits on: what it does, how far it is, and 取消. It shows
// once the work has taken half a second (at once in test mode), so short work shows nothing; the busy
// cursor stays as long as the object lives. The work calls setProgress() as it goes and stops when that
// answers false.
class ProgressWindow
{
public:
    explicit ProgressWindow(const QString& text, QWidget* parent = nullptr);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // `done` of `total` steps (a total of 0: how far is not known) and, when given, a new text. Cheap enough
    // to call per record: the window is brought up to date a few times a second. False once 取消 was pressed.
    bool setProgress(qint64 done, qint64 total, const QString& text = {});
    // The last step, which can no longer be stopped (writing the file that was made): `text` with the bar
    // full and 取消 greyed out, shown before the step begins.
    void finishing(const QString& text);
    bool wasCancelled() const;

private:
    void showWhenDue(qint64 now);

    BusyCursor m_busy;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_started;
    qint64 m_lastUpdate = -1000;
};

} // namespace ui
