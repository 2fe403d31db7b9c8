#include <CLI/CLI.hpp>

#include <iostream>

#include "catalogue/catalogue.h"
#include "cli_commands.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_id.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan::cli {

std::string Out(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

void AddAppDirOption(CLI::App& sub, Context& ctx) {
    sub.add_option("--app-dir", ctx.AppDirOption,
                   "Program folder holding FW/ and Patches/ (default: the executable's folder)");
}

std::string RecogniseOrReport(const std::filesystem::path& firmware, Context& ctx) {
    try {
        std::string version = IdentifyFirmware(firmware, ctx.AppDir() / "FW");
        if (version.empty()) {
            std::cerr << Out(std::string(texts::kUnsupportedFirmware)) << '\n';
            ctx.ExitCode = kExitNotRecognised;
        }
        return version;
    } catch (const std::exception& e) {
        std::cerr << FailureTextToUtf8(e.what()) << '\n';
        ctx.ExitCode = kExitFailure;
        return {};
    }
}

bool LoadCatalogue(const std::filesystem::path& firmware, Context& ctx, Catalogue& catalogue, std::string& version) {
    try {
        FirmwareFile::Open(firmware).Close();
    } catch (const std::exception& e) {
        std::cerr << FailureTextToUtf8(e.what()) << '\n';
        ctx.ExitCode = kExitFailure;
        return false;
    }
    version = RecogniseOrReport(firmware, ctx);
    if (version.empty()) return false;
    try {
        VerBinChange(catalogue, firmware, version, ctx.AppDir() / "Patches");
        return true;
    } catch (const std::exception& e) {
        std::cerr << FailureTextToUtf8(e.what()) << '\n';
        ctx.ExitCode = kExitFailure;
        return false;
    }
}

void RegisterIdentify(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("identify", "Print the firmware version that the definitions in FW/ recognise");
    static std::string firmware;
    sub->add_option("FIRMWARE", firmware, "Firmware file")->required();
    AddAppDirOption(*sub, ctx);
    sub->callback([&ctx] {
        const std::string version = RecogniseOrReport(PathFromText(firmware), ctx);
        if (!version.empty()) std::cout << Out(version) << '\n';
    });
}

}  // namespace tessolan::cli
