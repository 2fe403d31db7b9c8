#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"
#include "cli/operations_fixture.h"
#include "firmware/journal.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

using test::Checksum;
using test::OperationsCliTest;
using test::RunCli;

TEST_F(OperationsCliTest, InstallThenRemoveRestoresTheFirmware) {
    const uint64_t before = Checksum(Bytes());
    auto install = Run({"install", "ALPHA", "Beta"});
    EXPECT_EQ(install.ExitCode, 0) << install.Err;
    EXPECT_EQ(install.Out, "installed: [0] Alpha\ninstalled: [1] Beta\n");
    EXPECT_EQ(Bytes().substr(0x40, 3), "\xDD\xEE\xFF");
    EXPECT_NE(Checksum(Bytes()), before);

    auto again = Run({"install", "0"});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out, "skipped: [0] Alpha (already installed)\n");

    auto remove = Run({"remove", "alpha", "1"});
    EXPECT_EQ(remove.ExitCode, 0) << remove.Err;
    EXPECT_EQ(remove.Out, "removed: [0] Alpha\nremoved: [1] Beta\n");
    EXPECT_EQ(Checksum(Bytes()), before);
}

TEST_F(OperationsCliTest, UndoDataQuestionIsAnsweredNoUnlessForced) {
    const std::string original = Bytes();
    auto no = Run({"install", "Gamma", "beta"});
    EXPECT_EQ(no.ExitCode, 5);
    EXPECT_EQ(no.Out, "The undo data of patch \"Gamma\" do not match the original. Install the patch? "
                      "No (use --force to answer Yes)\n"
                      "installed: [1] Beta\nskipped: [2] Gamma (undo data differ)\n");
    EXPECT_EQ(Bytes().substr(0x60, 2), original.substr(0x60, 2));

    auto yes = Run({"install", "Gamma", "--force"});
    EXPECT_EQ(yes.ExitCode, 0);
    EXPECT_EQ(Bytes().substr(0x60, 2), "\x12\x34");
}

