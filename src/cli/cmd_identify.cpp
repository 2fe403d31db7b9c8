#include <CLI/CLI.hpp>

#include <iostream>

#include "cli_commands.h"
#include "firmware/firmware_id.h"
#include "text/text_utils.h"

namespace tessolan::cli {

std::string Out(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

void AddAppDirOption(CLI::App& sub, Context& ctx) {
    sub.add_option("--app-dir", ctx.AppDirOption,
                   "Program folder holding FW/ and Patches/ (default: the executable's folder)");
}

void RegisterIdentify(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("identify", "Print the firmware version that the definitions in FW/ recognise");
    static std::string firmware;
    sub->add_option("FIRMWARE", firmware, "Firmware file")->required();
    AddAppDirOption(*sub, ctx);
    sub->callback([&ctx] {
        FirmwareIdentity identity;
        if (RecogniseOrReport(PathFromText(firmware), ctx, identity)) std::cout << Out(identity.Version) << '\n';
    });
}

}  // namespace tessolan::cli
