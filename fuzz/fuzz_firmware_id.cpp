// Firmware recognition on arbitrary definition files and firmware bytes. The input holds up to three
// definition files separated by "\0RXT", then "\0CLA" and the firmware's bytes; the files become
// FW/a.rxt, FW/b.bpf and FW/c.rxt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "firmware/firmware_id.h"
#include "fuzz_support.h"
#include "text/errors.h"
#include "text/text_file.h"

namespace {

using namespace tessolan::fuzz;

constexpr std::string_view kFirmwareSeparator{"\0CLA", 4};
constexpr std::string_view kDefinitionSeparator{"\0RXT", 4};
constexpr const char* kNames[] = {"a.rxt", "b.bpf", "c.rxt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder folder;
    const auto fwDir = folder / "FW";
    const auto firmware = folder / "firmware.cla";
    std::error_code ec;
    std::filesystem::remove_all(fwDir, ec);
    std::filesystem::create_directories(fwDir);

    const auto halves = SplitInput(input, kFirmwareSeparator, 2);
    const std::string_view firmwareBytes = halves.size() > 1 ? halves[1] : std::string_view{};
    WriteBytes(firmware, firmwareBytes);
    const auto definitions = SplitInput(halves[0], kDefinitionSeparator, 3);
    for (std::size_t i = 0; i < definitions.size(); ++i) WriteBytes(fwDir / kNames[i], definitions[i]);

    // The quoted value never holds a quote, and is found in the line it came from.
    const auto lines = tessolan::SplitLines(definitions[0]);
    for (std::size_t i = 0; i < lines.size() && i < 8; ++i) {
        for (const char* key : {"id=", "idofs", "size"}) {
            if (const auto value = tessolan::QuotedValueAfter(lines, i, key)) {
                Check(value->find('"') == std::string::npos, "a quoted value holds a quote");
                Check(lines[i].find('"' + *value + '"') != std::string::npos, "a quoted value is not in its line");
            }
        }
    }

    std::string version;
    try {
        version = tessolan::IdentifyFirmware(firmware, fwDir);
    } catch (const tessolan::TessolanError& e) {
        Check(std::string_view(e.what()).starts_with("Cannot open file "), "recognition failed with another text");
        return 0;
    }
    // A recognised version is bytes of the firmware, taken from one of the definition files.
    if (!version.empty()) {
        Check(firmwareBytes.find(version) != std::string_view::npos, "the version is not in the firmware");
        Check(halves[0].find(version) != std::string_view::npos, "the version is in no definition file");
    }
    return 0;
}
