#include "BareFloors.h"
#include "BenchCatalogues.h"
#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "Dialogs.h"
#include "MainController.h"
#include "MainWindow.h"
#include "RecordStore.h"
#include "Search.h"
#include "Text.h"
#include "TreeView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

catalogues::Catalogue generated(const std::string& alias)
{
    catalogues::Catalogue catalogue = catalogues::dishes();
    catalogue.alias = alias;
    return catalogue;
}

// A catalogue switch with the real main window and tree.
void switchToCatalogue(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    const catalogues::Catalogue catalogue = generated(alias);
    ProgramState programState;
    RecordStore store;
    MainWindow window;
    MainController controller(store, programState, window);
    window.show();
    for (auto _ : state) {
        switchCatalogue(controller.browsing(), catalogue);
        QApplication::processEvents();
    }
    state.counters["items"] = window.controls().tree->topLevelItemCount();
}

// The floor: a bare tree widget filled with the same texts from a bare scan.
void bareTreeFloor(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(168, 404);
    tree.show();
    for (auto _ : state) {
        bench::fillBareTree(tree, alias + ".edb");
        QApplication::processEvents();
    }
}

// 查询 with a text that no category holds: every record is tried.
void searchThatMisses(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    ProgramState programState;
    RecordStore store;
    MainWindow window;
    MainController controller(store, programState, window);
    switchCatalogue(controller.browsing(), generated(alias));
    window.controls().queryBox->setText(QStringLiteral("没有这个分类"));
    ui::Dialogs::setTestMode(true);
    for (auto _ : state) {
        searchCatalogue(controller.browsing());
        ui::Dialogs::clearShown();
    }
}

} // namespace

BENCHMARK(switchToCatalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bareTreeFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(searchThatMisses)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
