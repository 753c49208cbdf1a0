// The main window's cost while nobody works, on a data directory of 100 000 generated members: a second of
// its event loop, in which its clock shows the time anew, beside a second of an idle window of Qt's own.
// The CPU time is what counts (under X: xvfb-run with QT_QPA_PLATFORM=xcb).
#include "app/CommandWiring.h"
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace {

// Runs the event loop until `window` is on the screen (at most ten seconds).
bool shown(QWidget* window)
{
    const QDeadlineTimer deadline(10000);
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window->windowHandle() && window->windowHandle()->isExposed();
}

// The main window over `members` generated members, opened as the login opens it, once per run. The UI
// services answer without waiting for anybody, as in the tests.
MainWindow* mainWindow(int members)
{
    static MainWindow* window = [members] {
        benchmembers::useDataDirectory(members);
        ui::testing::setTestMode(true);
        programState().createArrays();
        programState().currentOperatorName = QStringLiteral("管理员");
        MainWindow* w = newMainWindow();
        ui::loadIndependent(w);
        if (!shown(w))
            qFatal("the main window is not shown");
        return w;
    }();
    return window;
}

// One second of the event loop: what a window costs while nobody works (the CPU time is the benchmark's).
void oneSecond()
{
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window for a second: its clock ticks once and shows the time anew.
void BM_MainWindowIdleSecond(benchmark::State& state)
{
    mainWindow(int(state.range(0)));
    for (auto _ : state)
        oneSecond();
}
BENCHMARK(BM_MainWindowIdleSecond)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same second with a window of Qt's own that shows nothing anew.
void BM_IdleQtWindowSecond(benchmark::State& state)
{
    QWidget idle;
    idle.resize(400, 300);
    idle.show();
    if (!shown(&idle))
        qFatal("the window is not shown");
    for (auto _ : state)
        oneSecond();
}
BENCHMARK(BM_IdleQtWindowSecond)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QApplication>(argc, argv);
}
