#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <vector>

#include "catalogue/installed_state.h"
#include "operations/apply.h"
#include "operations/operations_helpers.h"
#include "operations/patch_set.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::Apply;

using test::Option;

TEST(PatchSet, JsonKeepsCyrillicTextsAndReadsBackTheSameSet) {
    PatchSet set;
    set.Firmware = "FW2";
    set.Patches.push_back(
        {"clock", test::Cp("Часы"), "1.1", test::Cp("Интерфейс"), {{test::Cp("Размер"), test::Cp("Крупные")}}});
    const std::string text = PatchSetToJson(set);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["patches"][0]["title"], "Часы");
    EXPECT_EQ(json["patches"][0]["options"]["Размер"], "Крупные");
    const PatchSet back = PatchSetFromJson(text);
    ASSERT_EQ(back.Patches.size(), 1u);
    EXPECT_EQ(back.Firmware, "FW2");
    EXPECT_EQ(back.Patches[0].Title, test::Cp("Часы"));
    EXPECT_EQ(back.Patches[0].Options[0].Value, test::Cp("Крупные"));
    EXPECT_THROW(PatchSetFromJson("{\"patches\": {}}"), TessolanError);
}

// A number no JSON value can hold is refused like any other bad set file, wherever it stands.
TEST(PatchSet, NumbersOutOfRangeAreRefused) {
    for (const char* text : {R"({"patches": [], "other": 1e400})", R"({"firmware": -1e400, "patches": []})",
                             R"({"patches": [{"id": "a", "options": {"Size": 1E+999}}]})"}) {
        SCOPED_TRACE(text);
        const std::string error = test::ErrorText([&] { PatchSetFromJson(text); });
        EXPECT_EQ(error.rfind("The set file has a number out of range: ", 0), 0u) << error;
    }
}

// Only plain files up to the limit are read: a folder, what could keep the reader waiting or never
// end, and a file too large are refused by what they are, before anything is read.
TEST(PatchSet, SetFilesAreReadOnlyAsPlainFilesUpToTheLimit) {
    test::TempDir dir;
    test::WriteFile(dir / "set.json", R"({"patches": [{"id": "a"}]})");
    std::filesystem::create_directory(dir / "folder.json");
    test::WriteFile(dir / "large.json", "");
    std::filesystem::resize_file(dir / "large.json", kMaxSetFileBytes + 1);
    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* error;
    };
    std::vector<Case> cases = {
        {"plain file", dir / "set.json", "no error"},
        {"folder", dir / "folder.json", "The set file is a folder"},
        {"larger than 16 MiB", dir / "large.json", "The set file is larger than 16 MiB"},
        {"missing", dir / "none.json", "File not found"},
    };
#ifndef _WIN32
    cases.push_back({"device that never ends", "/dev/zero", "The set file is not a plain file"});
#endif
    if (test::MakeFifo(dir / "fifo.json"))
        cases.push_back({"pipe", dir / "fifo.json", "The set file is not a plain file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchSet set;
        EXPECT_EQ(test::ErrorText([&] { set = ReadPatchSetFile(c.file); }), c.error);
        EXPECT_EQ(set.Patches.size(), c.error == std::string("no error") ? 1u : 0u);
    }
    // What cannot be opened is an input/output failure, which the callers report as such.
    EXPECT_THROW(ReadPatchSetFile(dir / "none.json"), InOutError);
}

TEST(PatchSet, ResolvesTheNewestPatchWithTheIdAndOptionsByNameOrBytes) {
    Catalogue catalogue;
    for (const char* version : {"1.1", "1.10", "1.0", "1.10"}) {
        TPatchRec& patch = catalogue.PatchRecs.emplace_back(test::PatchWith("Clock", {}));
        patch.Id = "Clock";
        patch.Version = version;
        patch.Data[0].Options = {Option("Size", 8, {"small", "big"}, {"01", "0a"}, "01")};
    }
    PatchSet set;
    set.Patches.push_back({"CLOCK", "", "", "", {{"Size", "0A"}}});
    set.Patches.push_back({"clock", "", "", "", {{"Size", "huge"}, {"Colour", "red"}}});
    set.Patches.push_back({"other", "", "", "", {}});
    const std::vector<SetEntryPlan> plans = ResolvePatchSet(catalogue, set);
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].PatchIndex, 1);  // "1.10" is the greatest text; of two equal, the first
    EXPECT_EQ(plans[0].Shown, std::vector<std::string>{"big"});
    EXPECT_TRUE(plans[0].Problems.empty());
    EXPECT_EQ(plans[1].Shown, std::vector<std::string>{"small"});
    EXPECT_EQ(plans[1].Problems.size(), 2u);
    EXPECT_EQ(plans[2].PatchIndex, -1);
}

// Option values ride in their patch's unit: a patch skipped by a question writes none of them,
// while a patch already installed gets a unit of its own.
TEST(PatchSet, OptionValuesAreWrittenWithTheirPatchOrNotAtAll) {
    test::TempDir dir;
    const auto firmware = dir / "fw.cla";
    const std::string original = test::CountingBytes(64);
    test::WriteFile(firmware, original);
    Catalogue catalogue;
    // Undo data that differ from the firmware: the question is answered No.
    catalogue.PatchRecs.push_back(test::PatchWith("Skipped", {test::Change(4, "FFFF", "AAAA")}));
    catalogue.PatchRecs.push_back(test::PatchWith("Installed", {test::Change(16, "1011", "1011")}));
    for (TPatchRec& patch : catalogue.PatchRecs) {
        test::ReadCurrents(firmware, patch);
        CheckSetted(patch);
    }
    catalogue.PatchRecs[0].Data[0].Options = {Option("A", 8, {"x"}, {"EE"}, "08")};
    catalogue.PatchRecs[1].Data[0].Options = {Option("B", 12, {"y"}, {"DD"}, "0C")};
    catalogue.PatchRecs[0].Pending = true;
    ASSERT_TRUE(catalogue.PatchRecs[1].Installed);

    ApplyOptions options;
    options.OptionValues = {{0, {"x"}}, {1, {"y"}}};
    test::RecordingQuestions questions(false);
    const auto results = Apply(catalogue, firmware, questions, options);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Outcome, ApplyOutcome::Skipped);
    EXPECT_EQ(results[1].Outcome, ApplyOutcome::Written);
    EXPECT_EQ(results[1].What, PatchChange::Options);
    std::string expected = original;
    expected[12] = '\xDD';
    EXPECT_EQ(test::ReadFile(firmware), expected);
    EXPECT_EQ(catalogue.PatchRecs[1].Data[0].Options[0].Current, "DD");
    EXPECT_TRUE(catalogue.PatchRecs[1].Installed);
}

}  // namespace
}  // namespace tessolan
