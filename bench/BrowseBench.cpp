#include "BareFloors.h"
#include "BenchCatalogues.h"
#include "BenchProgram.h"
#include "CatalogueHandle.h"
#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "Dialogs.h"
#include "EntryDisplay.h"
#include "GoToEntry.h"
#include "Search.h"
#include "Text.h"
#include "TreeView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <sys/resource.h>

namespace {

catalogues::Catalogue generated(const std::string& alias)
{
    catalogues::Catalogue catalogue = catalogues::dishes();
    catalogue.alias = alias;
    return catalogue;
}

// The processor time the process spends in `run`, its other threads included:
// unlike the time on the clock, it holds while other programs share the machine.
double cpuSecondsOf(const std::function<void()>& run)
{
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    const double start = now();
    run();
    return now() - start;
}

// Pages the process has touched for the first time so far. On a virtual
// machine each can cost microseconds, so the figures show them beside times.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Each timed switch is followed, untimed, by one bare scan of the same file,
// so that the figure and its floor see the same moment of a machine whose
// speed drifts: x_scan is the ratio of the two sums of processor time.
struct BesideTheScan
{
    std::string path;
    double switches = 0;
    double scans = 0;
    long scanFaults = 0;

    void scan()
    {
        const long before = pageFaults();
        scans += cpuSecondsOf([this] { benchmark::DoNotOptimize(bench::bareScanOfNames(path)); });
        scanFaults += pageFaults() - before;
    }
    void report(benchmark::State& state) const
    {
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["scan_cpu_ms"] = 1000.0 * scans / iterations;
        state.counters["x_scan"] = switches / scans;
        state.counters["scan_faults"] = static_cast<double>(scanFaults) / iterations;
    }
};

// A catalogue switch with the real main window and tree, reading the file:
// nothing is kept of it from the switch before.
void switchToCatalogue(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    const catalogues::Catalogue catalogue = generated(alias);
    bench::Program program;
    program.window.show();
    BesideTheScan floor{alias + ".edb"};
    // The switch itself, and the layout and painting that follow it.
    double switching = 0;
    double events = 0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program.state.keptCatalogues.clear();
        state.ResumeTiming();
        const long before = pageFaults();
        switching +=
            cpuSecondsOf([&] { switchCatalogue(program.controller.browsing(), catalogue); });
        events += cpuSecondsOf([] { QApplication::processEvents(); });
        faults += pageFaults() - before;
        state.PauseTiming();
        floor.scan();
        state.ResumeTiming();
    }
    floor.switches = switching + events;
    floor.report(state);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["switch_cpu_ms"] = 1000.0 * switching / iterations;
    state.counters["events_cpu_ms"] = 1000.0 * events / iterations;
    state.counters["faults"] =
        static_cast<double>(faults) / static_cast<double>(state.iterations());
    state.counters["categories"] = program.window.controls().tree->model()->rowCount();
}

// A switch back to a catalogue shown before, whose file has not changed since;
// the switch away to a small catalogue is not timed.
void switchBack(benchmark::State& state)
{
    const std::string awayAlias = bench::freshCopy(1000, "away");
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    const catalogues::Catalogue away = generated(awayAlias);
    const catalogues::Catalogue catalogue = generated(alias);
    bench::Program program;
    program.window.show();
    ui::Dialogs::setTestMode(true);
    // Kept for the report, which reads it after this returns.
    static std::string failure;
    switchCatalogue(program.controller.browsing(), catalogue);
    BesideTheScan floor{alias + ".edb"};
    for (auto _ : state) {
        state.PauseTiming();
        switchCatalogue(program.controller.browsing(), away);
        QApplication::processEvents();
        floor.scan();
        state.ResumeTiming();
        floor.switches += cpuSecondsOf([&] {
            switchCatalogue(program.controller.browsing(), catalogue);
            QApplication::processEvents();
        });
        if (!ui::Dialogs::shown().isEmpty()) {
            failure = ui::Dialogs::shown().last().note.toUtf8().toStdString();
            state.SkipWithError(failure.c_str());
            break;
        }
    }
    floor.report(state);
    state.counters["categories"] = program.window.controls().tree->model()->rowCount();
}

