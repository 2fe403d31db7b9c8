// A build run for the window on another thread: it tells how many patch files it has read, and a
// stop request ends it early, leaving an empty catalogue and the firmware closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/collection_helpers.h"
#include "catalogue/patch_files.h"
#include "firmware/firmware_file.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class BuildControlTest : public ::testing::Test {
protected:
    static constexpr int kFiles = 120;
    TempDir m_dir;
    test::GeneratedCollection m_c = test::GenerateCollection(m_dir.Path(), kFiles, 1 << 20);

    std::size_t PatchFileCount() const { return ListPatchFiles(m_c.Patches).size(); }

    // Every progress report of a build, in the order they came.
    struct Reports {
        std::mutex Mutex;
        std::vector<std::pair<std::size_t, std::size_t>> Seen;
        void Add(std::size_t done, std::size_t total) {
            const std::lock_guard lock(Mutex);
            Seen.emplace_back(done, total);
        }
    };

    void ExpectEmptyAndClosed(const Catalogue& cat) {
        EXPECT_TRUE(cat.PatchRecs.empty());
        EXPECT_EQ(cat.RootNode, nullptr);
        EXPECT_EQ(cat.ObsoleteNode, nullptr);
        FirmwareFile::Open(m_c.Firmware).Close();  // no longer held
    }
};

TEST_F(BuildControlTest, ReportsEveryFileReadAndBuildsWhatAPlainBuildBuilds) {
    const std::size_t files = PatchFileCount();
    ASSERT_GE(files, static_cast<std::size_t>(kFiles));
    Catalogue plain;
    VerBinChange(plain, m_c.Firmware, m_c.Version, m_c.Patches, {.Threads = 1});
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        Reports reports;
        BuildControl control;
        control.Progress = [&](std::size_t done, std::size_t total) { reports.Add(done, total); };
        Catalogue cat;
        VerBinChange(cat, m_c.Firmware, m_c.Version, m_c.Patches, {.Threads = threads, .Control = &control});
        EXPECT_TRUE(cat.PatchRecs == plain.PatchRecs);
        EXPECT_EQ(test::TreeText(cat), test::TreeText(plain));
        // Once per file read, never more read than listed, and in the end every file of both.
        ASSERT_EQ(reports.Seen.size(), files);
        std::size_t mostDone = 0;
        std::size_t mostListed = 0;
        for (const auto& [done, total] : reports.Seen) {
            EXPECT_LE(done, total);
            EXPECT_LE(total, files);
            mostDone = std::max(mostDone, done);
            mostListed = std::max(mostListed, total);
        }
        EXPECT_EQ(mostDone, files);
        EXPECT_EQ(mostListed, files);
    }
}

TEST_F(BuildControlTest, AStopRequestedBeforeTheStartReadsNothing) {
    std::stop_source stop;
    stop.request_stop();
    Reports reports;
    BuildControl control{stop.get_token(), [&](std::size_t done, std::size_t total) { reports.Add(done, total); }};
    Catalogue cat;
    cat.PatchRecs.emplace_back();  // an earlier build's records go as well
    EXPECT_THROW(VerBinChange(cat, m_c.Firmware, m_c.Version, m_c.Patches, {.Threads = 2, .Control = &control}),
                 BuildCancelled);
    EXPECT_TRUE(reports.Seen.empty());
    ExpectEmptyAndClosed(cat);
}

TEST_F(BuildControlTest, AStopRequestedHalfWayEndsTheBuildEarly) {
    const std::size_t files = PatchFileCount();
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        std::stop_source stop;
        Reports reports;
        BuildControl control{stop.get_token(), [&](std::size_t done, std::size_t total) {
                                 reports.Add(done, total);
                                 if (done == 10) stop.request_stop();
                             }};
        Catalogue cat;
        EXPECT_THROW(
            VerBinChange(cat, m_c.Firmware, m_c.Version, m_c.Patches, {.Threads = threads, .Control = &control}),
            BuildCancelled);
        // Each thread finishes the file it is reading, and reads no other.
        EXPECT_LE(reports.Seen.size(), 10u + threads);
        EXPECT_LT(reports.Seen.size(), files);
        ExpectEmptyAndClosed(cat);
    }
}

// A stop that comes once every file is read still ends the build before its result is used.
TEST_F(BuildControlTest, AStopAfterTheLastFileStillCancels) {
    const std::size_t files = PatchFileCount();
    std::stop_source stop;
    BuildControl control{stop.get_token(), [&](std::size_t done, std::size_t) {
                             if (done == files) stop.request_stop();
                         }};
    Catalogue cat;
    EXPECT_THROW(VerBinChange(cat, m_c.Firmware, m_c.Version, m_c.Patches, {.Threads = 2, .Control = &control}),
                 BuildCancelled);
    ExpectEmptyAndClosed(cat);
}

}  // namespace
}  // namespace tessolan
