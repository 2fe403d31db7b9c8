// The catalogue build on a large generated collection, against the floor of reading the same bytes
// the cheapest sensible way (floor_reader.h: every file whole into one reused buffer, the firmware
// once), never with our own algorithm.
//
// The collection (5,000 patch files and a 32 MB firmware by default) comes from gen_collection.py,
// looked for in $TESSOLAN_BENCH_COLLECTION, else in <temp>/tessolan-bench-collection, and generated
// there on first use. The repeated benchmarks run with the files in the page cache and a process
// that has built before; after them, main times a first build in fresh processes (this program
// started again for one build, or one floor read, taking turns), which is what a user waits for.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_collection.h"
#include "catalogue/catalogue.h"
#include "catalogue/tree_build.h"
#include "floor_reader.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace tessolan;

namespace {

using bench::Collection;
using bench::TheCollection;

template <typename Fn>
double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Build(Catalogue& cat, unsigned threads) {
    const Collection& c = TheCollection();
    VerBinChange(cat, c.Firmware(), c.Version, c.Patches(), {.Threads = threads});
}

bool ReadFloor() {
    const Collection& c = TheCollection();
    bench::FloorReader reader;
    const bool read = reader.ReadCollection(c.Dir.string(), c.Firmware().string());
    benchmark::DoNotOptimize(reader.Sum);
    return read;
}

// threads 0 is one per processor core, as the program builds; 1 shows what the threads gain.
void BM_CatalogueBuild(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    std::size_t patches = 0;
    for (auto _ : state) {
        Catalogue cat;  // freeing it afterwards is not part of the build
        state.SetIterationTime(Seconds([&] { Build(cat, threads); }));
        patches = cat.PatchRecs.size();
    }
    state.counters["patches"] = static_cast<double>(patches);
}

void BM_ReadFloor(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(Seconds([] { ReadFloor(); }));
}

// The in-memory steps alone (obsolete test, both tree passes, installed state) on N records whose
// ids and titles repeat the way older versions of a patch do.
void BM_TreePasses(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<TPatchRec> records(n);
    for (std::size_t i = 0; i < n; ++i) {
        TPatchRec& p = records[i];
        p.Id = "id" + std::to_string(i % (n * 4 / 5));
        p.Title = "Patch " + std::to_string(i % (n * 9 / 10));
        p.Group = "Group " + std::to_string(i % 40);
        p.Version = "1." + std::to_string(i % 13);
        TDataRec& block = p.Data.emplace_back();
        for (int k = 0; k < 10; ++k) {
            TChangeRec& ch = block.Changes.emplace_back();
            ch.To = "AABBCCDD";
            ch.Current = "aabbccdd";
        }
        if (i % 5 == 0) block.Options.emplace_back();
        if (i % 30 == 0) block.Resmaps.emplace_back().Title = "Icons";
    }
    for (auto _ : state) {
        Catalogue cat;
        cat.PatchRecs = records;
        cat.RootNode = std::make_unique<TreeNode>();
        state.SetIterationTime(Seconds([&] { BuildPatchTree(cat); }));
    }
}

// Peak resident size of this process, in KiB.
long PeakKib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// One job in this program started afresh: prints its seconds and peak KiB, and that is all.
int RunFreshJob(const char* job) {
    TheCollection();  // found (or made) before the clock starts, like the program's own folder
    double seconds = 0;
    if (std::strcmp(job, "build") == 0) {
        Catalogue cat;
        seconds = Seconds([&] { Build(cat, 0); });
    } else {
        seconds = Seconds([] { ReadFloor(); });
    }
    std::printf("%.6f %ld\n", seconds, PeakKib());
    return 0;
}

struct FreshRun {
    double Seconds = 0;
    long PeakKib = 0;
};

FreshRun SpawnFresh(const char* self, const char* job) {
    int fds[2];
    FreshRun run;
    if (::pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string flag = std::string("--fresh=") + job;
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(flag.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char text[128] = {};
    const ssize_t n = spawned == 0 ? ::read(fds[0], text, sizeof text - 1) : -1;
    ::close(fds[0]);
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    if (n > 0) std::sscanf(text, "%lf %ld", &run.Seconds, &run.PeakKib);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// First builds and floor reads in fresh processes, taking turns so that other work on the machine
// slows both alike; ratios of the fastest and of the median runs.
void ReportFreshProcesses(const char* self) {
    constexpr int kRuns = 9;
    std::vector<double> builds;
    std::vector<double> floors;
    long peak = 0;
    long floorPeak = 0;
    for (int i = 0; i < kRuns; ++i) {
        const FreshRun build = SpawnFresh(self, "build");
        const FreshRun floor = SpawnFresh(self, "floor");
        if (build.Seconds <= 0 || floor.Seconds <= 0) return;
        builds.push_back(build.Seconds);
        floors.push_back(floor.Seconds);
        peak = std::max(peak, build.PeakKib);
        floorPeak = std::max(floorPeak, floor.PeakKib);
    }
    const Collection& c = TheCollection();
    const double patchMib = std::atof(c.Summary.at("patch_bytes").c_str()) / (1024.0 * 1024.0);
    const double minBuild = *std::min_element(builds.begin(), builds.end());
    const double minFloor = *std::min_element(floors.begin(), floors.end());
    std::printf("\ncollection: %s patch files, %.1f MiB of patch files, firmware %s bytes\n",
                c.Summary.at("patch_files").c_str(), patchMib, c.Summary.at("firmware_bytes").c_str());
    std::printf("first build in a fresh process, %d runs each: build min %.1f ms median %.1f ms, floor min %.1f ms "
                "median %.1f ms; build/floor min %.2f median %.2f\n",
                kRuns, minBuild * 1e3, Median(builds) * 1e3, minFloor * 1e3, Median(floors) * 1e3, minBuild / minFloor,
                Median(builds) / Median(floors));
    std::printf("peak resident memory of those processes: build %.1f MiB (%.2f x the patch files), floor %.1f MiB\n",
                peak / 1024.0, peak / 1024.0 / patchMib, floorPeak / 1024.0);
}

}  // namespace

BENCHMARK(BM_CatalogueBuild)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TreePasses)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--fresh=", 8) == 0) return RunFreshJob(argv[1] + 8);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TheCollection();
    ReadFloor();  // the page cache holds the collection for every measurement
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportFreshProcesses("/proc/self/exe");
    return 0;
}
