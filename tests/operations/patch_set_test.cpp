#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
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
}

// The fault of a text that is not a set, with where it is; nothing for a set.
std::optional<SetFileError> FaultOf(const std::string& text) {
    try {
        PatchSetFromJson(text);
    } catch (const SetFileError& e) {
        return e;
    }
    return std::nullopt;
}

// Every way a text fails to be a set is told by its kind and place, never by the JSON reader's own
// exception: a number no JSON value can hold, wherever it stands, too.
TEST(PatchSet, TextsThatAreNoSetsAreRefusedByKindAndPlace) {
    struct Case {
        const char* text;
        SetFileFault fault;
        SetFileWhere where;
    };
    const Case cases[] = {
        {"{\"patches\": [", SetFileFault::NotJson, {.Line = 1, .Column = 14}},
        {"{\n  \"patches\": [\n    {\"id\": x}", SetFileFault::NotJson, {.Line = 3, .Column = 12}},
        {"", SetFileFault::NotJson, {.Line = 1, .Column = 1}},
        {R"({"patches": [], "other": 1e400})", SetFileFault::NumberOutOfRange, {}},
        {R"({"firmware": -1e400, "patches": []})", SetFileFault::NumberOutOfRange, {}},
        {R"({"patches": [{"id": "a", "options": {"Size": 1E+999}}]})", SetFileFault::NumberOutOfRange, {}},
        {"[1, 2]", SetFileFault::NotAnObject, {}},
        {R"({"firmware": "X"})", SetFileFault::NoPatchList, {}},
        {R"({"patches": {}})", SetFileFault::NoPatchList, {}},
        {R"({"firmware": 1, "patches": []})", SetFileFault::FieldNotText, {.Field = SetField::Firmware}},
        {R"({"patches": [{"id": "a"}, 3]})", SetFileFault::EntryNotObject, {.Entry = 2}},
        {R"({"patches": [{"title": "A"}]})", SetFileFault::MissingField, {.Entry = 1, .Field = SetField::Id}},
        {R"({"patches": [{"id": "a", "group": []}]})",
         SetFileFault::FieldNotText,
         {.Entry = 1, .Field = SetField::Group}},
        {R"({"patches": [{"id": "a", "options": []}]})",
         SetFileFault::OptionsNotObject,
         {.Entry = 1, .Field = SetField::Options}},
        {R"({"patches": [{"id": "a", "options": {"Размер": 2}}]})",
         SetFileFault::OptionNotText,
         {.Entry = 1, .Field = SetField::Options, .Option = test::Cp("Размер")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SetFileError> error = FaultOf(c.text);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Fault(), c.fault);
        EXPECT_EQ(error->At().Entry, c.where.Entry);
        EXPECT_EQ(error->At().Line, c.where.Line);
        EXPECT_EQ(error->At().Column, c.where.Column);
        EXPECT_EQ(error->At().Option, c.where.Option);
        if (c.fault == SetFileFault::MissingField || c.fault == SetFileFault::FieldNotText) {
            EXPECT_EQ(error->At().Field, c.where.Field);
        }
        EXPECT_TRUE(error->File().empty());
    }
}

// Only plain files up to the limit are read: a folder, what could keep the reader waiting or never
// end, and a file too large are refused by what they are, before anything is read. Each fault names
// the file.
TEST(PatchSet, SetFilesAreReadOnlyAsPlainFilesUpToTheLimit) {
    test::TempDir dir;
    test::WriteFile(dir / "set.json", R"({"patches": [{"id": "a"}]})");
    test::WriteFile(dir / "bad.json", R"({"patches": 1})");
    std::filesystem::create_directory(dir / "folder.json");
    test::WriteFile(dir / "large.json", "");
    std::filesystem::resize_file(dir / "large.json", kMaxSetFileBytes + 1);
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::optional<SetFileFault> fault;  // none: read
    };
    std::vector<Case> cases = {
        {"plain file", dir / "set.json", std::nullopt},
        {"not a set", dir / "bad.json", SetFileFault::NoPatchList},
        {"folder", dir / "folder.json", SetFileFault::Folder},
        {"larger than 16 MiB", dir / "large.json", SetFileFault::TooLarge},
    };
#ifndef _WIN32
    cases.push_back({"device that never ends", "/dev/zero", SetFileFault::NotPlainFile});
#endif
    if (test::MakeFifo(dir / "fifo.json")) cases.push_back({"pipe", dir / "fifo.json", SetFileFault::NotPlainFile});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchSet set;
        std::optional<SetFileFault> fault;
        try {
            set = ReadPatchSetFile(c.file);
        } catch (const SetFileError& e) {
            fault = e.Fault();
            EXPECT_EQ(e.File(), c.file);
        }
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(set.Patches.size(), c.fault ? 0u : 1u);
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
    const std::vector<SetProblem> problems = {{SetProblem::Kind::NoValue, "Size", "huge"},
                                              {SetProblem::Kind::NoOption, "Colour"}};
    EXPECT_EQ(plans[1].Problems, problems);
    EXPECT_EQ(plans[2].PatchIndex, -1);
    EXPECT_EQ(plans[2].Problems, std::vector<SetProblem>{{SetProblem::Kind::NoPatch}});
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
