// The analysis on the large generated collection (see bench_collection.h): the conflict sweep and
// the per-patch summaries against the catalogue build they add to, and the collection linter
// against that build. In-process figures; cli_analysis.sh times the whole commands.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "analysis/change_check.h"
#include "analysis/conflicts.h"
#include "analysis/lint.h"
#include "bench_collection.h"
#include "catalogue/catalogue.h"

using namespace tessolan;

namespace {

using bench::Collection;
using bench::TheCollection;

// Callers pass a lambda that holds only the work to be measured, so setup and clean-up outside it
// stay out of the figure. The steady clock can't jump when the system time is adjusted, and the
// result is in seconds, the unit SetIterationTime expects.
template <typename Fn>
double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Built on the first call and kept until the program ends, so the benchmarks that only read a
// catalogue share one build outside their timed sections. It is handed out const; a benchmark that
// needs other records has to copy them.
const Catalogue& TheCatalogue() {
    static const Catalogue catalogue = [] {
        const Collection& c = TheCollection();
        Catalogue cat;
        VerBinChange(cat, c.Firmware(), c.Version, c.Patches());
        return cat;
    }();
    return catalogue;
}

// Mean seconds per iteration, left here for main to compare after the runs. The library may call a
// benchmark function several times while it settles on an iteration count; each call overwrites
// the value, so the last one stands. A benchmark left out by a filter leaves its 0.
double g_build = 0, g_conflicts = 0, g_summaries = 0, g_lint = 0;

void BM_CatalogueBuild(benchmark::State& state) {
    const Collection& c = TheCollection();
    TheCatalogue();  // warms the page cache
    double total = 0;
    for (auto _ : state) {
        // Declared outside the lambda, so destroying the filled catalogue isn't counted as build
        // time.
        Catalogue cat;
        const double s = Seconds([&] { VerBinChange(cat, c.Firmware(), c.Version, c.Patches()); });
        state.SetIterationTime(s);
        total += s;
    }
    g_build = total / static_cast<double>(state.iterations());
}

void BM_FindConflicts(benchmark::State& state) {
    const Catalogue& cat = TheCatalogue();
    double total = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const double s = Seconds([&] { found = FindConflicts(cat.PatchRecs).size(); });
        state.SetIterationTime(s);
        total += s;
    }
    g_conflicts = total / static_cast<double>(state.iterations());
    state.counters["conflicts"] = static_cast<double>(found);
}

// Every patch of the catalogue twice, the copy writing other bytes: a conflict per patch, as
// in a collection where each patch comes with an older version at the same places.
void BM_FindConflictsEveryPatchTwice(benchmark::State& state) {
    std::vector<TPatchRec> patches = TheCatalogue().PatchRecs;
    // Taken before the loop because push_back makes the vector grow; testing against
    // patches.size() would copy the copies without end.
    const std::size_t count = patches.size();
    for (std::size_t i = 0; i < count; ++i) {
        TPatchRec copy = patches[i];
        if (!copy.Data.empty())
            for (TChangeRec& change : copy.Data.front().Changes)
                if (!change.To.empty()) {
                    std::string to = change.To;
                    // The new digit differs from the old one whatever it was, and the length is
                    // unchanged: "AABB" becomes "0ABB", and "0ABB" becomes "1ABB".
                    to[0] = to[0] == '0' ? '1' : '0';
                    change.To = to;
                }
        patches.push_back(std::move(copy));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        const double s = Seconds([&] { found = FindConflicts(patches).size(); });
        state.SetIterationTime(s);
    }
    state.counters["conflicts"] = static_cast<double>(found);
}

void BM_SummarizeEveryPatch(benchmark::State& state) {
    const Catalogue& cat = TheCatalogue();
    double total = 0;
    for (auto _ : state) {
        const double s = Seconds([&] {
            // One object serves all patches of a pass and is made anew for the next, so no pass
            // starts with what an earlier one left in it.
            RecordedBytes present;
            for (const TPatchRec& patch : cat.PatchRecs) benchmark::DoNotOptimize(SummarizePatch(patch, present));
        });
        state.SetIterationTime(s);
        total += s;
    }
    g_summaries = total / static_cast<double>(state.iterations());
}

void BM_LintCollection(benchmark::State& state) {
    const Collection& c = TheCollection();
    const LintFirmware firmware{c.Firmware(), c.Version};
    // Argument 0 lints the collection alone, 1 passes the firmware as well.
    const bool withFirmware = state.range(0) != 0;
    double total = 0;
    std::size_t findings = 0;
    for (auto _ : state) {
        const double s = Seconds(
            [&] { findings = LintCollection(c.Dir, withFirmware ? &firmware : nullptr).Findings.size(); });
        state.SetIterationTime(s);
        total += s;
    }
    // Both arguments run through this function, so without the test the run with the firmware,
    // registered second, would replace the figure main prints.
    if (!withFirmware) g_lint = total / static_cast<double>(state.iterations());
    state.counters["findings"] = static_cast<double>(findings);
}

}  // namespace

// With manual time, the reported figures and the minimum running time both rest on the values
// given to SetIterationTime, not on the whole loop body.
BENCHMARK(BM_CatalogueBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FindConflicts)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FindConflictsEveryPatchTwice)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SummarizeEveryPatch)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LintCollection)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The build is the divisor of every ratio, so nothing is printed if it was filtered out. With
    // a build of 0.2 s and a sweep of 0.01 s, the line reads "build 200.0 ms; conflicts add 5.0%".
    if (g_build > 0) {
        std::printf("\nbuild %.1f ms; conflicts add %.1f%%, summaries of every patch %.1f%%", g_build * 1e3,
                    100 * g_conflicts / g_build, 100 * g_summaries / g_build);
        if (g_lint > 0) std::printf("; lint without a firmware / build %.2f", g_lint / g_build);
        std::printf("\n");
    }
    return 0;
}
