#include "common/ui/Application.h"

#include "common/ui/UiTesting.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool installQtTranslations(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void endProgram(int exitCode)
{
    if (testing::isTestMode()) {
        testing::detail::recordProgramEnd(exitCode);
        return;
    }
    QCoreApplication::exit(exitCode);
}

} // namespace ui
