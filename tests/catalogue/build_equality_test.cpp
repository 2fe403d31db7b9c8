// The catalogue build reads patch files on several threads and the firmware in one pass; whatever
// the number of threads, its records, their order, every text, the tree and the first failure in
// listing order must be those of reading one file, and then one change, at a time.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/hex_text_arena.h"
#include "catalogue/catalogue.h"
#include "catalogue/collection_helpers.h"
#include "firmware/firmware_file.h"
#include "operations/apply.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using test::GeneratedCollection;
using test::TempDir;
using test::WriteFile;

constexpr unsigned kThreadCounts[] = {1, 2, 3, 8};

struct Outcome {
    Catalogue Cat;
    std::optional<std::string> Failure;
};

Outcome RunBuild(const std::function<void(Catalogue&)>& build) {
    Outcome outcome;
    try {
        build(outcome.Cat);
    } catch (const std::exception& e) {
        outcome.Failure = e.what();
    }
    return outcome;
}

void ExpectSameBuild(const fs::path& firmware, const std::string& version, const fs::path& patches,
                     const std::optional<std::string>& expectedFailure = std::nullopt) {
    const Outcome reference = RunBuild([&](Catalogue& c) { test::OneByOneBuild(c, firmware, version, patches); });
    EXPECT_EQ(reference.Failure, expectedFailure);
    for (const unsigned threads : kThreadCounts) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const Outcome built = RunBuild(
            [&](Catalogue& c) { VerBinChange(c, firmware, version, patches, {.Threads = threads}); });
        EXPECT_EQ(built.Failure, reference.Failure);
        ASSERT_EQ(built.Cat.PatchRecs.size(), reference.Cat.PatchRecs.size());
        for (std::size_t i = 0; i < built.Cat.PatchRecs.size(); ++i) {
            SCOPED_TRACE(reference.Cat.PatchRecs[i].FileName);
            EXPECT_TRUE(built.Cat.PatchRecs[i] == reference.Cat.PatchRecs[i]);
        }
        EXPECT_EQ(test::TreeText(built.Cat), test::TreeText(reference.Cat));
        FirmwareFile::Open(firmware).Close();  // closed again on every path
    }
}

TEST(BuildEquality, DemoCollection) {
    const fs::path bin = fs::path(TESSOLAN_CLI).parent_path();
    ASSERT_TRUE(fs::exists(bin / "demo" / "demo.cla")) << "the demo data is built beside tessolan-cli";
    TempDir dir;
    fs::copy_file(bin / "demo" / "demo.cla", dir / "demo.cla");
    ExpectSameBuild(dir / "demo.cla", "TSL-DEMO-01", bin / "Patches");
    Catalogue cat;
    VerBinChange(cat, dir / "demo.cla", "TSL-DEMO-01", bin / "Patches");
    EXPECT_EQ(cat.PatchRecs.size(), 21u);
}

class GeneratedBuildEquality : public ::testing::Test {
protected:
    static constexpr int kFiles = 240;
    // Larger than one piece of the firmware pass, so the pass takes several reads.
    static constexpr int kFirmwareBytes = 3 << 20;

    TempDir m_dir;
    std::optional<FirmwareFile> m_held;
    GeneratedCollection m_c = test::GenerateCollection(m_dir.Path(), kFiles, kFirmwareBytes);

    fs::path File(const std::string& relative) const { return m_c.Patches / fs::path(relative).make_preferred(); }
    void Expect(const std::optional<std::string>& failure = std::nullopt) {
        ExpectSameBuild(m_c.Firmware, m_c.Version, m_c.Patches, failure);
    }
    static std::string Body(const std::string& change) {
        return "<info title=\"T\" id=\"t\" version=\"1\">\r\n<patchdata firmware=\"GEN1\">\r\n<changes>\r\n" + change +
               "</changes>\r\n</patchdata>\r\n";
    }
};

TEST_F(GeneratedBuildEquality, WholeCollection) {
    Expect();
    Catalogue cat;
    VerBinChange(cat, m_c.Firmware, m_c.Version, m_c.Patches);
    EXPECT_GT(cat.PatchRecs.size(), 200u);
    std::size_t installed = 0;
    for (const TPatchRec& p : cat.PatchRecs) installed += p.Installed;
    EXPECT_GT(installed, 20u);  // the collection has both states
}

// Texts kept in the caller's arena make the same catalogue, which may outlive the arena.
TEST_F(GeneratedBuildEquality, TextsInTheCallersArena) {
    Catalogue reference;
    VerBinChange(reference, m_c.Firmware, m_c.Version, m_c.Patches);
    Catalogue cat;
    {
        HexTextArena arena;
        VerBinChange(cat, m_c.Firmware, m_c.Version, m_c.Patches, {.Threads = 3, .Arena = &arena});
    }
    EXPECT_TRUE(cat.PatchRecs == reference.PatchRecs);
    EXPECT_EQ(test::TreeText(cat), test::TreeText(reference));
}

