#include "app/CommandWiring.h"
#include "common/ui/Application.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/Installer.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/LoginWindow.h"
#include "foundation/windows/RestoreWindow.h"
#include "tools/logic/LunarCalendar.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

void releaseProgramState()
{
    programState().release();
}

// `matchdesk --install-data DIR` writes a fresh data directory and shows no window.
int installData(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: matchdesk --install-data DIR\n");
        return 1;
    }
    // The installer draws the shipped pictures, which needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QString error;
    if (!installDataDirectory(QFile::decodeName(argv[2]), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ui::useChineseSystemFormats();
    if (argc >= 2 && std::strcmp(argv[1], "--install-data") == 0)
        return installData(argc, argv);

    QApplication application(argc, argv);
    setUpMatchdeskProgram(application);

    programState().createArrays();
    qAddPostRoutine(releaseProgramState);
    initCalendarTables();

    // A restore killed during its swap must not leave the program working on half-restored data.
    recoverAndReportInterruptedRestore();

    auto* login = newLoginWindow();
    if (!login->create()) {
        delete login;
        return 1;
    }
    ui::loadIndependent(login);
    return application.exec();
}
