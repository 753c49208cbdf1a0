#include "members/windows/Launchers.h"

#include "common/ui/Desktop.h"
#include "foundation/logic/DataStore.h"

#include <QCoreApplication>

namespace launchers {

void startReportEditor()
{
    ui::startProgram(
        QCoreApplication::applicationDirPath() + QStringLiteral("/版式台"), {}, datastore::dataDirectory());
}

void openCalculator()
{
    ui::startProgram(datastore::dataPath(QStringLiteral("计算器")), {}, datastore::dataDirectory());
}

void openHelpFile()
{
    ui::openWithDesktop(datastore::dataPath(QStringLiteral("帮助.html")));
}

} // namespace launchers
