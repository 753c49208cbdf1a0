#include "members/windows/Launchers.h"

#include "common/ui/Desktop.h"
#include "foundation/logic/DataStore.h"

namespace launchers {

void startReportEditor()
{
    ui::startProgram(datastore::reportEditorProgram(), {}, datastore::dataDirectory());
}

void openCalculator()
{
    ui::startProgram(datastore::calculatorLauncher(), {}, datastore::dataDirectory());
}

void openHelpFile()
{
    ui::openWithDesktop(datastore::helpDocument());
}

} // namespace launchers
