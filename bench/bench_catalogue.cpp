// The catalogue build on a large generated collection, against the floor of reading the same bytes.
//
// The collection (5,000 patch files and a 32 MB firmware by default) comes from gen_collection.py.
// It is looked for in $TESSOLAN_BENCH_COLLECTION, else in <temp>/tessolan-bench-collection, and
// generated there on first use. Both timings are taken with the files in the page cache.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench_collection.h"
#include "catalogue/catalogue.h"

namespace fs = std::filesystem;
using namespace tessolan;

namespace {

using bench::Collection;
using bench::TheCollection;

// What the floor reads: every file of the collection's Patches folder (patch files and the bitmaps
// beside them) and every range of the firmware that the build reads.
struct FloorInput {
    std::vector<fs::path> Files;
    std::vector<std::pair<int32_t, int32_t>> FirmwareRanges;
    uint64_t Bytes = 0;
};

const FloorInput& TheFloorInput() {
    static const FloorInput input = [] {
        const Collection& c = TheCollection();
        FloorInput f;
        for (const auto& entry : fs::recursive_directory_iterator(c.Patches()))
            if (entry.is_regular_file()) {
                f.Files.push_back(entry.path());
                f.Bytes += entry.file_size();
            }
        Catalogue cat;
        VerBinChange(cat, c.Firmware(), c.Version, c.Patches());
        auto add = [&f](int32_t offset, std::size_t hexLength) {
            f.FirmwareRanges.emplace_back(offset, static_cast<int32_t>(hexLength / 2));
            f.Bytes += hexLength / 2;
        };
        for (const TPatchRec& p : cat.PatchRecs)
            for (const TDataRec& block : p.Data) {
                for (const TChangeRec& ch : block.Changes) add(ch.Offset, ch.To.size());
                for (const TRespackRec& pack : block.Respacks)
                    for (const TChangeRec& ch : pack.Changes) add(ch.Offset, ch.To.size());
                for (const TOptionsType& o : block.Options)
                    if (!o.Values.empty()) add(o.Offset, o.Values.front().size());
            }
        return f;
    }();
    return input;
}

// Resident set figures of this process, in KB, from /proc/self/status.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Starts a new peak (VmHWM) from the present resident size.
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out.flush());
}

double g_buildSeconds = 0;
double g_floorSeconds = 0;
long g_peakDeltaKb = -1;
long g_retainedKb = -1;

// One build in a child process that has allocated nothing yet, so that memory freed earlier in this
// process cannot hide the build's own growth: the child's peak and kept resident size above its start.
void MeasureMemory() {
    const Collection& c = TheCollection();
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        long figures[2] = {-1, -1};
        const long before = StatusKb("VmRSS:");
        if (ResetPeak()) {
            Catalogue cat;
            VerBinChange(cat, c.Firmware(), c.Version, c.Patches());
            figures[0] = StatusKb("VmHWM:") - before;
            figures[1] = StatusKb("VmRSS:") - before;
        }
        [[maybe_unused]] const auto n = ::write(fds[1], figures, sizeof figures);
        ::_exit(0);
    }
    ::close(fds[1]);
    long figures[2] = {-1, -1};
    if (child > 0 && ::read(fds[0], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures)) {
        g_peakDeltaKb = figures[0];
        g_retainedKb = figures[1];
    }
    ::close(fds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
}

template <typename Fn>
double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CatalogueBuild(benchmark::State& state) {
    const Collection& c = TheCollection();
    TheFloorInput();  // one build beforehand warms the page cache for both benchmarks

    double total = 0;
    std::size_t patches = 0;
    for (auto _ : state) {
        Catalogue cat;  // freeing it afterwards is not part of the build
        const double s = Seconds([&] { VerBinChange(cat, c.Firmware(), c.Version, c.Patches()); });
        state.SetIterationTime(s);
        total += s;
        patches = cat.PatchRecs.size();
    }
    g_buildSeconds = total / static_cast<double>(state.iterations());
    state.counters["patches"] = static_cast<double>(patches);
}

void BM_ReadFloor(benchmark::State& state) {
    const Collection& c = TheCollection();
    const FloorInput& input = TheFloorInput();
    std::vector<char> buffer(1 << 16);
    std::vector<char> bytes;
    double total = 0;
    for (auto _ : state) {
        const double s = Seconds([&] {
            uint64_t sum = 0;
            for (const fs::path& file : input.Files) {
                std::FILE* f = std::fopen(file.c_str(), "rb");
                if (!f) continue;
                for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) sum += n;
                std::fclose(f);
            }
            sum += bench::ReadFirmwareRanges(c.Firmware(), input.FirmwareRanges, bytes);
            benchmark::DoNotOptimize(sum);
        });
        state.SetIterationTime(s);
        total += s;
    }
    g_floorSeconds = total / static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(input.Bytes) / (1024.0 * 1024.0);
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
        const double s = Seconds([&] { BuildPatchTree(cat); });
        state.SetIterationTime(s);
    }
}

}  // namespace

BENCHMARK(BM_CatalogueBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ReadFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_TreePasses)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MeasureMemory();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Collection& c = TheCollection();
    if (g_buildSeconds > 0 && g_floorSeconds > 0) {
        const double patchMb = std::atof(c.Summary.at("patch_bytes").c_str()) / (1024.0 * 1024.0);
        std::printf("\ncollection: %s patch files, %.1f MB of patch files, firmware %s bytes\n",
                    c.Summary.at("patch_files").c_str(), patchMb, c.Summary.at("firmware_bytes").c_str());
        std::printf("build %.1f ms, floor %.1f ms, build/floor %.2f\n", g_buildSeconds * 1e3, g_floorSeconds * 1e3,
                    g_buildSeconds / g_floorSeconds);
    }
    if (g_peakDeltaKb >= 0) {
        const double patchMb = std::atof(c.Summary.at("patch_bytes").c_str()) / (1024.0 * 1024.0);
        std::printf("peak memory of one build %.1f MB (%.2f x the patch files), kept after it %.1f MB\n",
                        g_peakDeltaKb / 1024.0, g_peakDeltaKb / 1024.0 / patchMb, g_retainedKb / 1024.0);
    }
    return 0;
}
