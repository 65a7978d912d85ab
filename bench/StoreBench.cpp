/*
 * Times the catalogue store: reading a whole catalogue, a search without a match, and an insertion
 * at the front. The size given to Arg selects the catalogue. The full read and the SQLite floor
 * use the same catalogue at equal sizes, so their times can be set side by side. Reading
 * benchmarks share one catalogue, whereas the insertion changes its file and so asks for a new
 * copy each round.
 */
#include "BareFloors.h"
#include "BenchCatalogues.h"
#include "OpenGap.h"
#include "CatalogueHandle.h"

#include <benchmark/benchmark.h>

namespace {

// Opening the store is part of each timed round, as is closing it when the handle goes out of
// scope.
void openAndWalk(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CatalogueHandle store;
        store.open(alias);
        std::size_t bytes = 0;
        store.first();
        for (int i = 0, count = store.recordCount(); i < count; ++i, store.skip()) {
            // Fields are numbered from 1. Summing their sizes gives the reads a result that
            // DoNotOptimize can keep alive.
            for (int n = 1; n <= 6; ++n)
                bytes += store.readField(n).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// The floor: the same file read by a bare SQLite scan of every field.
void sqliteScanFloor(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    const std::string path = alias + ".edb";
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::bareReadOfAllFields(path));
}

void findThatMisses(benchmark::State& state)
{
    const std::string alias = bench::catalogue(static_cast<int>(state.range(0)));
    CatalogueHandle store;
    store.open(alias);
    const std::string wanted = "no such entry";
    for (auto _ : state) {
        // Moves back to the first record, so that each round starts from the same place wherever
        // the last search ended.
        store.first();
        benchmark::DoNotOptimize(store.find([&] { return store.readField(2) == wanted; }));
    }
}

// An insertion at record 1 through the store, all in one transaction:
// opening the file, making room, writing the entry, the commit.
void insertAtFirst(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Copying the file is setup and stays off the clock.
        state.PauseTiming();
        const std::string alias = bench::freshCopy(entries);
        state.ResumeTiming();
        CatalogueHandle store;
        store.open(alias);
        // Declared after the store, so it is destroyed before it.
        CatalogueHandle::WriteScope scope(store);
        openGap(store, 1, Gap::Before);
        store.goTo(1);
        store.modify({"New", "entry", "", "", "", ""});
        scope.commit();
    }
}

} // namespace

BENCHMARK(openAndWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteScanFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(findThatMisses)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(insertAtFirst)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
