#include "common/ui/Application.h"
#include "common/ui/ProgramStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstring>

// Test programs run headless. Listing the tests (which CTest does without the test's environment) must
// not create the application object.
int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installQtTranslations(app);
    // The windows are drawn in the programs' own style.
    ui::setProgramStyle();
    return RUN_ALL_TESTS();
}
