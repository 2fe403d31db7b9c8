/*
 * Builds one temporary folder with good and faulty inputs, then runs a table of failing commands
 * over it and compares exit code and the whole of stderr. Each input is faulty in one respect, so
 * that the command gets as far as the failure meant for it. The cases share the folder, so none
 * may change what a later one reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using test::RunCli;
using test::TempDir;
using test::WriteFile;

// Every failure of a file starts with the file, "FILE: reason", as ripgrep and jq print theirs, so
// that among many files the one at fault is plain; the reason is the program's own text.
TEST(FileErrorsCli, EachFailureNamesItsFile) {
    TempDir dir;
    std::string bytes(0x40, '\0');
    // Puts the id at 0x10, where idofs="10" in the definition points when read as hexadecimal. The
    // zero at 0x20 is what the patch below expects in its from.
    bytes.replace(0x10, 3, "FW1");
    const std::string definition = "<x id=\"FW1\" idofs=\"10\" size=\"3\"/>\r\n";
    const std::string patch = "<info title=\"Alpha\" id=\"alpha\">\r\n<patchdata firmware=\"FW1\">\r\n<changes>\r\n"
                              "<nord offset=\"0x20\" from=\"00\" to=\"11\"/>\r\n</changes>\r\n</patchdata>\r\n";
    WriteFile(dir / "fw.cla", bytes);
    WriteFile(dir / "app" / "FW" / "phone.rxt", definition);
    WriteFile(dir / "app" / "Patches" / "a.smp", patch);
    // The same definition as in app, so the firmware is recognised and the failure comes from
    // bad.smp, where G is not a hex digit.
    WriteFile(dir / "broken" / "FW" / "phone.rxt", definition);
    WriteFile(dir / "broken" / "Patches" / "bad.smp", "<info title=\"Bad\">\r\n<patchdata firmware=\"FW1\">\r\n"
                                                      "<nord offset=\"0x5C00G\" to=\"00\"/>\r\n");
    // Has Patches but no FW, so it exists and still is not a program folder. The folder "nowhere"
    // is never created, which gives the other message.
    fs::create_directories(dir / "nofw" / "Patches");
    // Valid JSON, so it passes the parser and fails only because it is an array and not an object.
    WriteFile(dir / "list.json", "[1, 2]");
    // A firmware of two names is never written: a change cut short under one could not be undone
    // from the other.
    WriteFile(dir / "linked.cla", bytes);
    // The second name is not used again; its existence alone raises the link count to the 2 in the
    // expected message.
    fs::create_hard_link(dir / "linked.cla", dir / "linked-too.cla");

    const std::string fw = (dir / "fw.cla").string();
    const std::string app = (dir / "app").string();
    const auto at = [&](const char* name) { return (dir / name).string(); };
    const std::string bad = (dir / "broken" / "Patches" / "bad.smp").string();
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        int Exit;
        std::string Err;
    };
    // The exit code depends on the command as well as the file: bad.smp gives 1 through list but 4
    // through parse, with the same text, while a missing file gives 1 in parse too.
    const std::vector<Case> cases{
        {"missing firmware",
         {"identify", at("missing.cla"), "--app-dir", app},
         1,
         at("missing.cla") + ": File not found\n"},
        {"patch file in the catalogue",
         {"list", fw, "--app-dir", at("broken")},
         1,
         bad + ": '0x5C00G' is not a valid integer value\n"},
        {"missing patch file", {"parse", at("missing.smp")}, 1, at("missing.smp") + ": File not found\n"},
        {"patch file read alone", {"parse", bad}, 4, bad + ": '0x5C00G' is not a valid integer value\n"},
        {"missing set file",
         {"set-apply", fw, at("missing.json"), "--app-dir", app},
         1,
         at("missing.json") + ": File not found\n"},
        {"set file of another shape",
         {"set-apply", fw, at("list.json"), "--app-dir", app},
         1,
         at("list.json") + ": The set file has the wrong shape: it is not a JSON object\n"},
        {"firmware of two names",
         {"install", at("linked.cla"), "alpha", "--app-dir", app},
         1,
         at("linked.cla") + ": Nothing was written: the firmware file has 2 names (hard links). A change interrupted "
                            "under one name could not be undone from another, and every name would change with it; "
                            "write to a copy of it instead.\n"},
        {"no program folder", {"lint", "--app-dir", at("nowhere")}, 1, at("nowhere") + ": no such program folder\n"},
        {"program folder without FW",
         {"list", fw, "--app-dir", at("nofw")},
         1,
         at("nofw") + ": not a program folder (no FW folder)\n"},
        {"program folder before the command",
         {"--app-dir", at("nofw"), "identify", fw},
         1,
         at("nofw") + ": not a program folder (no FW folder)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::CliResult result = RunCli(c.Args);
        EXPECT_EQ(result.ExitCode, c.Exit);
        EXPECT_EQ(result.Err, c.Err);
    }
    // Alpha would have turned the 00 at 0x20 into 11, so equal bytes show that the refused install
    // wrote nothing.
    EXPECT_EQ(test::ReadFile(dir / "linked.cla"), bytes);
}

}  // namespace
}  // namespace tessolan
