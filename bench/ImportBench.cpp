#include "BenchCatalogues.h"
#include "BenchProgram.h"
#include "CatalogueHandle.h"
#include "CatalogueTransfer.h"
#include "Catalogues.h"
#include "DataTool.h"
#include "Dialogs.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A UTF-8 CSV of `entries` recipes, each category and name its own, about
// 300 bytes of text each, written once into the working directory.
std::string recipesCsv(int entries)
{
    bench::catalogue(1000); // makes the working directory current
    const std::string path = "recipes-" + std::to_string(entries) + ".csv";
    if (std::ifstream(path).good())
        return path;
    std::ofstream csv(path, std::ios::binary);
    csv << "分类,名称,原料,制作,服法,功效\r\n";
    for (int i = 0; i < entries; ++i) {
        csv << "类别" << i % 100 << ",食疗" << i << ",红枣十枚，枸杞子五克，粳米一百克，冰糖适量"
            << ",\"红枣洗净去核，枸杞子洗净，与粳米同入锅中，\r\n加水适量，先用大火煮沸，再用小火熬"
               "成稀粥，"
               "加入冰糖调匀即成。\""
            << ",每日早晚温热服食，连服七日为一疗程,补中益气，养血安神，适用于脾胃虚弱者。\r\n";
    }
    return path;
}

// The data tool's import of the file into a catalogue of its own, replacing
// the one of the last round: the floor.
void importWithTool(benchmark::State& state)
{
    const std::string csv = recipesCsv(static_cast<int>(state.range(0)));
    std::ostringstream out;
    std::ostringstream err;
    for (auto _ : state) {
        if (datatool::importCatalogue("toolimport", csv, true, out, err) != datatool::exitOk) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
}

// 导入到我的家庭食疗… of the same file into an empty personal catalogue, the
// main catalogue shown, from the file chosen to the box with the counts: the
// progress box and the window's answering between the parts included.
void importIntoPersonal(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const std::string csv = recipesCsv(entries);
    const std::string personal(catalogues::personal().alias);
    bench::Program program;
    ui::Dialogs::setTestMode(true);
    program.window.show();
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(CatalogueHandle::fileOf(personal).c_str());
        CatalogueHandle().create(personal, catalogues::personalSchema());
        ui::Dialogs::clearShown();
        ui::Dialogs::setNextInput(true, QString::fromStdString(csv));
        ui::Dialogs::setNextAnswer(ui::Dialogs::No); // added, not replacing
        state.ResumeTiming();
        editing::importIntoPersonal(program.controller.browsing(), program.handles);
        state.PauseTiming();
        CatalogueHandle check;
        if (!check.open(personal) || check.recordCount() != entries) {
            state.SkipWithError("the rows were not all imported");
            break;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(importWithTool)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(importIntoPersonal)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
