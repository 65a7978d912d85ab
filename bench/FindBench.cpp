/*
 * Times full-text searches, the building of their index and the taking of a file stamp, each
 * against a barer floor run in the same iteration. The size given to Arg arrives as state.range(0)
 * and picks the varied catalogue. The three find functions hand a fixed query to one shared
 * routine, which takes its index from a cache kept for the life of the process, while buildIndex
 * makes a new one each round. Every benchmark here is registered with UseManualTime, so only the
 * seconds passed to SetIterationTime are reported, and the floor shows up in the counters alone.
 */
#include "BareFloors.h"
#include "BenchCatalogues.h"
#include "FileStamp.h"
#include "FullTextIndex.h"
#include "FullTextQuery.h"
#include "FullTextSearch.h"
#include "Text.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

// The most entries the search window lists.
constexpr int shownLimit = 1000;

// Reads a steady clock, which never steps backwards, on both sides of the call. The result is in
// seconds, as SetIterationTime expects.
double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The index of the varied catalogue of `entries` entries, built once.
const FullTextIndex& indexOf(int entries)
{
    static std::map<int, std::shared_ptr<const FullTextIndex>> built;
    // A size not seen before gets an empty pointer from operator[]. Because this is a reference
    // into the map, the assignment below fills that slot, and later calls for the size find it
    // set.
    std::shared_ptr<const FullTextIndex>& index = built[entries];
    if (!index)
        index = FullTextIndex::build(bench::variedCatalogue(entries) + ".edb").index;
    return *index;
}

// A search with up to shownLimit entries, hits included, and in the same
// iteration its floor, a bare scan for each word of the query, so that both
// see the same moment of a machine whose speed drifts.
void search(benchmark::State& state, const char* queryUtf8)
{
    // Fetched before the loop, so that a first build for this size does not count towards a
    // search.
    const FullTextIndex& index = indexOf(static_cast<int>(state.range(0)));
    const FullTextQuery query(text::utf8ToGbk(queryUtf8));
    double total = 0;
    double floorTotal = 0;
    int found = 0;
    for (auto _ : state) {
        fulltext::Result result;
        const double seconds =
            secondsOf([&] { result = fulltext::search(index, query, shownLimit); });
        floorTotal += secondsOf([&] {
            for (const FullTextQuery::Word& word : query.words())
                benchmark::DoNotOptimize(bench::bareSubstringScan(index.folded(), word.folded));
        });
        state.SetIterationTime(seconds);
        total += seconds;
        found = result.total;
    }
    state.counters["found"] = found;
    // Seconds summed over the rounds become milliseconds per round: 0.05 s over 20 iterations
    // gives 2.5.
    state.counters["floor_ms"] = 1000.0 * floorTotal / static_cast<double>(state.iterations());
    // Both sums cover the same rounds, so their quotient is also the ratio of the means: 0.3 s
    // against 0.1 s gives 3.
    state.counters["x_floor"] = total / floorTotal;
}

void findCharacters(benchmark::State& state)
{
    search(state, "山药");
}

void findInitials(benchmark::State& state)
{
    search(state, "sy");
}

void findTwoWords(benchmark::State& state)
{
    search(state, "山药 健脾");
}

// Building the index from the file, and its memory against the catalogue's
// text bytes.
void buildIndex(benchmark::State& state)
{
    const std::string path = bench::variedCatalogue(static_cast<int>(state.range(0))) + ".edb";
    double total = 0;
    double floorTotal = 0;
    std::shared_ptr<const FullTextIndex> index;
    for (auto _ : state) {
        // Lets go of the last round's index before the clock starts. Otherwise the assignment in
        // the timed call would drop it, and its release would count as building.
        index.reset();
        const double seconds = secondsOf([&] { index = FullTextIndex::build(path).index; });
        floorTotal +=
            secondsOf([&] { benchmark::DoNotOptimize(bench::bareReadOfAllFields(path)); });
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["floor_ms"] = 1000.0 * floorTotal / static_cast<double>(state.iterations());
    state.counters["x_floor"] = total / floorTotal;
    // The index of the last round outlives the loop, and the size counters are read from it.
    state.counters["text_MB"] = static_cast<double>(index->textBytes()) / 1e6;
    state.counters["text_B_per_entry"] =
        static_cast<double>(index->textBytes()) / static_cast<double>(index->recordCount());
    state.counters["index_MB"] = static_cast<double>(index->bytes()) / 1e6;
    state.counters["x_text"] =
        static_cast<double>(index->bytes()) / static_cast<double>(index->textBytes());
}

// The stamp the window compares on every keystroke, beside a bare stat().
void fileStamp(benchmark::State& state)
{
    const std::string path = bench::variedCatalogue(static_cast<int>(state.range(0))) + ".edb";
    double total = 0;
    double floorTotal = 0;
    for (auto _ : state) {
        const double seconds = secondsOf([&] { benchmark::DoNotOptimize(FileStamp::of(path)); });
        floorTotal += secondsOf([&] {
            struct stat status = {};
            benchmark::DoNotOptimize(::stat(path.c_str(), &status));
        });
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // Scaled to microseconds, the unit this benchmark is registered with, where the others use
    // milliseconds.
    state.counters["floor_us"] = 1e6 * floorTotal / static_cast<double>(state.iterations());
    state.counters["x_floor"] = total / floorTotal;
}

} // namespace

BENCHMARK(findCharacters)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(findInitials)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(findTwoWords)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(buildIndex)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fileStamp)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
