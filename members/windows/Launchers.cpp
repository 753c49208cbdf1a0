/*
 * Starts outside programs and files. The calculator and help first check their file themselves,
 * then let the desktop layer call back with a reason when starting fails.
 */
#include "members/windows/Launchers.h"

#include "common/ui/Desktop.h"
#include "common/ui/MessageBox.h"
#include "foundation/logic/DataStore.h"

#include <QFileInfo>

namespace launchers {

namespace {

void report(const QString& what, const QString& reason)
{
    // With an empty reason only the headline is shown; otherwise the reason follows on its own
    // line.
    ui::messageBox(reason.isEmpty() ? what : what + QLatin1Char('\n') + reason, ui::messageflags::Warning);
}

} // namespace

void startReportEditor()
{
    ui::startProgram(datastore::reportEditorProgram(), {}, datastore::dataDirectory());
}

void openCalculator()
{
    const QString launcher = datastore::calculatorLauncher();
    const QString what = QStringLiteral("无法打开计算器。");
    if (!QFileInfo(launcher).isExecutable()) {
        report(what, QStringLiteral("数据目录中没有计算器的启动程序 %1。").arg(QFileInfo(launcher).fileName()));
        return;
    }
    ui::startLauncher(launcher, {}, datastore::dataDirectory(), [what](const QString& reason) {
        // An empty reason is replaced by the note that no calculator program is available.
        report(what, reason.isEmpty() ? QStringLiteral("本机没有可用的计算器程序。") : reason);
    });
}

void openHelpFile()
{
    const QString document = datastore::helpDocument();
    const QString what = QStringLiteral("无法打开帮助主题。");
    if (!QFileInfo::exists(document)) {
        report(what, QStringLiteral("数据目录中没有帮助文件 %1。").arg(QFileInfo(document).fileName()));
        return;
    }
    // The callback ignores the reason it is given and always names a missing browser.
    ui::openFileWithDesktop(document, [what](const QString&) {
        report(what, QStringLiteral("本机没有可以打开帮助文件（网页）的程序，请安装一个网页浏览器。"));
    });
}

} // namespace launchers
