/*
 * Registers the identify command, which selects the firmware and prints the recognised version on
 * a line of its own. The session lives only inside the callback, and if selection fails no version
 * is printed.
 */
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli_commands.h"
#include "session/firmware_session.h"
#include "session/views.h"

namespace tessolan::cli {

namespace {

struct IdentifyArgs {
    std::string Firmware;
};

}  // namespace

void RegisterIdentify(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("identify", "Print the firmware version that the definitions in FW/ recognise");
    auto args = std::make_shared<IdentifyArgs>();
    sub->add_option("FIRMWARE", args->Firmware, "Firmware file")->required();
    AddAppDirOption(*sub, ctx);
    sub->callback([args, &ctx] {
        FirmwareSession session = CommandSession(ctx);
        if (SelectOrReport(session, PathFromText(args->Firmware), ctx))
            std::cout << Out(session.Identity().Version) << '\n';
    });
}

}  // namespace tessolan::cli
