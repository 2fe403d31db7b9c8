// One step of the window's patch filter on the large generated collection: the text and state
// test over every patch of the catalogue (what runs after each pause in typing), and the one-time
// preparation of the upper-cased search texts when a catalogue is shown.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_collection.h"
#include "catalogue/catalogue.h"
#include "catalogue/patch_filter.h"
#include "text/text_utils.h"

using namespace tessolan;

namespace {

const Catalogue& TheCatalogue() {
    static const Catalogue catalogue = [] {
        const bench::Collection& c = bench::TheCollection();
        Catalogue cat;
        VerBinChange(cat, c.Firmware(), c.Version, c.Patches());
        return cat;
    }();
    return catalogue;
}

void BM_FilterStep(benchmark::State& state, const char* utf8Text, StateFilter stateFilter) {
    const Catalogue& cat = TheCatalogue();
    const PatchFilter filter(cat.PatchRecs);
    const std::string text = Utf8ToCp1251(utf8Text);
    std::size_t shown = 0;
    for (auto _ : state) {
        const std::vector<bool> matches = filter.Match(cat.PatchRecs, text, stateFilter);
        shown = static_cast<std::size_t>(std::count(matches.begin(), matches.end(), true));
        benchmark::DoNotOptimize(shown);
    }
    state.counters["patches"] = static_cast<double>(cat.PatchRecs.size());
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_FilterPrepare(benchmark::State& state) {
    const Catalogue& cat = TheCatalogue();
    for (auto _ : state) {
        const PatchFilter filter(cat.PatchRecs);
        benchmark::DoNotOptimize(&filter);
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_FilterStep, cyrillic_word, "ЧАСЫ", StateFilter::All)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterStep, one_letter, "а", StateFilter::All)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterStep, no_match, "qqqqqq", StateFilter::All)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterStep, installed_and_word, "ЧАСЫ", StateFilter::Installed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPrepare)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
