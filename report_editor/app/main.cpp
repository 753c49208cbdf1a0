#include "common/ui/Application.h"

#include <QApplication>
#include <QMainWindow>

// The report editor's shell comes with its own window; until then a plain main window.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::installQtTranslations(app);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("版式台"));
    w.show();
    return app.exec();
}
