#include "BareFloors.h"
#include "BenchCatalogues.h"
#include "Catalogues.h"
#include "DataTool.h"
#include "FindWindow.h"
#include "FullTextIndex.h"
#include "FullTextQuery.h"
#include "HandleRegistry.h"
#include "ProgramState.h"
#include "CatalogueHandle.h"
#include "Text.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <sstream>

namespace {

// A folder of its own per size: the main catalogue of `entries` varied
// entries, the sample foods, dishes and incompatibility table, and an empty
// personal catalogue, as a user's data folder holds them. Made current.
void useDataFolder(int entries)
{
    const std::string main = bench::variedCatalogue(entries) + ".edb";
    const std::filesystem::path folder = "typing" + std::to_string(entries);
    if (!std::filesystem::exists(folder)) {
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(main, folder / "data.edb");
        std::filesystem::current_path(folder);
        std::ostringstream ignored;
        for (const char* alias : {"swsj", "slys", "xksj"})
            datatool::importCatalogue(alias, std::string(SAMPLES_DIR "/") + alias + ".csv", true,
                                      ignored, ignored);
        CatalogueHandle personal;
        personal.create("wdsj", catalogues::personalSchema());
        return;
    }
    std::filesystem::current_path(folder);
}

// The floor: a bare memmem scan of every catalogue's folded texts, held in
// memory, for each word of the query.
double floorSeconds(const std::vector<std::shared_ptr<const FullTextIndex>>& indexes,
                    const FullTextQuery& query)
{
    const auto start = std::chrono::steady_clock::now();
    for (const auto& index : indexes) {
        for (const FullTextQuery::Word& word : query.words())
            benchmark::DoNotOptimize(bench::bareSubstringScan(index->folded(), word.folded));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// From a keystroke in the search window's query box to its result list
// repainted with the answer: the real window over a data folder whose main
// catalogue has `entries` entries, all catalogues in scope. Each round the
// query arrives in the empty box as one keystroke would bring it, and the box
// is emptied again afterwards (not timed).
void typeToRepaint(benchmark::State& state, const char* queryUtf8)
{
    const int entries = static_cast<int>(state.range(0));
    useDataFolder(entries);
    ProgramState programState;
    programState.openCatalogue = "data";
    HandleRegistry handles;
    FindWindow window(programState, handles, nullptr);
    window.resize(760, 560);
    window.show();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("queryBox"));
    auto* list = window.findChild<QTreeView*>(QStringLiteral("resultList"));
    window.findChild<QComboBox*>(QStringLiteral("scopeBox"))->setCurrentIndex(0);
    bool answered = false;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&] { answered = true; });
    const auto answer = [&] {
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        answered = false;
    };
    // The texts are made ready once, before anything is timed.
    window.bringUp();
    answer();

    std::vector<std::shared_ptr<const FullTextIndex>> indexes;
    for (const char* alias : {"data", "swsj", "slys", "wdsj", "xksj"})
        indexes.push_back(FullTextIndex::build(std::string(alias) + ".edb").index);
    const QString query = QString::fromUtf8(queryUtf8);
    const FullTextQuery folded(text::utf8ToGbk(queryUtf8));
    double total = 0;
    double floorTotal = 0;
    int rows = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        box->setText(query);
        answer();
        list->viewport()->repaint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        floorTotal += floorSeconds(indexes, folded);
        rows = list->model()->rowCount();
        box->clear();
        answer();
    }
    state.counters["rows"] = rows;
    state.counters["floor_ms"] = 1000.0 * floorTotal / static_cast<double>(state.iterations());
    state.counters["x_floor"] = total / floorTotal;
}

void typeCharacters(benchmark::State& state)
{
    typeToRepaint(state, "山药");
}

void typeInitials(benchmark::State& state)
{
    typeToRepaint(state, "sy");
}

} // namespace

BENCHMARK(typeCharacters)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(typeInitials)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
