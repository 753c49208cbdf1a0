#include "common/ui/Application.h"
#include "common/ui/ProgramStyle.h"
#include "report_editor/windows/EditorMainWindow.h"

#include <QApplication>

// 版式台 works in the data directory it is started in (matchdesk starts it there); its one optional
// argument is a record table to show in table view.
int main(int argc, char** argv)
{
    ui::useChineseSystemFormats();
    QApplication app(argc, argv);
    ui::setUpChineseProgram(app, QStringLiteral("版式台"));
    ui::setProgramStyle();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    auto* window = new EditorMainWindow(arguments);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    return app.exec();
}
