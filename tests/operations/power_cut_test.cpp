// The disk states a power cut could leave, as the power-cut test enumerates them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "operations/power_cut_recorder.h"
#include "operations/power_cut_states.h"

namespace tessolan {
namespace {

using test::FolderFiles;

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

}  // namespace
}  // namespace tessolan
