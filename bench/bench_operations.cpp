// Apply on a large generated collection: 500 patches written and every patch re-read, against the
// floor of the same bytes written and read the cheapest sensible way: the firmware read once, one
// positioned write per change, one flush (never our own algorithm).
//
// The collection comes from gen_collection.py (5,000 patch files, 32 MB firmware by default), looked
// for in $TESSOLAN_BENCH_COLLECTION, else in <temp>/tessolan-bench-collection, and generated there on
// first use. Apply writes into a copy of its firmware; successive runs install and remove the same
// 500 patches in turn, so the copy never drifts far from the original.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench_collection.h"
#include "catalogue/catalogue.h"
#include "firmware/journal.h"
#include "floor_reader.h"
#include "operations/apply.h"

namespace fs = std::filesystem;
using namespace tessolan;

namespace {

constexpr std::size_t kApplied = 500;

using bench::Collection;
using bench::TheCollection;

// The catalogue built once from a private copy of the firmware, which Apply then writes into.
struct Workbench {
    fs::path Firmware;
    Catalogue Cat;
    std::vector<std::size_t> Applied;                     // every tenth patch
    std::vector<std::pair<int32_t, std::string>> Writes;  // what installing them writes
    uint64_t RefreshBytes = 0;
    uint64_t WrittenBytes = 0;
};

Workbench& TheWorkbench() {
    static Workbench bench = [] {
        const Collection& c = TheCollection();
        Workbench w;
        w.Firmware = fs::temp_directory_path() / "tessolan-bench-operations.cla";
        fs::copy_file(c.Firmware(), w.Firmware, fs::copy_options::overwrite_existing);
        VerBinChange(w.Cat, w.Firmware, c.Version, c.Patches());
        const std::size_t step = std::max<std::size_t>(1, w.Cat.PatchRecs.size() / kApplied);
        for (std::size_t i = 0; i < w.Cat.PatchRecs.size() && w.Applied.size() < kApplied; i += step)
            w.Applied.push_back(i);
        for (const TPatchRec& p : w.Cat.PatchRecs)
            for (const TDataRec& block : p.Data) {
                for (const TChangeRec& ch : block.Changes) w.RefreshBytes += ch.To.size() / 2;
                for (const TRespackRec& pack : block.Respacks)
                    for (const TChangeRec& ch : pack.Changes) w.RefreshBytes += ch.To.size() / 2;
            }
        for (std::size_t i : w.Applied) {
            const TDataRec& block = w.Cat.PatchRecs[i].Data.front();
            auto add = [&w](const TChangeRec& ch) {
                w.Writes.emplace_back(ch.Offset, DecodeHexBytes(ch.To));
                w.WrittenBytes += ch.To.size() / 2;
            };
            for (const TChangeRec& ch : block.Changes) add(ch);
            for (const TRespackRec& pack : block.Respacks)
                for (const TChangeRec& ch : pack.Changes) add(ch);
        }
        return w;
    }();
    return bench;
}

class AnswerYes : public ApplyQuestions {
public:
    bool AskContinueInstall(const std::string&) override { return true; }
    bool AskOverwriteIdentification(const std::string&) override { return true; }
};

template <typename Fn>
double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double g_applySeconds = 0;
double g_refreshSeconds = 0;
double g_floorSeconds = 0;

void BM_ApplyAndRefresh(benchmark::State& state) {
    Workbench& w = TheWorkbench();
    AnswerYes questions;
    int failures = 0;
    double total = 0;
    for (auto _ : state) {
        for (std::size_t i : w.Applied) w.Cat.PatchRecs[i].Pending = true;
        // Opened, recovered and applied as a command does it.
        const double s = Seconds([&] {
            FirmwareFile file = FirmwareFile::Open(w.Firmware);
            RecoverFirmware(file, w.Firmware);
            for (const PatchApplyResult& result : Apply(w.Cat, file, w.Firmware, questions))
                if (result.Outcome == ApplyOutcome::Failed) ++failures;
        });
        state.SetIterationTime(s);
        total += s;
    }
    g_applySeconds = total / static_cast<double>(state.iterations());
    state.counters["failures"] = failures;
    state.counters["written_KB"] = static_cast<double>(w.WrittenBytes) / 1024.0;
}

void BM_RefreshOnly(benchmark::State& state) {
    Workbench& w = TheWorkbench();
    double total = 0;
    for (auto _ : state) {
        const double s = Seconds([&] { RefreshInstalled(w.Cat, w.Firmware); });
        state.SetIterationTime(s);
        total += s;
    }
    g_refreshSeconds = total / static_cast<double>(state.iterations());
}

// The floor of the refresh: the firmware read once, front to back, through one reused buffer.
void BM_RefreshFloor(benchmark::State& state) {
    Workbench& w = TheWorkbench();
    bench::FloorReader reader;
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] {
            const int fd = ::open(w.Firmware.c_str(), O_RDWR | O_CLOEXEC);
            reader.ReadFirmware(fd);
            ::close(fd);
        }));
    }
    state.counters["MB"] = static_cast<double>(w.RefreshBytes) / (1024.0 * 1024.0);
}

// The floor of Apply: the firmware read once, the same bytes written with one positioned write per
// change, one flush.
void BM_ApplyFloor(benchmark::State& state) {
    Workbench& w = TheWorkbench();
    bench::FloorReader reader;
    double total = 0;
    for (auto _ : state) {
        const double s = Seconds([&] {
            const int fd = ::open(w.Firmware.c_str(), O_RDWR | O_CLOEXEC);
            reader.ReadFirmware(fd);
            for (const auto& [offset, bytes] : w.Writes)
                benchmark::DoNotOptimize(::pwrite(fd, bytes.data(), bytes.size(), offset));
            ::fsync(fd);
            ::close(fd);
        });
        state.SetIterationTime(s);
        total += s;
    }
    g_floorSeconds = total / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_ApplyAndRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RefreshOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RefreshFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ApplyFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Workbench& w = TheWorkbench();
    if (g_applySeconds > 0 && g_floorSeconds > 0) {
        std::printf(
            "\n%zu patches in the catalogue, %zu applied (%.1f KB in %zu writes), %.1f MB of present bytes re-read\n",
            w.Cat.PatchRecs.size(), w.Applied.size(), static_cast<double>(w.WrittenBytes) / 1024.0, w.Writes.size(),
            static_cast<double>(w.RefreshBytes) / (1024.0 * 1024.0));
        std::printf("apply+refresh %.1f ms, refresh alone %.1f ms, floor %.1f ms, apply/floor %.2f\n",
                    g_applySeconds * 1e3, g_refreshSeconds * 1e3, g_floorSeconds * 1e3,
                    g_applySeconds / g_floorSeconds);
    }
    std::error_code ec;
    fs::remove(w.Firmware, ec);
    return 0;
}
