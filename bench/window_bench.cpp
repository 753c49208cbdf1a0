// The windows' own work on a data directory of 100 000 generated members, from the operator's input to
// the idle event loop, through the windows' own operations: the login's 确 定 until the main window stands
// on the screen, 记录排序 → 姓名 (the sort window clicked), a keyword query (the box filled and 查询
// clicked), 确认添加 of a new member in the entry window, the first search of 区号\邮编 in a program run,
// and a chart of 统计图表 (a kind chosen in its list), whose counting is set beside the same GROUP BY in
// plain SQL over the snapshot. And the main window's cost while nobody works: a second of its event loop,
// in which its clock shows the time anew, beside a second of an idle window of Qt's own (the CPU time is
// what counts; under X: xvfb-run with QT_QPA_PLATFORM=xcb).
#include "app/CommandWiring.h"
#include "bench/BenchDataDirectory.h"
#include "bench/BenchMembers.h"
#include "common/MemberRecord.h"
#include "common/grid/GridDataSource.h"
#include "common/grid/GridSheet.h"
#include "common/records/TableCrypto.h"
#include "common/settings/InstallationSettings.h"
#include "common/ui/UiTesting.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/LoginWindow.h"
#include "members/logic/DisplayFields.h"
#include "members/logic/ResultSet.h"
#include "members/windows/MainWindow.h"
#include "members/windows/MemberEntryWindow.h"
#include "members/windows/MemberFormFields.h"
#include "members/windows/SortFieldWindow.h"
#include "reporting/logic/MemberSnapshot.h"
#include "reporting/logic/MemberStatistics.h"
#include "reporting/windows/StatisticsWindow.h"
#include "tools/windows/AreaCodeLookupWindow.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractEventDispatcher>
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

// What the event loop does until it has nothing left: posted events, the paint they asked for and the
// timers that fell due meanwhile, pass after pass until a pass finds nothing to do.
void untilIdle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < 10000; ++pass) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

// An installed data directory with `members` generated members as the current directory, the program set up
// and its program-wide state made as the start-up makes them, and the UI services answering without waiting
// for anybody (as in the tests).
void useMembers(int members)
{
    static const bool prepared = [] {
        setUpMatchdeskProgram(*QCoreApplication::instance());
        ui::testing::setTestMode(true);
        programState().createArrays();
        return true;
    }();
    (void)prepared;
    benchmembers::useDataDirectory(members);
}

// The main window over `members` generated members, opened as the login opens it, once per run.
MainWindow* mainWindow(int members)
{
    static MainWindow* window = [members] {
        useMembers(members);
        programState().currentOperatorName = QStringLiteral("管理员");
        MainWindow* w = newMainWindow();
        ui::loadIndependent(w);
        if (!shown(w))
            qFatal("the main window is not shown");
        untilIdle();
        return w;
    }();
    return window;
}

// The login's 确 定 with the administrator's installed password, until the main window it opens stands on
// the screen, activated and idle. 查询库 holds every member, as a run that last showed 全部会员 leaves it.
// The login window is made and shown untimed.
void BM_LoginToMainWindow(benchmark::State& state)
{
    useMembers(int(state.range(0)));
    if (const std::optional<QStringList> fields = readDisplayFieldTable();
        !fields || !resultset::copyMembersToResult({}, *fields))
        qFatal("查询库 cannot be filled");
    for (auto _ : state) {
        LoginWindow* login = newLoginWindow();
        if (!login->create(0))
            qFatal("the login window cannot be made");
        ui::loadIndependent(login);
        if (!shown(login))
            qFatal("the login window is not shown");
        login->findChild<QLineEdit*>(QStringLiteral("编辑框1"))
            ->setText(InstallationSettings::get().initialAdministratorPassword);
        untilIdle();
        const QWidgetList before = QApplication::topLevelWidgets();

        QElapsedTimer clock;
        clock.start();
        login->findChild<QPushButton*>(QStringLiteral("超级按钮1"))->click();
        MainWindow* opened = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!before.contains(w) && qobject_cast<MainWindow*>(w))
                opened = static_cast<MainWindow*>(w);
        }
        if (!opened || !shown(opened))
            qFatal("the login opened no main window");
        const QDeadlineTimer deadline(10000);
        while (!opened->isActiveWindow() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        untilIdle();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

        if (!opened->isActiveWindow())
            state.SkipWithError("the main window was never activated");
        delete opened;
        untilIdle();
    }
}
BENCHMARK(BM_LoginToMainWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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

// How the first search of 区号\邮编 in a program run meets the window: clicked as soon as the window stands
// idle on the screen, or after the second an operator takes to type the keyword.
enum class AreaCodeSearch { FirstAtOnce, FirstAfterTyping, Later };

// 查询 in 区号\邮编, opened from the main window's menu: a keyword typed, 查询 clicked, until the grid shows
// the records found. A first search is the first of a program run, which needs the key of qh's table password
// (the keys this run derived are forgotten before it). The window's opening, the typing and 退出 are not
// timed.
void BM_AreaCodeSearchInTheWindow(benchmark::State& state, AreaCodeSearch search)
{
    MainWindow* w = mainWindow(int(state.range(0)));
    int found = 0;
    const int derivedBefore = records::TableKey::derivationCount();
    for (auto _ : state) {
        if (search != AreaCodeSearch::Later)
            records::TableKey::forgetDerivedKeys();
        ui::testing::expectDialog([&](QWidget& window) {
            window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(QStringLiteral("南京"));
            untilIdle();
            if (search == AreaCodeSearch::FirstAfterTyping) {
                QEventLoop typing;
                QTimer::singleShot(1000, &typing, &QEventLoop::quit);
                typing.exec();
            }
            QElapsedTimer clock;
            clock.start();
            window.findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
            untilIdle();
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            found = static_cast<AreaCodeLookupWindow&>(window).dataSource()->sheet().sheetRowCount();
            window.findChild<QPushButton*>(QStringLiteral("按钮2"))->click();
        });
        w->menuAction(QStringLiteral("区号\\邮编"))->trigger();
        if (found == 0) {
            state.SkipWithError("the search found nothing");
            return;
        }
    }
    state.counters["found"] = found;
    state.counters["derivations"] = double(records::TableKey::derivationCount() - derivedBefore);
}
BENCHMARK_CAPTURE(BM_AreaCodeSearchInTheWindow, firstAtOnce, AreaCodeSearch::FirstAtOnce)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_AreaCodeSearchInTheWindow, firstAfterTyping, AreaCodeSearch::FirstAfterTyping)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(BM_AreaCodeSearchInTheWindow, later, AreaCodeSearch::Later)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