TEST_F(OperationsCliTest, UnknownOrAmbiguousPatchNamesWriteNothing) {
    Patch("e.smp", "Beta", "other", "<changes>\r\n" + Nord("0x58", "58", "22") + "</changes>\r\n");
    const std::string original = Bytes();
    auto ambiguous = Run({"install", "alpha", "Beta"});
    EXPECT_EQ(ambiguous.ExitCode, 2);
    EXPECT_EQ(ambiguous.Err, "Several patches are named \"Beta\":\n  [1] Beta (id beta, version 1)\n"
                             "  [4] Beta (id other, version 1)\n");
    auto unknown = Run({"remove", "nothing"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(Bytes(), original);
}

TEST_F(OperationsCliTest, OptionsAreListedSetAndReadBack) {
    auto list = Run({"options", "opts", "--json"});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    const auto json = nlohmann::json::parse(list.Out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["title"], "Switch");
    EXPECT_EQ(json[0]["value"], "Нет");
    EXPECT_EQ(json[0]["current"], "7071");
    EXPECT_EQ(json[0]["choices"][0]["name"], "Да");
    EXPECT_EQ(json[0]["choices"][0]["value"], "0101");

    auto set = Run({"options", "Опции", "--set", "Switch=Да"});
    EXPECT_EQ(set.ExitCode, 0) << set.Err;
    EXPECT_EQ(set.Out, "Switch = Да [0101]\n  Да = 0101\n  Нет = 7071\n");
    EXPECT_EQ(Bytes().substr(0x70, 2), "\x01\x01");

    const std::string written = Bytes();
    auto unknown = Run({"options", "opts", "--set", "Switch=Может быть"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(Bytes(), written);
}

// A patch whose block has no options has nothing to set: a usage error, never a write.
TEST_F(OperationsCliTest, SettingAnOptionOfAPatchWithoutOptionsWritesNothing) {
    const std::string before = Bytes();
    auto list = Run({"options", "beta", "--json"});
    EXPECT_EQ(list.ExitCode, 0) << list.Err;
    EXPECT_EQ(list.Out, "[]\n");
    auto set = Run({"options", "beta", "--set", "Switch=Да"});
    EXPECT_EQ(set.ExitCode, 2);
    EXPECT_EQ(set.Err, "No option is named in \"Switch=Да\" (give TITLE=NAME)\n");
    EXPECT_EQ(Bytes(), before);
}

// The demo collection beside the built program: every demo patch whose undo data are the shipped
// firmware's bytes comes off again without a trace.
TEST(DemoRoundTrip, InstallThenRemoveRestoresTheDemoFirmware) {
    const std::filesystem::path bin = std::filesystem::path(TESSOLAN_CLI).parent_path();
    if (!std::filesystem::exists(bin / "demo" / "demo.cla") || !std::filesystem::exists(bin / "Patches"))
        GTEST_SKIP() << "demo data not generated";
    test::TempDir dir;
    const std::string firmware = (dir / "demo.cla").string();
    std::filesystem::copy_file(bin / "demo" / "demo.cla", firmware);
    const std::string shipped = test::ReadFile(firmware);
    const std::vector<std::string> ids{"tsl.clockdigits", "tsl.darkmenu",      "tsl.fontsmooth", "tsl.battpct",
                                       "tsl.menuspeed",   "tsl.noscreensaver", "tsl.opname",     "tsl.keybeep",
                                       "tsl.loudspeaker", "tsl.ringfade",      "tsl.smsrepeat",  "tsl.engmenu",
                                       "tsl.javaheap",    "tsl.sleeptimer",    "tsl.usbcharge"};
    for (const char* command : {"install", "remove"}) {
        std::vector<std::string> args{command, firmware};
        args.insert(args.end(), ids.begin(), ids.end());
        auto result = RunCli(args);
        EXPECT_EQ(result.ExitCode, 0) << command << ": " << result.Out << result.Err;
        if (std::string(command) == "install") {
            EXPECT_NE(Checksum(test::ReadFile(firmware)), Checksum(shipped));
        }
    }
    EXPECT_EQ(Checksum(test::ReadFile(firmware)), Checksum(shipped));
}

// Not installed, yet one of its three changes is: remove takes that one off, says so, and exits 0
// only because nothing of the patch is left.
TEST_F(OperationsCliTest, RemovingAPartlyInstalledPatchTakesOffWhatIsThere) {
    const std::string original = Bytes();
    std::string partly = original;
    partly[0x30] = '\xCC';
    test::WriteFile(Firmware(), partly);
    EXPECT_EQ(Run({"list"}).Out.substr(0, 10), "0\tpartial\t");

    auto remove = Run({"remove", "alpha"});
    EXPECT_EQ(remove.ExitCode, 0) << remove.Err;
    EXPECT_EQ(remove.Out, "removed: [0] Alpha (was partly installed: 1 of 3 changes)\n");
    EXPECT_EQ(Bytes(), original);

    auto again = Run({"remove", "alpha"});
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_EQ(again.Out, "skipped: [0] Alpha (already removed)\n");
}

// Overwriting the bytes that identify the firmware would make every later command refuse it.
TEST_F(OperationsCliTest, OverwritingTheIdentificationNeedsForce) {
    Patch("e.smp", "Over", "over", "<changes>\r\n" + Nord("0x11", "5731", "5858") + "</changes>\r\n");
    const std::string original = Bytes();
    auto no = Run({"install", "over"});
    EXPECT_EQ(no.ExitCode, 5);
    EXPECT_EQ(no.Out, "Patch \"Over\" changes the bytes at offset 0x11 by which the program recognises the "
                      "firmware. Afterwards the firmware will not be recognised, and the program cannot remove the "
                      "patch. Continue? No (use --force to answer Yes)\n"
                      "skipped: [4] Over (it would overwrite the bytes that identify the firmware)\n");
    EXPECT_EQ(Bytes(), original);

    auto yes = Run({"install", "over", "--force"});
    EXPECT_EQ(yes.ExitCode, 0) << yes.Out << yes.Err;
    EXPECT_EQ(Bytes().substr(0x11, 2), "XX");
    EXPECT_EQ(Run({"list"}).ExitCode, 3);
}

// A removal or an option whose bytes lie far past the end would grow the firmware to 2 GB.
TEST_F(OperationsCliTest, NothingIsWrittenFarPastTheEnd) {
    Patch("e.smp", "Far", "far", "<changes>\r\n" + Nord("0x7FFFFFF0", "00", "") + "</changes>\r\n");
    // The first value is empty, so reading the option reads nothing.
    Patch("f.smp", "FarOption", "faropt",
          "<options>\r\n<list title=\"List\" offset=\"0x7FFFFFF0\" values=\"none=;one=01\"/>\r\n</options>\r\n");
    const std::string original = Bytes();
    auto remove = Run({"remove", "far"});
    EXPECT_EQ(remove.ExitCode, 5);
    EXPECT_EQ(remove.Out,
              "failed: [4] Far: could not write it: Offset 0x7FFFFFF0 lies past the end of the firmware file (size "
              "256 bytes): nothing was written.\n");
    auto option = Run({"options", "faropt", "--set", "List=one"});
    EXPECT_EQ(option.ExitCode, 1);
    EXPECT_EQ(option.Err,
              "Offset 0x7FFFFFF0 lies past the end of the firmware file (size 256 bytes): nothing was written.\n");
    EXPECT_EQ(Bytes(), original);
}

// Another program holds the firmware, or the file-size limit stops a write: the message names the
// file and the reason besides the code, and nothing is written. The test holds the firmware with
// the lock this program takes; the program must ignore the limit's signal to report it at all.
TEST_F(OperationsCliTest, AFirmwareInUseOrAFileSizeLimitIsNamedWithTheFile) {
    // The limit holds for the printed output as well, so it lies well above what is printed. The
    // history is off: with it, the room for its record is found missing before the first byte.
    test::WriteFile(m_dir / "app" / "Tessolan.ini", "[Settings]\r\nHistory=0\r\n");
    test::WriteFile(Firmware(), Bytes() + std::string(0x1000, '\x5A'));
    Patch("e.smp", "Wide", "wide",
          "<changes>\r\n" + Nord("0x20", "2021", "AABB") + Nord("0x900", "5A", "EE") + "</changes>\r\n");
    Patch("f.smp", "High", "high",
          "<options>\r\n<check title=\"Switch\" offset=\"0x900\" on=\"01\" off=\"5A\"/>\r\n</options>\r\n");
    const std::string firmware = Firmware().string();
    const std::string inUse = firmware + ": in use by another program (I/O error 32)\n";
    const std::string limited = firmware + ": file size limit reached (I/O error 27)\n";
    constexpr long kHeld = -1;  // no limit: the firmware is held instead
    struct Case {
        std::vector<std::string> args;
        long limit;
        int exit;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"identify", firmware}, kHeld, 1, "", inUse},
        {{"install", firmware, "alpha"}, kHeld, 1, "", inUse},
        {{"remove", firmware, "alpha"}, kHeld, 1, "", inUse},
        {{"options", firmware, "opts"}, kHeld, 1, "", inUse},
        {{"options", firmware, "opts", "--set", "Switch=Да"}, kHeld, 1, "", inUse},
        {{"list", firmware}, kHeld, 1, "", inUse},
        {{"tree", firmware, "--json"}, kHeld, 1, "", inUse},
        {{"check", firmware, "alpha"}, kHeld, 1, "", inUse},
        {{"conflicts", firmware}, kHeld, 1, "", inUse},
        {{"lint", "--firmware", firmware}, kHeld, 1, "", inUse},
        // Each patch is written all or nothing: the change below the limit is put back.
        {{"install", firmware, "wide"}, 0x800, 5, "failed: [4] Wide: could not write it: " + limited, ""},
        {{"options", firmware, "high", "--set", "Switch=Да"}, 0x800, 1, "", limited},
    };
    const std::string original = Bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const int held = c.limit == kHeld ? ::open(firmware.c_str(), O_RDWR | O_CLOEXEC) : -1;
        ASSERT_TRUE(c.limit != kHeld || (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--app-dir", (m_dir / "app").string()});
        const auto result = RunCli(args, c.limit);
        if (held >= 0) ::close(held);
        EXPECT_EQ(result.ExitCode, c.exit);
        EXPECT_EQ(result.Out, c.out);
        EXPECT_EQ(result.Err, c.err);
        EXPECT_EQ(Bytes(), original);
        EXPECT_FALSE(std::filesystem::exists(m_dir / "fw.cla-journal"));
    }
}

// A run killed while it wrote left its journal: the next command undoes the change first.
TEST_F(OperationsCliTest, TheNextCommandUndoesAnInterruptedChange) {
    const std::string original = Bytes();
    Journal journal;
    journal.FirmwareSize = original.size();
    journal.Ranges.push_back({0x20, original.substr(0x20, 2), "\xAA\xBB"});
    journal.Ranges.push_back({0x30, original.substr(0x30, 1), "\xCC"});
    std::string torn = original;
    torn.replace(0x20, 2, "\xAA\xBB");
    test::WriteFile(Firmware(), torn);
    journal.Firmware = FirmwareFile::Open(Firmware()).Identity();
    test::WriteFile(m_dir / "fw.cla-journal", SerializeJournal(journal));

    auto list = Run({"list"});
    EXPECT_EQ(list.ExitCode, 0);
    EXPECT_EQ(list.Err, "The last change to this firmware was interrupted and has been undone.\n");
    EXPECT_EQ(list.Out.substr(0, 5), "0\tno\t");
    EXPECT_EQ(Bytes(), original);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "fw.cla-journal"));
}

TEST_F(OperationsCliTest, AFileOfTheJournalsNameThatIsNoJournalIsKeptAside) {
    test::WriteFile(m_dir / "fw.cla-journal", "notes");
    auto identify = Run({"identify"});
    EXPECT_EQ(identify.ExitCode, 0);
    EXPECT_EQ(identify.Err, "A file of this firmware's journal name was not applied (it is not a journal of this "
                            "program). It is kept as " +
                                (m_dir / "fw.cla-journal.kept").string() + "\n");
    EXPECT_EQ(identify.Out, "FW1\n");
    EXPECT_EQ(test::ReadFile(m_dir / "fw.cla-journal.kept"), "notes");
}

TEST_F(OperationsCliTest, AReadOnlyFirmwareIsAccessDeniedAlsoForRoot) {
    std::filesystem::permissions(Firmware(), std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    for (const char* command : {"identify", "list"}) {
        auto result = Run({command});
        EXPECT_EQ(result.ExitCode, 1) << command;
        EXPECT_EQ(result.Err, Firmware().string() + ": File access denied\n") << command;
    }
}

}  // namespace
}  // namespace tessolan

