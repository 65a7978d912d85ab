#include "BenchCatalogues.h"
#include "FileStamp.h"
#include "FullTextIndex.h"
#include "FullTextQuery.h"
#include "FullTextSearch.h"
#include "Text.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The most entries the search window lists.
constexpr int shownLimit = 1000;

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
    std::shared_ptr<const FullTextIndex>& index = built[entries];
    if (!index)
        index = FullTextIndex::build(bench::variedCatalogue(entries) + ".edb").index;
    return *index;
}

// The floor: a bare memmem scan for a folded word over the very buffer the
// index keeps, every occurrence counted.
std::size_t bareScan(std::string_view text, std::string_view word)
{
    std::size_t found = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    while (const void* hit =
               memmem(at, static_cast<std::size_t>(end - at), word.data(), word.size())) {
        ++found;
        at = static_cast<const char*>(hit) + word.size();
    }
    return found;
}

// A search with up to shownLimit entries, hits included, and in the same
// iteration its floor, a bare scan for each word of the query, so that both
// see the same moment of a machine whose speed drifts.
void search(benchmark::State& state, const char* queryUtf8)
{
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
                benchmark::DoNotOptimize(bareScan(index.folded(), word.folded));
        });
        state.SetIterationTime(seconds);
        total += seconds;
        found = result.total;
    }
    state.counters["found"] = found;
    state.counters["floor_ms"] = 1000.0 * floorTotal / static_cast<double>(state.iterations());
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

// A bare SQLite read of every field of every record: what building can't go below.
std::size_t bareRead(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2, f3, f4, f5, f6 FROM records ORDER BY pos", -1,
                       &statement, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < 6; ++c) {
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, c));
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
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
        index.reset();
        const double seconds = secondsOf([&] { index = FullTextIndex::build(path).index; });
        floorTotal += secondsOf([&] { benchmark::DoNotOptimize(bareRead(path)); });
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["floor_ms"] = 1000.0 * floorTotal / static_cast<double>(state.iterations());
    state.counters["x_floor"] = total / floorTotal;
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
