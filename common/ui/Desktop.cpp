#include "common/ui/Desktop.h"

#include "common/ui/UiTesting.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace ui {

namespace {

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
    return !testing::isTestMode() || testing::desktopActionsPerformed();
}

} // namespace

bool openWithDesktop(const QString& target)
{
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

} // namespace ui
