#include "common/ui/ProgressWindow.h"

#include "common/ui/UiTesting.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// How long work goes on before its window shows, and how often the window is brought up to date (ms).
constexpr qint64 showAfter = 500;
constexpr qint64 updateEvery = 100;
// The window's least width in characters: the windows of one piece of work, one after the other, come up
// alike, and a text that grows as the work goes on does not widen the window under the mouse.
constexpr int leastWidthInCharacters = 26;

} // namespace

ProgressWindow::ProgressWindow(const QString& text, QWidget* parent)
    : m_dialog(std::make_unique<QProgressDialog>(text, QStringLiteral("取消"), 0, 0, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    // Nothing else is clicked while the work runs: the events it lets through are the window's own.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // The window shows when this object says so, not by QProgressDialog's own estimate.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setMinimumWidth(m_dialog->fontMetrics().horizontalAdvance(QChar(0x6c49)) * leastWidthInCharacters);
    m_dialog->reset();
    m_started.start();
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::setProgress(qint64 done, qint64 total, const QString& text)
{
    const qint64 now = m_started.elapsed();
    // The last step always shows: the bar does not stop short of its end while the work finishes.
    const bool due = testing::isTestMode() || now - m_lastUpdate >= updateEvery || (total > 0 && done >= total);
    if (!due)
        return !m_dialog->wasCanceled();
    m_lastUpdate = now;
    showWhenDue(now);
    if (m_dialog->isVisible()) {
        if (!text.isEmpty())
            m_dialog->setLabelText(text);
        // Steps counted in thousandths: a bar's range is an int.
        if (total > 0) {
            m_dialog->setRange(0, 1000);
            m_dialog->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
        } else {
            m_dialog->setRange(0, 0);
        }
        QCoreApplication::processEvents();
    }
    return !m_dialog->wasCanceled();
}

void ProgressWindow::showWhenDue(qint64 now)
{
    if (!m_dialog->isVisible() && (testing::isTestMode() || now >= showAfter))
        m_dialog->show();
}

void ProgressWindow::finishing(const QString& text)
{
    showWhenDue(m_started.elapsed());
    if (!m_dialog->isVisible())
        return;
    m_dialog->setLabelText(text);
    m_dialog->setRange(0, 1000);
    m_dialog->setValue(1000);
    if (auto* cancel = m_dialog->findChild<QPushButton*>())
        cancel->setEnabled(false);
    // Painted before the last step blocks; a click now would stop nothing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ProgressWindow::wasCancelled() const
{
    return m_dialog->wasCanceled();
}

} // namespace ui
