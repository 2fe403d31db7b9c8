/*
 * Parses one patch definition file and prints the resulting record as text or JSON, without
 * opening a firmware session. A missing file stops the command at once, while a parse error does
 * not: the record is printed as far as it was filled, together with the error. The exit code keeps
 * the two cases apart, with kExitFailure for the first and kExitParseFailed for the second.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>

#include "cli_commands.h"
#include "patch_json.h"
#include "session/patch_files.h"
#include "session/views.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace tessolan::cli {

namespace {

struct ParseArgs {
    std::string File;
    bool Json = false;
};

// The cast wraps modulo 2^32 and so keeps the bit pattern: an offset of -1 is passed on as
// 4294967295.
std::string Hex(int32_t value) {
    return HexOffset(static_cast<uint32_t>(value));
}

// Serves both the direct changes of a data block and those of its respacks. From and To are
// printed even when empty; Current appears only when it has text.
void PrintChanges(std::ostream& out, const std::vector<TChangeRec>& changes, const char* indent) {
    for (const TChangeRec& c : changes) {
        out << indent << "Offset " << Hex(c.Offset) << "  From " << Out(c.From) << "  To " << Out(c.To);
        if (!c.Current.empty()) out << "  Current " << Out(c.Current);
        out << '\n';
    }
}

// A readable listing of every field; empty lists are left out.
void PrintRecord(std::ostream& out, const TPatchRec& r) {
    out << "FileName: " << FailureTextToUtf8(r.FileName) << '\n'
        << "Title: " << Out(r.Title) << '\n'
        << "Id: " << Out(r.Id) << '\n'
        << "Group: " << Out(r.Group) << '\n'
        << "Version: " << Out(r.Version) << '\n'
        << "Description: " << Out(r.Description) << '\n'
        << "Installed: " << (r.Installed ? "true" : "false") << '\n'
        << "Pending: " << (r.Pending ? "true" : "false") << '\n';
    for (const TAuthorRec& a : r.Authors) {
        out << "Author: " << Out(a.Nickname) << "  FullName " << Out(a.FullName) << "  Status " << Out(a.Status)
            << "  Email " << Out(a.Email) << "  Www " << Out(a.Www) << "  Icq " << Out(a.Icq) << '\n';
    }
    for (const TDataRec& d : r.Data) {
        out << "Data: Firmware " << Out(d.Firmware) << '\n';
        // PrintChanges prints nothing for an empty list, but the heading would still appear
        // without this check.
        if (!d.Changes.empty()) out << "  Changes:\n";
        PrintChanges(out, d.Changes, "    ");
        for (const TRespackRec& pack : d.Respacks) {
            out << "  Respack: " << Out(pack.Title) << '\n';
            PrintChanges(out, pack.Changes, "    ");
        }
        // Bpp is widened to int because a stream prints a char-sized integer as a character, not
        // as a number.
        for (const TResmapRec& set : d.Resmaps) {
            out << "  Resmap: Offset " << Hex(set.Offset) << "  Title " << Out(set.Title) << "  Width " << set.Width
                << "  Height " << set.Height << "  Count " << set.Count << "  Bpp " << int{set.Bpp} << '\n';
        }
        for (const TOptionsType& option : d.Options) {
            out << "  Option: " << Out(option.Title) << "  Offset " << Hex(option.Offset) << "  ValueType "
                << Out(option.ValueType);
            if (!option.Current.empty()) out << "  Current " << Out(option.Current);
            out << '\n';
            for (std::size_t i = 0; i < option.Names.size(); ++i) {
                out << "    " << Out(option.Names[i]) << " = " << Out(option.Values[i]) << '\n';
            }
        }
    }
}

}  // namespace

void RegisterParse(CLI::App& app, Context& ctx) {
    auto* sub = app.add_subcommand("parse", "Read one patch definition file and print its record");
    auto args = std::make_shared<ParseArgs>();
    sub->add_option("FILE", args->File, "Patch definition file (*.smp)")->required();
    sub->add_flag("--json", args->Json, "Print the record as one JSON object");
    sub->callback([args, &ctx] {
        const std::string& file = args->File;
        const bool json = args->Json;
        std::error_code ec;
        // The error_code overload reports a failed lookup through its return value and ec instead
        // of throwing out of the callback.
        if (!std::filesystem::exists(PathFromText(file), ec)) {
            std::cerr << FileFailureLine(file, InOutReason(kErrFileNotFound)) << '\n';
            ctx.ExitCode = kExitFailure;
            return;
        }
        // Declared outside the try block so that whatever ParsePatchFile stored before throwing
        // can still be printed.
        TPatchRec record;
        std::string error;
        std::string reason;
        try {
            ParsePatchFile(PathFromText(file), record);
        } catch (const TessolanError& e) {
            // A non-empty error marks the failed parse from here on. It is also the text for the
            // JSON object, while reason is the wording for the stderr line.
            error = e.what();
            reason = FailureReason(e);
        }
        if (json) {
            nlohmann::json out = PatchToJson(record);
            // In JSON mode the error travels inside the object, so a reader of stdout gets one
            // complete document; the text mode puts it on stderr, apart from the listing.
            if (!error.empty()) out["error"] = Out(error);
            std::cout << out.dump(2) << '\n';
        } else {
            PrintRecord(std::cout, record);
        }
        if (!error.empty()) {
            if (!json) std::cerr << FileFailureLine(file, reason) << '\n';
            // Set in both modes, after the record is printed, so a script can detect a partial
            // record without searching the output.
            ctx.ExitCode = kExitParseFailed;
        }
    });
}

}  // namespace tessolan::cli
