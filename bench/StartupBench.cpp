#include "BenchCatalogues.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run
{
    bool ok = false;
    long peakKiB = 0;
};

// Starts `program` with `args` offscreen, told to end once its window answers
// its first event (`quitWhen` "1") or once its catalogue is in as well
// ("catalogue"), and waits for it. It runs under /usr/bin/time, which gives
// its peak resident memory: a child spawned straight from this process would
// report this process's own peak instead, inherited through the spawn.
Run runOnce(const std::string& program, const std::vector<std::string>& args,
            const std::string& quitWhen)
{
    const std::string report = std::filesystem::absolute("time-report").string();
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen",
                                         "VANDREL_QUIT_WHEN_READY=" + quitWhen};
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!entry.starts_with("QT_QPA_PLATFORM="))
            environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings{"/usr/bin/time", "-f", "%M %x", "-o", report, program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::ifstream in(report);
    long peakKiB = 0;
    int exitCode = -1;
    in >> peakKiB >> exitCode;
    return {in && exitCode == 0, peakKiB};
}

double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each run of `program` is followed by one of the bare window, so that the
// figure and its floor see the same moment of a machine whose speed drifts:
// the counters give the floor's mean and the ratio of the two.
void measure(benchmark::State& state, const std::string& program,
             const std::vector<std::string>& args, const std::string& quitWhen = "1")
{
    long peak = 0;
    double total = 0;
    double floorTotal = 0;
    for (auto _ : state) {
        Run run;
        const double seconds = secondsOf([&] { run = runOnce(program, args, quitWhen); });
        Run bare;
        floorTotal += secondsOf([&] { bare = runOnce(BARE_WINDOW_PATH, {}, "1"); });
        if (!run.ok || !bare.ok) {
            state.SkipWithError("a program did not end cleanly");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["bare_ms"] = 1000.0 * floorTotal / static_cast<double>(state.iterations());
    state.counters["x_bare"] = total / floorTotal;
}

// A folder whose main catalogue has `entries` records. Copied once, and
// written to disk before any start is measured: the system writing a large
// file back in the background would otherwise slow the measured starts.
std::string startFolder(int entries)
{
    const std::string alias = bench::catalogue(entries);
    const std::filesystem::path folder =
        std::filesystem::absolute("start-" + std::to_string(entries));
    std::filesystem::create_directories(folder);
    if (std::filesystem::copy_file(alias + ".edb", folder / "data.edb",
                                   std::filesystem::copy_options::skip_existing))
        ::sync();
    return folder.string();
}

// The whole program, from exec until its window answers the first event, then
// exit. A large main catalogue is still being read on another thread then.
void startUp(benchmark::State& state)
{
    measure(state, VANDREL_PATH, {startFolder(static_cast<int>(state.range(0)))});
}

// The same until the main catalogue's tree is in as well.
void startUpWithCatalogue(benchmark::State& state)
{
    measure(state, VANDREL_PATH, {startFolder(static_cast<int>(state.range(0)))}, "catalogue");
}

// The floor on its own: a bare Qt window with a menu bar and a tree.
void bareWindowFloor(benchmark::State& state)
{
    long peak = 0;
    for (auto _ : state) {
        const Run run = runOnce(BARE_WINDOW_PATH, {}, "1");
        if (!run.ok) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

} // namespace

BENCHMARK(startUp)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(startUpWithCatalogue)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(bareWindowFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