// The kinds the statistics cases choose in turn, so that every choice counts and draws anew; all four are
// fields the generated members fill.
const QStringList chartKinds { QStringLiteral("学历"), QStringLiteral("婚姻情况"), QStringLiteral("民族"),
    QStringLiteral("月收入") };

// 统计图表 opened from the main window over 全部会员 (its snapshot of the 100 000 members is taken untimed,
// as the window opens); `run` times inside the open window.
template <typename Run> void inStatisticsWindow(benchmark::State& state, const Run& run)
{
    MainWindow* w = mainWindow(int(state.range(0)));
    bool opened = false;
    ui::testing::expectDialog([&](QWidget& window) {
        opened = true;
        untilIdle();
        run(static_cast<StatisticsWindow&>(window));
        window.close();
    });
    w->menuAction(QStringLiteral("数据统计"))->trigger();
    if (!opened)
        state.SkipWithError("the statistics window did not open");
}

// A kind clicked in the kind list, until its bar chart is drawn.
void BM_StatisticsChartInTheWindow(benchmark::State& state)
{
    inStatisticsWindow(state, [&](StatisticsWindow& window) {
        int turn = 0;
        for (auto _ : state) {
            const int kind = int(statistics::kindNames().indexOf(chartKinds[turn++ % chartKinds.size()]));
            window.kindList()->setCurrentRow(kind);
            untilIdle();
        }
    });
}
BENCHMARK(BM_StatisticsChartInTheWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(8);

// The window's own build of a bar chart for the chosen kind: the counting over its snapshot and the chart's
// values, without the drawing.
void BM_StatisticsCountingOfTheWindow(benchmark::State& state)
{
    inStatisticsWindow(state, [&](StatisticsWindow& window) {
        int turn = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const int kind = int(statistics::kindNames().indexOf(chartKinds[turn++ % chartKinds.size()]));
            {
                // The categories only: the build is the timed part.
                const QSignalBlocker blocker(window.kindList());
                window.kindList()->setCurrentRow(kind);
            }
            window.categoryList()->clear();
            window.categoryList()->addItems(statistics::kindCategories(kind));
            state.ResumeTiming();
            window.buildBarChart();
        }
    });
}
BENCHMARK(BM_StatisticsCountingOfTheWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same counts by plain SQL on libsqlite3 over the snapshot's record file, with the engine's settings
// (no mapping, temporary tables in memory, the default page cache): one GROUP BY per kind, on a connection
// that stays open as the window keeps its snapshot open.
void BM_StatisticsGroupBySql(benchmark::State& state)
{
    inStatisticsWindow(state, [&](StatisticsWindow&) {
        sqlite3* db = nullptr;
        const QByteArray file = (datastore::dataPath(membersnapshot::snapshotTable) + QStringLiteral(".edb")).toUtf8();
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "PRAGMA mmap_size=0; PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr)
                != SQLITE_OK) {
            state.SkipWithError("the snapshot does not open in SQLite");
            sqlite3_close(db);
            return;
        }
        std::vector<sqlite3_stmt*> statements;
        for (const QString& kind : chartKinds) {
            const int position = int(membersnapshot::snapshotFieldNames().indexOf(kind)) + 1;
            const QByteArray sql
                = QStringLiteral("SELECT f%1, count(*) FROM records GROUP BY f%1").arg(position).toUtf8();
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
            statements.push_back(s);
        }
        int turn = 0;
        qint64 members = 0;
        for (auto _ : state) {
            sqlite3_stmt* s = statements[turn++ % statements.size()];
            members = 0;
            while (sqlite3_step(s) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
                members += sqlite3_column_int64(s, 1);
            }
            sqlite3_reset(s);
        }
        state.counters["members"] = double(members);
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
        sqlite3_close(db);
    });
}
BENCHMARK(BM_StatisticsGroupBySql)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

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
