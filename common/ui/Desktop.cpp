/*
 * Opens files, folders and addresses with the desktop and starts programs without waiting for
 * them, always recording the action with the test hooks first. In test mode, unless the tests ask
 * for real actions, the hooks' desktopActionResult answers and nothing is opened or started.
 * openFileWithDesktop prefers xdg-open through startLauncher so that a failure reaches the
 * callback with a reason, and falls back to openWithDesktop when xdg-open is not found.
 */
#include "common/ui/Desktop.h"

#include "common/ui/UiTesting.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

namespace {

// A text that parses strictly as a URL with one of these schemes is opened as given; anything
// else, such as "/home/a b.txt", is taken as a local path.
QUrl desktopUrl(const QString& target)
{
    static const QStringList pageSchemes
        = { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("file") };
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && pageSchemes.contains(url.scheme().toLower()))
        return url;
    return QUrl::fromLocalFile(target);
}

bool performedHere()
{
    // Real actions happen outside test mode, or in test mode only when the tests have asked for
    // them.
    return !testing::isTestMode() || testing::desktopActionsPerformed();
}

} // namespace

bool openWithDesktop(const QString& target)
{
    // The record's first field is false for openings and true for program starts, as startProgram
    // and startLauncher pass it.
    testing::detail::recordDesktopAction({ false, target, {}, {} });
    if (!performedHere())
        return testing::desktopActionResult();
    return QDesktopServices::openUrl(desktopUrl(target));
}

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    testing::detail::recordDesktopAction({ true, program, arguments, workingDirectory });
    if (!performedHere())
        return testing::desktopActionResult();
    return QProcess::startDetached(program, arguments, workingDirectory);
}

void startLauncher(const QString& program, const QStringList& arguments, const QString& workingDirectory,
    std::function<void(const QString& reason)> failed)
{
    testing::detail::recordDesktopAction({ true, program, arguments, workingDirectory });
    if (!performedHere()) {
        // In test mode a false result is reported through `failed` with an empty reason, and no
        // process is created.
        if (!testing::desktopActionResult())
            failed(QString());
        return;
    }
    // The process has no parent and outlives this call; it deletes itself with deleteLater once it
    // has failed to start or has finished.
    auto* process = new QProcess;
    process->setWorkingDirectory(workingDirectory);
    // Input and output go to the null device; only standard error is kept, to give the reason on
    // failure.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        // Only a failed start is handled here: after a crash, finished still arrives with a crash
        // exit and reports it, so handling it here too would call `failed` twice.
        if (error != QProcess::FailedToStart)
            return;
        failed(process->errorString());
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, failed](int exitCode, QProcess::ExitStatus status) {
        if (exitCode != 0 || status != QProcess::NormalExit)
            failed(QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
        process->deleteLater();
    });
    process->start(program, arguments);
}

void openFileWithDesktop(const QString& path, std::function<void(const QString& reason)> failed)
{
    // xdg-open says whether it found a program for the file; without it Qt's own way is all there is.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without real actions in test mode the opener is skipped, so the test hooks answer through
    // openWithDesktop; a false answer becomes an empty reason.
    if (opener.isEmpty() || !performedHere()) {
        if (!openWithDesktop(path))
            failed(QString());
        return;
    }
    startLauncher(opener, { path }, {}, std::move(failed));
}

} // namespace ui