// Failing files in the middle of the listing: the records before them stay, the failing one half
// read, and the text names the first failing file in listing order.
TEST_F(GeneratedBuildEquality, FailuresInTheMiddle) {
    const std::string badNumber = Body("<nord offset=\"0x10\" from=\"00\" to=\"11\"/>\r\n<nord offset=\"12ab\"/>\r\n");
    const std::string pastEnd = Body(
        "<nord offset=\"0x10\" from=\"00\" to=\"11\"/>\r\n<nord offset=\"" + std::to_string(kFirmwareBytes - 1) +
        "\" from=\"0000\" to=\"1111\"/>\r\n<nord offset=\"0x20\" from=\"00\" to=\"11\"/>\r\n");
    const std::string negative = Body("<nord offset=\"-1\" from=\"00\" to=\"11\"/>\r\n");
    // A block for another version before the failing number: the half-read record keeps its texts.
    const std::string otherBlockFirst =
        "<info title=\"O\" id=\"o\" version=\"1\">\r\n<patchdata firmware=\"GEN0\">\r\n<changes>\r\n"
        "<nord offset=\"0x10\" from=\"" +
        std::string(64, 'A') +
        "\" to=\"embedded:e\"/>\r\n</changes>\r\n"
        "</patchdata>\r\n<embedded>\r\n<block id=\"e\" data=\"" +
        std::string(40, 'B') + "\"/>\r\n</embedded>\r\n" +
        Body("<nord offset=\"0x10\" from=\"00\" to=\"11\"/>\r\n<nord offset=\"12ab\"/>\r\n");
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::string failure;
    } const cases[] = {
#ifdef _WIN32
        {"a file another program holds without sharing",
         [&] {
             WriteFile(File("c/m.smp"), badNumber);
             m_held.emplace(FirmwareFile::Open(File("c/m.smp")));
         },
         // The system's own reason, as every reader of the program's files reports it.
         "I/O error 32\n" + File("c/m.smp").string()},
#else
        {"a device named like a patch file", [&] { fs::create_symlink("/dev/null", File("c/m.smp")); },
         "File access denied\n" + File("c/m.smp").string()},
#endif
        {"a number that does not convert", [&] { WriteFile(File("B/m.smp"), badNumber); },
         "'12ab' is not a valid integer value\n" + File("B/m.smp").string()},
        {"a change past the end of the firmware", [&] { WriteFile(File("B/m.smp"), pastEnd); },
         "Read beyond end of file\n" + File("B/m.smp").string()},
        {"a number that does not convert after a block for another version",
         [&] { WriteFile(File("B/m.smp"), otherBlockFirst); },
         "'12ab' is not a valid integer value\n" + File("B/m.smp").string()},
        {"a negative offset", [&] { WriteFile(File("B/m.smp"), negative); },
         "I/O error 131\n" + File("B/m.smp").string()},
        {"a read failure listed before a parse failure",
         [&] {
             WriteFile(File("B/m.smp"), pastEnd);
             WriteFile(File("c/m.smp"), badNumber);
         },
         "Read beyond end of file\n" + File("B/m.smp").string()},
        {"a parse failure listed before a read failure",
         [&] {
             WriteFile(File("B/m.smp"), badNumber);
             WriteFile(File("c/m.smp"), pastEnd);
         },
         "'12ab' is not a valid integer value\n" + File("B/m.smp").string()},
#ifndef _WIN32
        {"a pipe named like a patch file (no writer: must not wait)",
         [&] { ASSERT_EQ(::mkfifo(File("a/m.smp").c_str(), 0600), 0); },
         "File access denied\n" + File("a/m.smp").string()},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_held.reset();
        for (const char* f : {"a/m.smp", "B/m.smp", "c/m.smp"}) fs::remove_all(File(f));
        c.setUp();
        Expect(c.failure);
    }
}

// The refresh after Apply reads every change again in one pass: the same Currents and flags as
// reading change by change, also when the firmware has changed or a read fails half-way.
TEST_F(GeneratedBuildEquality, RefreshEqualsReadingChangeByChange) {
    Catalogue cat;
    VerBinChange(cat, m_c.Firmware, m_c.Version, m_c.Patches);
    {
        // Another program changed the firmware since the build.
        FirmwareFile file = FirmwareFile::Open(m_c.Firmware);
        for (int offset = 0; offset < kFirmwareBytes; offset += 4099) file.WriteRaw(offset, "\x5A\xA5");
        file.Close();
    }
    for (const bool truncated : {false, true}) {
        SCOPED_TRACE(truncated ? "firmware cut short" : "firmware changed");
        if (truncated) fs::resize_file(m_c.Firmware, kFirmwareBytes / 2);
        Catalogue reference;
        reference.PatchRecs = cat.PatchRecs;
        Catalogue refreshed;
        refreshed.PatchRecs = cat.PatchRecs;
        const Outcome expected = RunBuild([&](Catalogue&) { test::OneByOneRefresh(reference, m_c.Firmware); });
        const Outcome got = RunBuild([&](Catalogue&) { RefreshInstalled(refreshed, m_c.Firmware); });
        EXPECT_EQ(got.Failure, expected.Failure);
        EXPECT_EQ(expected.Failure.has_value(), truncated);
        ASSERT_EQ(refreshed.PatchRecs.size(), reference.PatchRecs.size());
        for (std::size_t i = 0; i < refreshed.PatchRecs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(refreshed.PatchRecs[i] == reference.PatchRecs[i]);
        }
        cat.PatchRecs = refreshed.PatchRecs;
    }
}

}  // namespace
}  // namespace tessolan
