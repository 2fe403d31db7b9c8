/*
 * Checks that a dry run predicts the real run and leaves the firmware alone. The table test runs
 * each command twice on the same bytes, first with --dry-run --json and then for real, and holds
 * the plan against the file before and after. The other two tests fix the exact JSON and text of a
 * plan, including skipped patches and conflicts. All of them use the patches that SetUp adds to
 * those of the base fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>

#include "cli/operations_fixture.h"
#include "text/hex_byte_text.h"

namespace tessolan {
namespace {

using test::OperationsCliTest;

class DryRunCliTest : public OperationsCliTest {
protected:
    // Runs once before each test and again for each case of the table test, so it has to be
    // repeatable over files that already exist.
    void SetUp() override {
        OperationsCliTest::SetUp();
        // Writes where Alpha writes, other bytes: installing both leaves Alpha overwritten.
        Patch("e.smp", "Clash", "clash", "<changes>\r\n" + Nord("0x20", "2021", "FFFF") + "</changes>\r\n");
        // In ASCII this turns "W1" into "XX". The identification cases use it: without --force the
        // install exits with 5, with it 0.
        Patch("f.smp", "Over", "over", "<changes>\r\n" + Nord("0x11", "5731", "5858") + "</changes>\r\n");
        // The offset lies 15 below the largest signed 32-bit number, far outside the firmware;
        // removing this patch has to end with 5.
        Patch("g.smp", "Far", "far", "<changes>\r\n" + Nord("0x7FFFFFF0", "00", "") + "</changes>\r\n");
    }
    // An old modification time, so that any write would show in it.
    std::filesystem::file_time_type Age() {
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
        std::filesystem::last_write_time(Firmware(), old);
        // Read back instead of returning old, because the file system may store the time more
        // coarsely, and the later comparison is for equality.
        return std::filesystem::last_write_time(Firmware());
    }
};

// For each case the dry run leaves bytes and time alone, exits as the real run then does, and
// plans exactly the bytes the real run writes.
TEST_F(DryRunCliTest, PlansWhatTheRealRunDoesAndWritesNothing) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;  // command, then the rest after the firmware
        int Exit;
        // Stays empty when given as {}; the loop tests it first, since calling an empty
        // std::function throws.
        std::function<void()> Before;
    };
    // Having nothing to do counts as success: installing what is installed or removing what is not
    // exits with 0. A question answered No, the conflicting pair and the offset past the end give
    // 5.
    const std::vector<Case> cases{
        {"install-two", {"install", "alpha", "beta"}, 0, {}},
        {"undo-data-answered-no", {"install", "gamma", "beta"}, 5, {}},
        {"undo-data-forced", {"install", "gamma", "--force"}, 0, {}},
        {"already-installed",
         {"install", "alpha"},
         0,
         [this] {
             Run({"install", "alpha"});
         }},
        {"remove-not-installed", {"remove", "beta"}, 0, {}},
        {"remove-partly-installed",
         {"remove", "alpha"},
         0,
         [this] {
             // Puts in place just one of Alpha's three changes, the CC at 0x30; 0x20 and 0x40 keep
             // their original bytes.
             std::string bytes = Bytes();
             bytes[0x30] = '\xCC';
             test::WriteFile(Firmware(), bytes);
         }},
        {"conflicting-pair-overwrites-the-first", {"install", "alpha", "clash"}, 5, {}},
        {"identification-answered-no", {"install", "over"}, 5, {}},
        {"identification-forced", {"install", "over", "--force"}, 0, {}},
        {"far-past-the-end", {"remove", "far"}, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();  // the same files written again: a fresh firmware
        if (c.Before) c.Before();
        // Taken after Before, which may itself write the firmware. Age comes last for the same
        // reason: a later write would renew the modification time.
        const std::string before = Bytes();
        const auto time = Age();

        std::vector<std::string> dry = c.Args;
        // The options go right after the command: install alpha beta becomes install --dry-run
        // --json alpha beta. begin() is taken anew for the second insert because the first may
        // move the elements.
        dry.insert(dry.begin() + 1, "--dry-run");
        dry.insert(dry.begin() + 2, "--json");
        const auto planned = Run(dry);
        EXPECT_EQ(Bytes(), before);
        EXPECT_EQ(std::filesystem::last_write_time(Firmware()), time);
        EXPECT_FALSE(std::filesystem::exists(Firmware().string() + "-journal"));
        const auto plan = nlohmann::json::parse(planned.Out);

        const auto real = Run(c.Args);
        EXPECT_EQ(planned.ExitCode, c.Exit) << planned.Out << planned.Err;
        EXPECT_EQ(real.ExitCode, planned.ExitCode) << real.Out << real.Err;
        const std::string after = Bytes();
        for (const auto& patch : plan["patches"]) {
            for (const auto& write : patch["writes"]) {
                const auto offset = write["offset"].get<std::size_t>();
                const std::string old = write["old"], now = write["new"];
                // Two hex digits stand for one byte, so "2021" at offset 32 is compared with the
                // two bytes from 32 on.
                EXPECT_EQ(EncodeHexBytes(before.substr(offset, old.size() / 2)), old);
                // A later patch of the same run may write over it (the conflicting pair).
                if (c.Name != std::string("conflicting-pair-overwrites-the-first") || patch["index"] != 0) {
                    EXPECT_EQ(EncodeHexBytes(after.substr(offset, now.size() / 2)), now);
                }
            }
        }
    }
}

TEST_F(DryRunCliTest, JsonNamesActionsReasonsWritesAndConflicts) {
    // Alpha is named twice but planned once. Clash still shows old 2021 at offset 32, not Alpha's
    // AABB: old is what the firmware holds before the run, not what an earlier patch in the plan
    // would leave.
    const auto out = Run({"install", "--dry-run", "--json", "alpha", "gamma", "clash", "alpha"});
    EXPECT_EQ(out.ExitCode, 5);
    // The json delimiter is needed because the reason text contains a closing parenthesis followed
    // by a quote, which would end a plain raw string.
    const auto expected = nlohmann::json::parse(R"json({
      "patches": [
        {"index": 0, "action": "install", "outcome": "written", "reason": "", "questions": [],
         "writes": [{"offset": 32, "old": "2021", "new": "AABB"}, {"offset": 48, "old": "30", "new": "CC"},
                    {"offset": 64, "old": "404142", "new": "DDEEFF"}]},
        {"index": 2, "action": "skip", "outcome": "skipped", "skip": "undo-data",
         "questions": [{"question": "undo-data", "answer": false}],
         "reason": "The undo data of patch \"Gamma\" do not match the original. Install the patch? No (use --force to answer Yes)",
         "writes": []},
        {"index": 4, "action": "install", "outcome": "written", "reason": "", "questions": [], "writes": [{"offset": 32, "old": "2021", "new": "FFFF"}]}
      ],
      "conflicts": [{"a": 0, "b": 4, "offsets": [32, 33], "kind": "write-write"}]
    })json");
    EXPECT_EQ(nlohmann::json::parse(out.Out), expected) << out.Out;
}

TEST_F(DryRunCliTest, TextShowsThePlanTheConflictsAndTheExitCode) {
    Run({"install", "beta"});
    // The plan follows the order of the arguments, Clash before Alpha, while the conflict line
    // names the lower index first. Beta is really installed above, so here it is skipped.
    const auto out = Run({"install", "--dry-run", "beta", "clash", "alpha"});
    EXPECT_EQ(out.ExitCode, 5);
    EXPECT_EQ(out.Out, "would skip: [1] Beta (already installed)\n"
                       "would install: [4] Clash\n"
                       "  0x20  old 2021  new FFFF\n"
                       "would install: [0] Alpha\n"
                       "  0x20  old 2021  new AABB\n"
                       "  0x30  old 30  new CC\n"
                       "  0x40  old 404142  new DDEEFF\n"
                       "conflict: [0] Alpha and [4] Clash: both write other bytes at 0x20 0x21\n"
                       "exit code of the real run: 5\n");
    // --json belongs to the dry run only.
    EXPECT_EQ(Run({"install", "--json", "beta"}).ExitCode, 2);
}

}  // namespace
}  // namespace tessolan
