// The main window's own work on a data directory of 100 000 generated members, from the operator's input to
// the idle event loop, through the window's own operations: 记录排序 → 姓名 (the sort window clicked), a
// keyword query (the box filled and 查询 clicked) and 确认添加 of a new member in the entry window. And its
// cost while nobody works: a second of its event loop, in which its clock shows the time anew, beside a
// second of an idle window of Qt's own (the CPU time is what counts; under X: xvfb-run with
// QT_QPA_PLATFORM=xcb).
#include "app/CommandWiring.h"
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "common/MemberRecord.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/ProgramState.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberEntryWindow.h"
#include "members/windows/MemberFormFields.h"
#include "members/windows/SortFieldWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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

// What the event loop does until it has nothing left: posted events, then the paint they asked for.
void untilIdle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// 记录排序 → 姓名: the sort window opened from the main window and 姓名 clicked, until the sorted list shows.
void BM_SortWindowByName(benchmark::State& state)
{
    MainWindow* w = mainWindow(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ui::testing::expectDialog([&state](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("列表框3"));
            const QList<QListWidgetItem*> byName = list->findItems(QStringLiteral("姓名"), Qt::MatchExactly);
            if (byName.isEmpty())
                qFatal("the sort window offers no 姓名");
            state.ResumeTiming();
            list->setCurrentItem(byName[0]);
            emit list->itemClicked(byName[0]);
        });
        openSortFieldWindow(w);
        untilIdle();
    }
}
BENCHMARK(BM_SortWindowByName)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The keyword box filled and 查询 clicked, until the list shows the members found.
void BM_KeywordQueryInTheWindow(benchmark::State& state)
{
    MainWindow* w = mainWindow(int(state.range(0)));
    w->keywordBox()->setText(QStringLiteral("建国路42号"));
    for (auto _ : state) {
        w->keywordButton()->click();
        untilIdle();
    }
}
BENCHMARK(BM_KeywordQueryInTheWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// 确认添加 of a new member in the entry window 添加记录 opens, until the window is ready for the next one
// (the entry window's opening and closing are not timed).
void BM_AddMemberInTheWindow(benchmark::State& state)
{
    MainWindow* w = mainWindow(int(state.range(0)));
    int added = 0;
    for (auto _ : state) {
        ui::testing::expectDialog([&](QWidget& entry) {
            auto* form = entry.findChild<MemberFormFields*>();
            form->setFieldText(member::cardNumberPosition, QStringLiteral("N%1").arg(++added));
            form->setFieldText(member::namePosition, QStringLiteral("新会员"));
            QElapsedTimer clock;
            clock.start();
            static_cast<MemberEntryWindow&>(entry).confirmAdd();
            untilIdle();
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            static_cast<MemberEntryWindow&>(entry).reject();
        });
        w->menuAction(QStringLiteral("添加记录"))->trigger();
    }
}
BENCHMARK(BM_AddMemberInTheWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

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
