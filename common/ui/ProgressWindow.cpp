#include "common/ui/ProgressWindow.h"

#include "common/ui/UiTesting.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace ui {

namespace {

// How long work goes on before its window shows, and how often the window is brought up to date (ms).
constexpr qint64 showAfter = 500;
constexpr qint64 updateEvery = 100;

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
    m_dialog->reset();
    m_started.start();
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::setProgress(qint64 done, qint64 total, const QString& text)
{
    const qint64 now = m_started.elapsed();
    const bool due = testing::isTestMode() || now - m_lastUpdate >= updateEvery;
    if (!due)
        return !m_dialog->wasCanceled();
    m_lastUpdate = now;
    if (!m_dialog->isVisible() && (testing::isTestMode() || now >= showAfter))
        m_dialog->show();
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

bool ProgressWindow::wasCancelled() const
{
    return m_dialog->wasCanceled();
}

} // namespace ui
