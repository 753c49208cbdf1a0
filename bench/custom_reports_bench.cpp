// The report editor's 语言转换 over a large template, and a custom report run: the template loaded, the
// member found among many and written into the bound cells, the page laid out as the preview shows it.
#include "common/ReportBindingRecord.h"
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridTemplateFile.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "report_editor/logic/CellCommands.h"
#include "reporting/logic/CustomReports.h"

#include "bench/BenchDataDirectory.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// A sheet of `rows` × 50 cells, each holding a short simplified Chinese text.
void fillSheet(GridSheet& sheet, int rows)
{
    static const QStringList texts { QStringLiteral("会员发展学习"), QStringLiteral("联系电话一"),
        QStringLiteral("婚姻情况：未婚"), QStringLiteral("北京市朝阳区建国路88号"), QStringLiteral("爱好与特长") };
    sheet.resetSheet(rows, 50);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 50; ++c)
            sheet.setCellText(r, c, texts[(r + c) % texts.size()] + QString::number(r));
}

void BM_ConvertAllCells(benchmark::State& state)
{
    const auto direction = cellcommands::Conversion(state.range(1));
    GridSheet sheet;
    // The dictionaries are read once per program, at the first conversion.
    cellcommands::convertCodePage(QStringLiteral("预热"), direction);
    for (auto _ : state) {
        state.PauseTiming();
        fillSheet(sheet, int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(cellcommands::convertAllCells(sheet, direction));
    }
    state.counters["cells"] = double(state.range(0) * 50);
}
BENCHMARK(BM_ConvertAllCells)
    ->Args({ 1000, int(cellcommands::Conversion::GbkToBig5) })
    ->Args({ 1000, int(cellcommands::Conversion::GbkToSjis) })
    ->Unit(benchmark::kMillisecond);

// A data directory with `count` generated members and the report 月报 of three bound cells and the
// photo; the current directory while it lives.
class ReportData : public benchmembers::ScopedInstalledData
{
public:
    explicit ReportData(int count)
    {
        QString error;
        records::RecordTable members;
        openMembers(members);
        benchmembers::addGeneratedMembers(members, count);
        GridSheet sheet(30, 8);
        for (int r = 1; r <= 30; ++r)
            sheet.setCellText(r, 1, QStringLiteral("项目%1").arg(r));
        sheet.addCellLines({ 1, 1, 30, 8 }, grid::LineAll);
        if (!saveGridTemplate(sheet, file(QStringLiteral("月报.grd")), &error))
            qFatal("saving the template failed: %s", qPrintable(error));
        if (customreports::addCustomReport(QStringLiteral("月报"), file(QStringLiteral("月报.grd"))).outcome
            != customreports::AddOutcome::Added)
            qFatal("adding the report failed");
        records::RecordTable bindings;
        bindings.open(datastore::dataPath(reportbinding::table));
        for (const auto& b : { QStringList { "2", "2", "姓名", "3" }, QStringList { "3", "2", "卡号", "2" },
                 QStringList { "4", "2", "家庭地址", "19" }, QStringList { "2", "6", "照片", "32" } })
            bindings.addRecord({ QStringLiteral("月报.grd"), b[0], b[1], b[2], b[3] });
        cardNumber = QStringLiteral("K%1").arg(count / 2, 7, 10, QLatin1Char('0'));
    }
    QString cardNumber;
};

void BM_FillCustomReport(benchmark::State& state)
{
    ReportData data(int(state.range(0)));
    GridSheet sheet;
    for (auto _ : state) {
        const auto filled = customreports::fillCustomReport(sheet, QStringLiteral("月报"), data.cardNumber);
        if (filled.outcome != customreports::FillOutcome::Filled)
            state.SkipWithError(qPrintable(filled.message));
        // What the preview does first: the pages of the filled sheet.
        benchmark::DoNotOptimize(GridPrinter::paginate(sheet));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillCustomReport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QApplication>(argc, argv);
}
