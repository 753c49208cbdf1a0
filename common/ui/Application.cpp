#include "common/ui/Application.h"

#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace ui {

namespace {

QString& chosenProgramName()
{
    static QString name;
    return name;
}

// Room in a title bar beside the title: the window's icon and the minimise, maximise and close buttons.
constexpr int titleBarButtonsWidth = 130;

} // namespace

void setUpChineseProgram(QCoreApplication& application, const QString& programName)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installQtTranslations(application);
    chosenProgramName() = programName;
}

QString programName()
{
    return chosenProgramName().isEmpty() ? QCoreApplication::applicationName() : chosenProgramName();
}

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

int titleBarWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarButtonsWidth;
}

void fitWidthToTitle(QWidget& window)
{
    const int needed = titleBarWidth(window.windowTitle().isEmpty() ? programName() : window.windowTitle());
    if (window.minimumWidth() == window.maximumWidth()) {
        if (window.width() < needed)
            window.setFixedWidth(needed);
        return;
    }
    // Only the width the window opens with: its minimum stays the one its layout gives.
    const QSize opening = window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint();
    if (opening.width() < needed)
        window.resize(needed, opening.height());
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