namespace tessolan::test {
namespace {

// Opens of exactly this path in an strace log (the journal's name only begins with it).
int OpensOf(const std::filesystem::path& log, const std::filesystem::path& file) {
    const std::string text = ReadFile(log);
    const std::string quoted = "\"" + file.string() + "\"";
    int count = 0;
    for (std::size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) ++count;
    return count;
}

// One open from the first read to the last write: no other program can come between the bytes a
// decision rests on and the write, and a leftover journal is looked at once.
TEST_F(OperationsCliTest, EachCommandOpensTheFirmwareOnce) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const std::filesystem::path log = m_dir / "strace.log";
    const std::vector<std::vector<std::string>> commands = {
        {"install", "alpha", "--force"},
        {"remove", "alpha"},
        {"list"},
        {"set-export"},
        {"options", "opts", "--set", "Switch=" + std::string("\xD0\x94\xD0\xB0")}};
    for (const auto& args : commands) {
        // LeakSanitizer cannot stop a traced process, so a sanitized build runs without it here.
        std::string line =
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -e trace=open,openat -o '" +
            log.string() + "' '" TESSOLAN_CLI "' " + args[0] + " '" + Firmware().string() + "'";
        for (std::size_t i = 1; i < args.size(); ++i) line += " '" + args[i] + "'";
        line += " --app-dir '" + (m_dir / "app").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << args[0];
        EXPECT_EQ(OpensOf(log, Firmware()), 1) << args[0];
    }
}

}  // namespace
}  // namespace tessolan::test
