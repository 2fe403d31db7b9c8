// LoadPatchFile throughput on a typical (5 KB) and a large (5 MB, mostly embedded icon data) patch
// file, beside the time to merely read the same bytes from disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "floor_reader.h"
#include "patchdef/patch_reader.h"

namespace {

namespace fs = std::filesystem;

std::string Hex(std::size_t value, int digits) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return out;
}

// A patch file of about targetBytes: descriptive lines, block changes, options, resource packs whose
// changes refer to embedded blocks, and the blocks with long data lines (CR LF line ends).
std::string GeneratePatch(std::size_t targetBytes) {
    std::string head =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<patch version=\"1.0\">\r\n"
        "<info title=\"Generated patch\" id=\"gen\" group=\"Bench\" version=\"1.0\">\r\n"
        "<description short=\"Generated for the reader benchmark\"/>\r\n"
        "<author nickname=\"bench\" fullname=\"Bench Author\" status=\"tester\" email=\"b@example.org\"/>\r\n</info>\r\n"
        "<patchdata firmware=\"FW10\">\r\n<changes>\r\n";
    const bool large = targetBytes > 100000;
    const std::size_t changes = large ? 500 : 40;
    for (std::size_t i = 0; i < changes; ++i) {
        head += "<nord offset=\"0x" + Hex(0x10000 + 16 * i, 6) + "\" from=\"" + Hex(i, 8) + "\" to=\"" + Hex(~i, 8) +
                "\"/>\r\n";
    }
    head += "</changes>\r\n<options>\r\n<check title=\"Seconds\" offset=\"0x1A300\" on=\"01\" off=\"00\"/>\r\n"
            "<list title=\"Size\" offset=\"0x1A304\" type=\"int32\" values=\"Small=0x00000001;Large=0x00000002\"/>\r\n"
            "</options>\r\n";
    // An icon set that no pack covers makes the reader list the folder for bitmaps (there are too
    // few, so none is read); typical small patches have none.
    if (large) {
        head +=
            "<resmap>\r\n<img offset=\"0x300000\" title=\"Icons\" width=\"16\" height=\"16\" count=\"1000\" bpp=\"16\"/>\r\n"
            "</resmap>\r\n";
    }
    const std::size_t blockDigits = large ? 6 * 32 * 32 * 4 : 6 * 4 * 4;
    const std::size_t blockLine = blockDigits + 40;
    const std::size_t packs = targetBytes > head.size() + 200 ? (targetBytes - head.size() - 200) / (blockLine + 80)
                                                              : 1;
    std::string body;
    for (std::size_t i = 0; i < packs; ++i) {
        body += "<respack title=\"Pack " + std::to_string(i) + "\">\r\n<nord offset=\"0x" +
                Hex(0x400000 + i * blockDigits, 8) + "\" to=\"embedded:" + std::to_string(i) + "\"/>\r\n</respack>\r\n";
    }
    body += "</patchdata>\r\n<embedded>\r\n";
    for (std::size_t i = 0; i < packs; ++i) {
        std::string data(blockDigits, '0');
        for (std::size_t k = 0; k < blockDigits; ++k) data[k] = "0123456789ABCDEF"[(i * 7 + k) & 0xF];
        body += "<block id=\"" + std::to_string(i) + "\" data=\"" + data + "\"/>\r\n";
    }
    body += "</embedded>\r\n";
    return head + body;
}

struct BenchFile {
    fs::path Path;
    std::size_t Bytes = 0;
};

const BenchFile& File(int kilobytes) {
    static std::map<int, BenchFile> files;
    static const fs::path folder = [] {
        auto path = fs::temp_directory_path() / "tessolan_bench_patchdef";
        fs::create_directories(path);
        return path;
    }();
    auto it = files.find(kilobytes);
    if (it == files.end()) {
        BenchFile file;
        file.Path = folder / ("patch_" + std::to_string(kilobytes) + "k.smp");
        const std::string text = GeneratePatch(static_cast<std::size_t>(kilobytes) * 1024);
        std::ofstream(file.Path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        file.Bytes = text.size();
        it = files.emplace(kilobytes, file).first;
    }
    return it->second;
}

std::map<int, double> g_parseSeconds;
std::map<int, double> g_readSeconds;

// As the catalogue build reads: through one buffer reused from file to file.
void BM_LoadPatchFile(benchmark::State& state) {
    const int kb = static_cast<int>(state.range(0));
    const BenchFile& file = File(kb);
    tessolan::FileBuffer buffer;
    for (auto _ : state) {
        tessolan::TPatchRec record;
        tessolan::LoadPatchFile(file.Path, record, buffer);
        benchmark::DoNotOptimize(record.Data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
}

// The floor: the same bytes read whole into one reused buffer, the cheapest sensible way.
void BM_ReadBytes(benchmark::State& state) {
    const int kb = static_cast<int>(state.range(0));
    const BenchFile& file = File(kb);
    tessolan::bench::FloorReader reader;
    for (auto _ : state) {
        reader.ReadWhole(file.Path.c_str());
        benchmark::DoNotOptimize(reader.Sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Bytes));
}

// Keeps the per-iteration times so that main can print the ratio of parse to plain read.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            // Processor time: the ratio stays meaningful on a machine shared with other work.
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            const int kb = std::stoi(name.substr(name.find('/') + 1));
            (name.starts_with("BM_LoadPatchFile") ? g_parseSeconds : g_readSeconds)[kb] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_LoadPatchFile)->Arg(5)->Arg(5 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBytes)->Arg(5)->Arg(5 * 1024)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [kb, parse] : g_parseSeconds) {
        const auto read = g_readSeconds.find(kb);
        if (parse <= 0 || read == g_readSeconds.end() || read->second <= 0) continue;
        const double mb = static_cast<double>(File(kb).Bytes) / (1024.0 * 1024.0);
        std::printf("%d KB file (processor time): parse %.1f MB/s, plain read %.1f MB/s, parse/read time %.2f\n", kb,
                    mb / parse, mb / read->second, parse / read->second);
    }
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / "tessolan_bench_patchdef", ec);
    return 0;
}
