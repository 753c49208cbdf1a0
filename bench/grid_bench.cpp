// The list print of a large member list: a sheet of N rows x 30 columns is filled cell by cell, laid out
// as the list (title and field-name rows, all lines), painted where a grid shows it and printed to PDF.
#include "common/grid/GridPrinter.h"
#include "common/grid/GridSheet.h"
#include "common/grid/GridWidget.h"

#include "bench/BenchMembers.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int columns = 30;

void fill(GridSheet& sheet, int rows)
{
    sheet.resetSheet(rows, columns);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            sheet.setCellText(r, c, QStringLiteral("会员%1-%2").arg(r).arg(c));
    sheet.insertSheetRows(1, 2);
    sheet.mergeCells({ 1, 1, 1, columns });
    sheet.setCellText(1, 1, QStringLiteral("会员登记表"));
    sheet.addCellLines({ 2, 1, rows + 1, columns }, grid::LineAll);
}

void BM_FillListSheet(benchmark::State& state)
{
    for (auto _ : state) {
        GridSheet sheet;
        fill(sheet, int(state.range(0)));
        benchmark::DoNotOptimize(sheet.sheetRowCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillListSheet)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PaintVisiblePart(benchmark::State& state)
{
    GridWidget grid;
    fill(grid.sheet(), int(state.range(0)));
    grid.resize(1000, 700);
    grid.setGridCursor(int(state.range(0)) / 2, 15);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.viewport()->grab());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PaintVisiblePart)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PrintToPdf(benchmark::State& state)
{
    GridSheet sheet;
    fill(sheet, int(state.range(0)));
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(GridPrinter::printToPdf(sheet, dir.filePath(QStringLiteral("list.pdf"))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrintToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    return benchmembers::runBenchmarks<QApplication>(argc, argv);
}