// 后退 from an entry of the dishes catalogue to one in the middle of the main
// catalogue of `entries` records, shown before: the catalogue switched to as
// its navigation button would, and the entry selected in the tree. Its floor,
// run beside it from the same dishes entry, is the navigation button's own
// switch to the main catalogue; x_switch is the ratio of the two sums of
// processor time. The second argument 0 reads the main catalogue from its
// file each time, for both; 1 keeps what was read, as the program does while
// the file stays unchanged.
void backAcrossCatalogues(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool kept = state.range(1) != 0;
    bench::freshCopy(count, std::string(catalogues::mainCatalogue().alias));
    bench::freshCopy(1000, std::string(catalogues::dishes().alias));
    bench::Program program;
    program.window.show();
    ui::Dialogs::setTestMode(true);
    Browsing& b = program.controller.browsing();
    const auto showDishesEntry = [&b] {
        switchCatalogue(b, catalogues::dishes());
        selectEntry(b, 2);
        QApplication::processEvents();
    };
    const auto forget = [&program, kept] {
        if (!kept)
            program.state.keptCatalogues.clear();
    };
    switchCatalogue(b, catalogues::mainCatalogue());
    selectEntry(b, count / 2);
    showDishesEntry();
    double backs = 0;
    double switches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forget();
        state.ResumeTiming();
        backs += cpuSecondsOf([&b] {
            walkHistory(b, -1);
            QApplication::processEvents();
        });
        state.PauseTiming();
        const bool there = program.state.shownRecord == count / 2 &&
                           program.state.openCatalogue == catalogues::mainCatalogue().alias;
        walkHistory(b, +1);
        QApplication::processEvents();
        forget();
        switches += cpuSecondsOf([&b] {
            switchCatalogue(b, catalogues::mainCatalogue());
            QApplication::processEvents();
        });
        showDishesEntry();
        state.ResumeTiming();
        if (!there) {
            state.SkipWithError("the entry was not shown");
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["switch_cpu_ms"] = 1000.0 * switches / iterations;
    state.counters["back_cpu_ms"] = 1000.0 * backs / iterations;
    state.counters["x_switch"] = backs / switches;
}

// The floor: a bare SQLite scan of the fields the tree shows.
void bareScanFloor(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::bareScanOfNames(alias + ".edb"));
}

// For comparison: the same scan from the records themselves, where a file
// without the index of the shown fields would have to read them.
void bareTableScanFloor(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::bareScanOfNames(alias + ".edb", true));
}

// For comparison: a bare tree widget filled with the same texts from a bare scan.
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

// 查询 with a text that no category holds: every record is tried. The second
// argument is the query: 0 characters, 1 pinyin, 2 traditional characters;
// the third 1 for the first search, which folds the categories, 0 for the
// later ones, which compare from memory.
void searchThatMisses(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    const QString queries[] = {QStringLiteral("没有这个分类"), QStringLiteral("meiyouzhegefenlei"),
                               QStringLiteral("沒有這個分類")};
    const bool first = state.range(2) != 0;
    bench::Program program;
    switchCatalogue(program.controller.browsing(), generated(alias));
    program.window.controls().queryBox->setText(queries[state.range(1)]);
    ui::Dialogs::setTestMode(true);
    searchCatalogue(program.controller.browsing());
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            program.state.searchIndex.clear();
            state.ResumeTiming();
        }
        searchCatalogue(program.controller.browsing());
        ui::Dialogs::clearShown();
    }
    state.counters["index_MB"] = static_cast<double>(program.state.searchIndex.bytes()) / 1e6;
}

// 下一条 in the middle of the catalogue: one record on, its tree item found,
// selected and scrolled to, the panel filled. The second argument 0 steps
// as the program does; 1 is the floor, the same step filling the panel alone
// with the tree left where it was.
void stepToNext(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool floor = state.range(1) != 0;
    bench::Program program;
    program.window.show();
    Browsing& b = program.controller.browsing();
    switchCatalogue(b, generated(bench::catalogue(count)));
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        program.store.goTo(count / 2);
        state.ResumeTiming();
        if (floor) {
            program.store.skip(1);
            fillRecipePanel(b);
        } else {
            stepForward(b);
        }
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(stepToNext)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(switchToCatalogue)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(backAcrossCatalogues)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(switchBack)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bareScanFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bareTableScanFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bareTreeFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(searchThatMisses)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
