#include "BareFloors.h"
#include "BenchCatalogues.h"
#include "Boxes.h"
#include "CatalogueHandle.h"
#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "Dialogs.h"
#include "EditButtons.h"
#include "EditCommands.h"
#include "HandleRegistry.h"
#include "MainController.h"
#include "MainWindow.h"
#include "SaveEntry.h"
#include "Text.h"
#include "TreeView.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// The real main window over a fresh copy of a generated catalogue as the
// personal catalogue, with `row` of the tree selected.
class EditWindow
{
public:
    EditWindow() : m_controller(m_handles, m_store, m_state, m_window)
    {
        ui::Dialogs::setTestMode(true); // every question answered Yes
        m_window.show();
    }

    void reset(int entries, int row)
    {
        m_store.close();
        bench::freshCopy(entries, std::string(catalogues::personal().alias));
        switchCatalogue(browsing(), catalogues::personal());
        tree().setSelectedIndex(row);
        QApplication::processEvents();
        ui::Dialogs::clearShown();
    }

    Browsing& browsing() { return m_controller.browsing(); }
    ui::TreeView& tree() { return *m_window.controls().tree; }
    const MainControls& controls() { return m_window.controls(); }

private:
    ProgramState m_state;
    HandleRegistry m_handles;
    CatalogueHandle m_store{&m_handles};
    MainWindow m_window;
    MainController m_controller;
};

QTreeWidget& bareTree()
{
    static QTreeWidget* tree = [] {
        auto* made = new QTreeWidget;
        made->setHeaderHidden(true);
        made->resize(168, 404);
        made->show();
        return made;
    }();
    return *tree;
}

// 保存 of a 前插 on record 1, from the click to the rebuilt tree with the
// item selected again.
void saveInsertAtFirst(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    EditWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        w.reset(entries, 1);
        onEditToolbarClick(w.browsing(), InsertBefore);
        setBoxText(w.controls().boxes[7], QStringLiteral("新条目"));
        state.ResumeTiming();
        saveEdit(w.browsing());
        QApplication::processEvents();
    }
    state.counters["selected"] = w.tree().selectedIndex();
}

// The floor an insertion should reach: one row written in one transaction,
// then the bare scan of what the tree shows.
void insertOneRowFloor(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = bench::freshCopy(entries, "floor") + ".edb";
        state.ResumeTiming();
        if (!bench::bareInsertOneRow(path)) {
            state.SkipWithError("the row was not written");
            break;
        }
        benchmark::DoNotOptimize(bench::bareScanOfNames(path));
    }
}

// 上移 and 下移 by turns on the first two names of the first category: the
// click's work on the file, the tree and the panel; with a second argument of
// 1 also the repaint the user then sees, which the floor has no part of.
void moveEntry(benchmark::State& state)
{
    EditWindow w;
    w.reset(static_cast<int>(state.range(0)), 2);
    const bool painted = state.range(1) != 0;
    bool up = true;
    for (auto _ : state) {
        onEditToolbarClick(w.browsing(), up ? MoveUp : MoveDown);
        if (painted)
            QApplication::processEvents();
        up = !up;
    }
}

// 收入我的家庭食疗 of an entry of the main catalogue (a small one) into a
// personal catalogue of `entries` records that has its category: from the
// command to the box saying it is done. The personal catalogue is opened by a
// handle of the command's own, the entry goes at the end of its category's
// run, one row written in one transaction. Its floor is insertOneRowFloor.
void collectEntry(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    const std::string personal(catalogues::personal().alias);
    // A name of its own, in the category of the personal catalogue's first
    // entries, so that it is no duplicate and goes into a run.
    const std::string source =
        bench::freshCopy(1000, std::string(catalogues::mainCatalogue().alias));
    {
        CatalogueHandle writer;
        writer.open(source);
        writer.goTo(1);
        const std::string category(writer.readField(catalogues::categoryField));
        writer.modify({category, text::utf8ToGbk("收入的条目")});
    }
    EditWindow w;
    switchCatalogue(w.browsing(), catalogues::mainCatalogue());
    w.tree().setSelectedIndex(1);
    QAction* collect = w.controls().menuActions.at(QStringLiteral("收入我的家庭食疗"));
    for (auto _ : state) {
        state.PauseTiming();
        bench::freshCopy(entries, personal);
        QApplication::processEvents();
        ui::Dialogs::clearShown();
        state.ResumeTiming();
        collect->trigger();
        QApplication::processEvents();
    }
    if (ui::Dialogs::shown().size() != 1 ||
        !ui::Dialogs::shown().first().text.startsWith(QStringLiteral("已收入")))
        state.SkipWithError("the entry was not copied");
}

void moveEntryFloor(benchmark::State& state)
{
    const std::string path = bench::freshCopy(static_cast<int>(state.range(0)), "floor") + ".edb";
    for (auto _ : state)
        bench::bareExchangeFirstTwo(path);
}

// 删除 of the first name, answered Yes, until the rebuilt tree has the same
// index selected.
void deleteName(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    EditWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        w.reset(entries, 1);
        state.ResumeTiming();
        onEditToolbarClick(w.browsing(), Delete);
        QApplication::processEvents();
    }
}

void deleteNameFloor(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = bench::freshCopy(entries, "floor") + ".edb";
        state.ResumeTiming();
        bench::bareDeleteFirst(path);
        bench::fillBareTree(bareTree(), path);
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(saveInsertAtFirst)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(insertOneRowFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(collectEntry)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(moveEntry)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(moveEntryFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(deleteNameFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
