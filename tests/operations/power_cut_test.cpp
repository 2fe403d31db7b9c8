// A power cut, unlike a killed process, loses what was not yet flushed. Each write path runs once
// with its file system calls recorded; then every disk state a cut during it could leave is laid
// out again in the same folder (the firmware rewritten in place, so it stays the same file), the
// firmware is opened as the program opens it, and the recovery must leave it wholly as it was
// before the action or wholly as after it, and a second recovery must change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "firmware/firmware_file.h"
#include "firmware/journal.h"
#include "history/history.h"
#include "history/history_store.h"
#include "operations/apply.h"
#include "operations/operations_helpers.h"
#include "operations/patch_options.h"
#include "operations/power_cut_recorder.h"
#include "operations/power_cut_states.h"
#include "session/firmware_session.h"
#include "support/test_support.h"
#include "text/hex_byte_text.h"

namespace tessolan {
namespace {

using test::WriteOptions;

using test::Apply;

using test::Change;
using test::FolderFiles;
using test::PatchWith;

constexpr char kFirmware[] = "fw.cla";
constexpr int kMaxFailures = 5;  // the first few torn states tell the fault; the rest is noise

struct Crash {};

constexpr char kVersion[] = "012";  // what the definitions below recognise in the 64 counting bytes

// The history opened before the write's journal, as the session does.
HistoryAppender OpenHistory(const std::filesystem::path& firmware) {
    return HistoryAppender::Open({firmware, 64, kVersion});
}

// Keeps the record of each write in the history beside the firmware, as the session does.
ApplyCommit KeepInHistory(HistoryAppender& history) {
    return [&history](FirmwareFile& file, const JournalCommit& commit, const std::vector<WrittenPatch>&) {
        HistoryRecord record = RecordOfWrite(commit, HistoryAction::Install);
        record.SizeAfter = static_cast<uint64_t>(file.Size());
        history.Append(std::move(record), 1);
    };
}

// Applies the patches, all pending and installed as given, in one journal.
std::vector<PatchApplyResult> ApplyPatches(const std::filesystem::path& firmware, std::vector<TPatchRec> patches,
                                           bool installed, const WriteHook& hook = {}, const ApplyCommit& commit = {}) {
    Catalogue catalogue;
    for (TPatchRec& patch : patches) {
        patch.Installed = installed;
        patch.Pending = true;
        catalogue.PatchRecs.push_back(std::move(patch));
    }
    test::RecordingQuestions yes(true);  // Currents are not read: the undo-data question is answered yes
    ApplyOptions options;
    options.Hook = hook;
    options.Commit = commit;
    return Apply(catalogue, firmware, yes, options);
}

// Two patches over the 64-byte firmware: the second's first range lies inside the first's, and
// both run past the end, the second from inside the first's extension.
std::vector<TPatchRec> TwoPatches() {
    return {PatchWith("A", {Change(2, "0203", "A2A3"), Change(60, "3C3D3E3F", "ACADAEAFB0B1")}),
            PatchWith("B", {Change(3, "03", "B3"), Change(65, "", "C5C6")})};
}

void ApplyTwoPatches(const std::filesystem::path& firmware, bool installed) {
    for (const PatchApplyResult& result : ApplyPatches(firmware, TwoPatches(), installed))
        ASSERT_EQ(result.Outcome, ApplyOutcome::Written);
}

// The first patch extends the file, then its second write fails: it is put back and the file cut
// to its old size before the second patch, which overlaps both of the first's ranges, is written
// and extends the file again (far enough for the refresh to read the first patch's changes).
void InstallWithAPutBack(const std::filesystem::path& firmware) {
    const auto results = ApplyPatches(
        firmware,
        {PatchWith("A", {Change(60, "3C3D3E3F", "ACADAEAFB0B1"), Change(2, "0203", "A2A3")}),
         PatchWith("B", {Change(3, "03", "B3"), Change(64, "", "C4C5C6")})},
        false, [failed = false](WriteStep step, std::size_t n) mutable {
            // Once: the count of ranges written stays at 1 for the second patch's first write.
            if (step == WriteStep::Range && n == 1 && !failed) {
                failed = true;
                throw std::runtime_error("disk failure");
            }
        });
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(results[0].Outcome, ApplyOutcome::Failed);
    ASSERT_EQ(results[1].Outcome, ApplyOutcome::Written);
}

// Three options: the second inside the first, the third running past the end.
void WriteThreeOptions(const std::filesystem::path& firmware) {
    Catalogue catalogue;
    TPatchRec patch = PatchWith("O", {});
    patch.Data[0].Options = {test::Option("word", 8, {"on", "off"}, {"A8A9", "0809"}, "0809"),
                             test::Option("byte", 9, {"on", "off"}, {"B9", "09"}, "09"),
                             test::Option("tail", 63, {"on", "off"}, {"D3D4D5", "3F"}, "3F")};
    catalogue.PatchRecs.push_back(std::move(patch));
    WriteOptions(catalogue, firmware, 0, {"on", "on", "on"});
}

// Stops an install of the two patches where a crash would, before its n-th range write or before
// its flush (n then being the ranges written), so that its journal stays; returns the firmware as
// it was before.
std::string InterruptInstall(const std::filesystem::path& firmware, WriteStep at, std::size_t n) {
    std::string before = test::ReadFile(firmware);
    try {
        ApplyPatches(firmware, TwoPatches(), false, [&](WriteStep step, std::size_t k) {
            if (step == at && k == n) throw Crash{};
        });
    } catch (const Crash&) {
    }
    EXPECT_TRUE(std::filesystem::exists(JournalPathFor(firmware)));
    return before;
}

// Opens the firmware as the program does, which recovers it and cuts the history record of a write
// it undid.
void Recover(const std::filesystem::path& firmware) {
    FirmwareFile file = FirmwareFile::Open(firmware);
    RecoverFirmware(file, firmware, [&](uint64_t id) { CutHistoryRecord(firmware, file.Size(), id); });
    file.Close();
}

// The definitions that recognise the 64 counting bytes ("012" at 0x30), outside the recorded folder.
const std::filesystem::path& Definitions() {
    static const test::TempDir dir;
    static const bool written = [] {
        test::WriteFile(dir / "FW" / "count.rxt", "<x id=\"012\" idofs=\"30\" size=\"3\"/>\r\n");
        return true;
    }();
    (void)written;
    return dir.Path();
}

// The two patches installed with their record kept; returns the firmware as before the restore.
std::string InstallWithHistory(const std::filesystem::path& firmware) {
    HistoryAppender history = OpenHistory(firmware);
    for (const PatchApplyResult& result : ApplyPatches(firmware, TwoPatches(), false, {}, KeepInHistory(history)))
        EXPECT_EQ(result.Outcome, ApplyOutcome::Written);
    return test::ReadFile(firmware);
}

// The session's restore to the state before the first record.
void RestoreToZero(const std::filesystem::path& firmware) {
    FirmwareSession session(SessionFolders::In(Definitions()), FileHold::Throughout);
    session.Select(firmware);
    ASSERT_TRUE(session.Recognised());
    test::RecordingQuestions yes(true);
    ASSERT_EQ(session.Restore(0, false, false, yes).Outcome, RestoreOutcome::Done);
    session.Release();
}

// The session's install whose record cannot be appended (a disk filled after the firmware was
// written): the write is undone from its journal before the action ends.
void InstallWithAFailedAppend(const std::filesystem::path& firmware) {
    FirmwareSession session(SessionFolders::In(Definitions()), FileHold::Throughout);
    session.Select(firmware);
    ASSERT_TRUE(session.Recognised());
    Catalogue catalogue;
    for (TPatchRec& patch : std::vector<TPatchRec>{
             PatchWith("A", {Change(2, "0203", "A2A3"), Change(60, "3C3D", "ACAD")}),
             PatchWith("B", {Change(10, "0A", "BA")})}) {  // inside the file: the session reads them first
        patch.Pending = true;
        catalogue.PatchRecs.push_back(std::move(patch));
    }
    session.Show(std::move(catalogue), firmware, kVersion);
    session.File();  // held from here on, as a command holds it: the catalogue is not compared again
    session.SetWriteHook([](WriteStep step, std::size_t) {
        if (step == WriteStep::HistoryAppend) throw std::runtime_error("disk full");
    });
    test::RecordingQuestions yes(true);
    try {
        session.Apply(yes);
        ADD_FAILURE() << "the failed append was not told";
    } catch (const HistoryWriteError& e) {
        EXPECT_TRUE(e.Undone());
    }
    session.Release();
}

std::string Unchanged(const std::filesystem::path& firmware) {
    return test::ReadFile(firmware);
}

struct Scenario {
    const char* Name;
    // Readies the folder, which holds the 64-byte firmware, and returns what the firmware stands
    // for when the action starts: its bytes, or those before a write whose journal was left.
    std::function<std::string(const std::filesystem::path&)> Prepare;
    std::function<void(const std::filesystem::path&)> Action;
    bool Restores = false;  // the action is a recovery: it ends where the interrupted write began
    // With a history: how many records it holds before the action (one more after it); -1: none.
    int Records = -1;
};

const Scenario kScenarios[] = {
    {"install", Unchanged, [](const auto& fw) { ApplyTwoPatches(fw, false); }},
    {"install_with_a_put_back", Unchanged, InstallWithAPutBack},
    {"remove",
     [](const auto& fw) {
         ApplyTwoPatches(fw, false);
         return test::ReadFile(fw);
     },
     [](const auto& fw) { ApplyTwoPatches(fw, true); }},
    {"options", Unchanged, WriteThreeOptions},
    {"install_with_history", Unchanged,
     [](const auto& fw) {
         HistoryAppender history = OpenHistory(fw);  // before the journal, whose flush of the folder makes it durable
         ApplyPatches(fw, TwoPatches(), false, {}, KeepInHistory(history));
     },
     false, 0},
    {"install_with_a_failed_append", Unchanged, InstallWithAFailedAppend, true, 0},
    {"restore", InstallWithHistory, RestoreToZero, false, 1},
    {"recovery_of_an_unflushed_install", [](const auto& fw) { return InterruptInstall(fw, WriteStep::Commit, 4); },
     Recover, true},
    // Cut before the second patch's extension.
    {"recovery_of_a_half_written_install", [](const auto& fw) { return InterruptInstall(fw, WriteStep::Range, 3); },
     Recover, true},
};

FolderFiles ReadFolder(const std::filesystem::path& folder) {
    FolderFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = test::ReadFile(entry.path());
    return files;
}

// Lays the state out in folder. Files already there are rewritten in place, so the firmware stays
// the file the journal was written for; a new one is its owner's only, as the program makes journals.
void LayOut(const std::filesystem::path& folder, const FolderFiles& files) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!files.contains(entry.path().filename().string())) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : files) {
        const bool isNew = !std::filesystem::exists(folder / name);
        test::WriteFile(folder / name, bytes);
        if (isNew)
            std::filesystem::permissions(folder / name,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

std::string Shown(const std::string& firmware) {
    return std::to_string(firmware.size()) + " bytes " + EncodeHexBytes(firmware);
}

std::string Shown(const FolderFiles& files) {
    std::string text;
    for (const auto& [name, bytes] : files) text += "\n  " + name + ": " + Shown(bytes);
    return text;
}

// Whether the history holds one record more after the write than before it, and the firmware
// every byte its records wrote last; "" when it does.
std::string CheckHistory(const std::filesystem::path& firmware, bool written, int records) {
    std::vector<HistoryRecord> kept;
    const HistoryRead read = ReadHistory({firmware, 64, kVersion}, Unbelieved::LeaveAlone,
                                         [&](const HistoryRecord& record) { kept.push_back(record); });
    if (read.WorthTelling()) return "the history is not believed: " + HistoryKeptText(read);
    const auto expected = static_cast<std::size_t>(records + (written ? 1 : 0));
    if (kept.size() != expected)
        return "the history holds " + std::to_string(kept.size()) + " records, the firmware stands for " +
               std::to_string(expected);
    FirmwareFile file = FirmwareFile::Open(firmware);
    const auto disagreement = FirstDisagreement(file, kept);
    file.Close();
    if (disagreement) return "the firmware and its history disagree at " + std::to_string(*disagreement);
    return {};
}

// Lays the state out and recovers it twice. What went wrong, or "" when the firmware came out
// wholly before or wholly after, its history with it, and the second recovery changed nothing.
std::string CheckRecovery(const std::filesystem::path& firmware, const FolderFiles& state, const std::string& before,
                          const std::string& after, int records) {
    const std::filesystem::path folder = firmware.parent_path();
    LayOut(folder, state);
    FolderFiles first;
    try {
        Recover(firmware);
        first = ReadFolder(folder);
        Recover(firmware);
    } catch (const std::exception& e) {
        return std::string("the recovery failed: ") + e.what();
    }
    const std::string& result = first[kFirmware];
    if (result != before && result != after)
        return "torn firmware: " + Shown(result) + "\nbefore: " + Shown(before) + "\nafter: " + Shown(after);
    if (records >= 0) {
        try {
            // An action that ends where it began (a recovery, an undone write) adds no record.
            if (std::string problem = CheckHistory(firmware, result == after && after != before, records);
                !problem.empty())
                return problem;
        } catch (const std::exception& e) {
            return std::string("the history could not be read: ") + e.what();
        }
    }
    if (const FolderFiles second = ReadFolder(folder); second != first)
        return "the second recovery changed the folder from" + Shown(first) + "\nto" + Shown(second);
    return {};
}

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.Name;
}

class PowerCutTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(PowerCutTest, EveryStateRecoversToTheOldOrTheNewFirmware) {
    const Scenario& scenario = GetParam();
    test::TempDir dir;
    const std::filesystem::path firmware = dir / kFirmware;
    test::WriteFile(firmware, test::CountingBytes(64));
    const std::string before = scenario.Prepare(firmware);
    ASSERT_FALSE(HasFatalFailure());

    test::StartRecording(dir.Path());
    scenario.Action(firmware);
    const test::FolderRecording recording = test::StopRecording();
    ASSERT_FALSE(HasFatalFailure());
    const FolderFiles done = ReadFolder(dir.Path());
    ASSERT_EQ(done.size(), scenario.Records >= 0 ? 2u : 1u) << "the action left more than the firmware (and history)";
    const std::string after = done.at(kFirmware);
    if (scenario.Restores) {
        ASSERT_EQ(Shown(after), Shown(before));
    } else {
        ASSERT_NE(after, before);
    }
    ASSERT_EQ(test::ReplayEverything(recording), done)
        << "a call that changed the folder went unseen (one the recorder does not wrap?)";

    std::set<FolderFiles> checked;
    int failures = 0;
    for (std::size_t cut = 0; cut <= recording.Ops.size(); ++cut) {
        for (const test::CrashState& state : test::CrashStatesAt(recording, cut)) {
            if (!checked.insert(state.Files).second) continue;
            const std::string problem = CheckRecovery(firmware, state.Files, before, after, scenario.Records);
            if (problem.empty()) continue;
            ADD_FAILURE() << problem << "\nstate:" << Shown(state.Files) << "\n" << state.How;
            if (++failures == kMaxFailures) return;
        }
    }
    RecordProperty("states", static_cast<int>(checked.size()));
    std::cout << "[ power cut ] " << scenario.Name << ": " << checked.size() << " disk states from "
              << recording.Ops.size() << " recorded calls\n";
}

// The enumeration itself: what a flush covered is always there, and past the exhaustive bound the
// sample holds none, all and every run of kept calls from the first, the same each time.
TEST(CrashStates, FlushedCallsStayAndLargeCutsAreSampled) {
    using test::FileOp;
    test::FolderRecording recording;
    recording.Names["f"] = 0;
    recording.Contents[0] = std::string(12, '.');
    recording.Ops = {test::OnFile(FileOp::Write, 0, 0, "F"), test::OnFile(FileOp::Sync, 0)};
    for (int64_t at = 1; at < 12; ++at) recording.Ops.push_back(test::OnFile(FileOp::Write, 0, at, "x"));

    const auto few = test::CrashStatesAt(recording, 5);  // three one-byte writes not flushed
    EXPECT_EQ(few.size(), 8u);
    for (const test::CrashState& state : few) EXPECT_EQ(state.Files.at("f")[0], 'F');

    const auto many = test::CrashStatesAt(recording, recording.Ops.size());  // 2^11 combinations
    ASSERT_GT(std::size_t{1} << 11, test::kExhaustiveStates);
    EXPECT_LE(many.size(), 12 + test::kSampledStates);
    std::set<FolderFiles> sampled;
    for (const test::CrashState& state : many) sampled.insert(state.Files);
    for (std::size_t kept = 0; kept <= 11; ++kept)
        EXPECT_TRUE(sampled.contains({{"f", "F" + std::string(kept, 'x') + std::string(11 - kept, '.')}})) << kept;
    std::set<FolderFiles> again;
    for (const test::CrashState& state : test::CrashStatesAt(recording, recording.Ops.size()))
        again.insert(state.Files);
    EXPECT_EQ(again, sampled);
}

INSTANTIATE_TEST_SUITE_P(WritePaths, PowerCutTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& each) { return std::string(each.param.Name); });

}  // namespace
}  // namespace tessolan
