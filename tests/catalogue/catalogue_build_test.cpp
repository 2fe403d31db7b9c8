#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/catalogue.h"
#include "catalogue/present_bytes.h"
#include "firmware/firmware_file.h"
#include "firmware/hex_bytes.h"
#include "support/test_support.h"
#include "text/errors.h"
#include "text/texts.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// A 256-byte firmware whose byte at offset i is i, and a Patches folder beside it.
class CatalogueBuildTest : public ::testing::Test {
protected:
    CatalogueBuildTest() {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        WriteFile(m_firmware, bytes);
    }

    void Patch(const std::string& relative, const std::string& body) {
        WriteFile(m_patches / relative, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n" + body);
    }

    // An info line plus one data block per firmware name, each with the given element lines.
    static std::string Info(const std::string& title, const std::string& id = "", const std::string& version = "1",
                            const std::string& group = "G") {
        return "<info title=\"" + title + "\" id=\"" + id + "\" group=\"" + group + "\" version=\"" + version +
               "\">\r\n";
    }
    static std::string Block(const std::string& firmware, const std::string& body = "") {
        return "<patchdata firmware=\"" + firmware + "\">\r\n<changes>\r\n" + body + "</changes>\r\n</patchdata>\r\n";
    }
    static std::string Nord(const std::string& offset, const std::string& from, const std::string& to) {
        return "<nord offset=\"" + offset + "\" from=\"" + from + "\" to=\"" + to + "\"/>\r\n";
    }

    void Build() { VerBinChange(m_cat, m_firmware, "FW1", m_patches); }

    // The firmware is free again: the build closed it.
    void ExpectFirmwareClosed() {
        FirmwareFile file = FirmwareFile::Open(m_firmware);
        file.Close();
    }

    void ExpectRootAlone() {
        ASSERT_NE(m_cat.RootNode, nullptr);
        EXPECT_EQ(m_cat.RootNode->Text, "FW1");
        EXPECT_EQ(m_cat.RootNode->PatchIndex, kGroupNode);
        EXPECT_TRUE(m_cat.RootNode->Children.empty());
        EXPECT_EQ(m_cat.ObsoleteNode, nullptr);
    }

    TempDir m_dir;
    fs::path m_firmware = m_dir / "fw.cla";
    fs::path m_patches = m_dir / "Patches";
    Catalogue m_cat;
};

// A block is kept for its whole version text only: one version that begins another must not take
// the other's block (its offsets belong to another firmware).
TEST_F(CatalogueBuildTest, VersionsSharingAPrefixAreDifferentVersions) {
    struct Case {
        const char* firmware;
        const char* block;
        bool kept;
    };
    const Case cases[] = {
        {"FW1", "FW10", false},   {"FW10", "FW1", false},   {"V3.1", "V3.10", false},
        {"V3.10", "V3.1", false}, {"V3.10", "V3.10", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firmware) + " / " + c.block);
        fs::remove_all(m_patches);
        Patch("p.smp", Info("P") + Block(c.block, Nord("0x10", "10", "EE")));
        Catalogue catalogue;
        VerBinChange(catalogue, m_firmware, c.firmware, m_patches);
        EXPECT_EQ(catalogue.PatchRecs.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(CatalogueBuildTest, KeepsOnlyBlocksOfTheVersionWithDenseIndexes) {
    Patch("a.smp", Info("A") + Block("FW1", Nord("0x10", "0000", "1011")));
    Patch("b.smp", Info("B") + Block("fw1", Nord("0x10", "00", "11")) + Block("FW2", Nord("0x10", "00", "11")));
    Patch("c.smp", Info("C"));  // no data block at all
    Patch("d.smp", Info("D") + Block("FW1", Nord("0x20", "00", "20")) + Block("FW2", Nord("0x30", "00", "FF")) +
                       Block("FW1", Nord("0x40", "00", "41")));
    Patch(".hidden/e.Smp", Info("E") + Block("FW1"));
    Patch(".hidden/e.smp.bak", Info("Ebak") + Block("FW1"));
    Build();

    ASSERT_EQ(m_cat.PatchRecs.size(), 3u);
    EXPECT_EQ(m_cat.PatchRecs[0].Title, "E");
    EXPECT_EQ(m_cat.PatchRecs[0].FileName, (m_patches / ".hidden" / "e.Smp").string());
    EXPECT_EQ(m_cat.PatchRecs[1].Title, "A");
    EXPECT_EQ(m_cat.PatchRecs[2].Title, "D");
    const auto& d = m_cat.PatchRecs[2];
    ASSERT_EQ(d.Data.size(), 2u);  // both FW1 blocks, in file order, both read
    EXPECT_EQ(d.Data[0].Changes[0].Current, "20");
    EXPECT_EQ(d.Data[1].Changes[0].Current, "40");
    EXPECT_FALSE(d.Installed);  // the first block matches, the second does not
    EXPECT_TRUE(m_cat.PatchRecs[1].Installed);

    const TreeNode& group = *m_cat.RootNode->Children.at(0);
    ASSERT_EQ(group.Children.size(), 3u);
    EXPECT_EQ(group.Children[0]->PatchIndex, 0);
    EXPECT_EQ(group.Children[2]->PatchIndex, 2);
    EXPECT_EQ(group.Children[2]->Text, "D");
    ExpectFirmwareClosed();
}

TEST_F(CatalogueBuildTest, ReadsEveryCurrentAsManyBytesAsToDescribes) {
    Patch("p.smp", Info("P") + "<patchdata firmware=\"FW1\">\r\n<changes>\r\n" +
                       Nord("0x10", "00", "ab011") +       // 5 digits: 2 bytes
                       Nord("0x20", "0000000000", "20") +  // From longer than To: To decides
                       Nord("0x30", "00", "") +            // nothing to read
                       "</changes>\r\n"
                       "<respack title=\"R\">\r\n" +
                       Nord("0xFE", "0000", "feff") +
                       "</respack>\r\n"
                       "<options>\r\n"
                       "<check title=\"C\" offset=\"0x40\" on=\"0101\" off=\"0000\"/>\r\n"
                       "<list title=\"L\" offset=\"0x50\" type=\"int32\" values=\"\"/>\r\n"
                       "<list title=\"Far\" offset=\"0x7FFFFFF0\" type=\"byte\"/>\r\n"  // no values: nothing read
                       "</options>\r\n</patchdata>\r\n");
    Build();

    ASSERT_EQ(m_cat.PatchRecs.size(), 1u);
    const TDataRec& block = m_cat.PatchRecs[0].Data[0];
    EXPECT_EQ(block.Changes[0].Current, "1011");
    EXPECT_EQ(block.Changes[1].Current, "20");
    EXPECT_EQ(block.Changes[2].Current, "");
    EXPECT_EQ(block.Respacks[0].Changes[0].Current, "FEFF");
    ASSERT_EQ(block.Options.size(), 3u);
    EXPECT_EQ(block.Options[0].Current, "4041");
    EXPECT_EQ(block.Options[1].Current, "");
    EXPECT_EQ(block.Options[2].Current, "");
    EXPECT_FALSE(m_cat.PatchRecs[0].Installed);  // the 5-digit To never matches
    const TreeNode& patchNode = *m_cat.RootNode->Children.at(0)->Children.at(0);
    EXPECT_TRUE(patchNode.HasOptions);
    EXPECT_EQ(patchNode.Children.at(0)->Text, texts::kOptionsNodeText);
}

TEST_F(CatalogueBuildTest, LowerCaseToMatchingTheFirmwareIsInstalled) {
    Patch("p.smp", Info("P") + Block("FW1", Nord("0xAB", "0000", "abac")));
    Build();
    ASSERT_EQ(m_cat.PatchRecs.size(), 1u);
    EXPECT_EQ(m_cat.PatchRecs[0].Data[0].Changes[0].Current, "ABAC");
    EXPECT_TRUE(m_cat.PatchRecs[0].Installed);
}

TEST_F(CatalogueBuildTest, NoPatchesLeavesTheRootAlone) {
    Build();  // no Patches folder at all
    EXPECT_TRUE(m_cat.PatchRecs.empty());
    ExpectRootAlone();

    Patch("other.smp", Info("O") + Block("FW2"));
    Build();
    EXPECT_TRUE(m_cat.PatchRecs.empty());
    ExpectRootAlone();
}

#ifndef _WIN32  // symbolic links: mingw's library cannot make them, and Windows needs extra rights for them
TEST_F(CatalogueBuildTest, AFileGoneBeforeItIsReadIsLeftOutQuietly) {
    Patch("a.smp", Info("A") + Block("FW1"));
    fs::create_directories(m_patches);
    fs::create_symlink(m_patches / "vanished.txt", m_patches / "b.smp");  // listed, but no file behind it
    Build();
    ASSERT_EQ(m_cat.PatchRecs.size(), 1u);
    EXPECT_EQ(m_cat.PatchRecs[0].Title, "A");
}
#endif

TEST_F(CatalogueBuildTest, ObsoleteVersionsAndGroupsInTheBuiltTree) {
    Patch("1.smp", Info("Clock", "clock", "1.9", "Display") + Block("FW1"));
    Patch("2.smp", Info("Clock", "clock", "1.10", "Display") + Block("FW1"));
    Patch("3.smp", Info("Menu", "menu", "1", "Menu") + Block("FW1"));
    Build();
    ASSERT_EQ(m_cat.RootNode->Children.size(), 3u);
    EXPECT_EQ(m_cat.RootNode->Children[0]->Text, "Display");
    EXPECT_EQ(m_cat.RootNode->Children[0]->Children.at(0)->PatchIndex, 0);
    EXPECT_EQ(m_cat.RootNode->Children[1]->Text, "Menu");
    ASSERT_EQ(m_cat.ObsoleteNode, m_cat.RootNode->Children[2].get());
    EXPECT_EQ(m_cat.ObsoleteNode->Text, texts::kObsoleteNodeText);
    EXPECT_EQ(m_cat.ObsoleteNode->Children.at(0)->Children.at(0)->PatchIndex, 1);
}

// A failure ends the build: the records loaded so far stay, the tree is the root alone, the firmware
// is closed, and the text names the file on a second line. c.smp fails the same way after it: the
// first failing file in listing order is the one reported.
TEST_F(CatalogueBuildTest, FailuresNameThePatchFileAndLeaveTheRootAlone) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
        std::size_t records;  // a.smp and the failing file itself
    } const cases[] = {
        {"number that does not convert", Info("Bad") + Block("FW1", Nord("12ab", "00", "11")),
         "'12ab' is not a valid integer value", 2},
        {"read past the end of the firmware", Info("Far") + Block("FW1", Nord("0xFF", "0000", "1111")),
         "Read beyond end of file", 2},
        {"option read past the end",
         Info("Opt") + "<patchdata firmware=\"FW1\">\r\n<options>\r\n"
                       "<check title=\"C\" offset=\"0x100\" on=\"01\" off=\"00\"/>\r\n</options>\r\n</patchdata>\r\n",
         "Read beyond end of file", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        m_patches = dir / "Patches";
        Patch("a.smp", Info("A") + Block("FW1", Nord("0x01", "00", "01")));
        Patch("b.smp", c.body);
        Patch("c.smp", c.body);
        try {
            Build();
            ADD_FAILURE() << "no failure";
        } catch (const TessolanError& e) {
            EXPECT_EQ(std::string(e.what()), c.text + "\n" + (m_patches / "b.smp").string());
        }
        EXPECT_EQ(m_cat.PatchRecs.size(), c.records);
        EXPECT_EQ(m_cat.PatchRecs.at(0).Title, "A");
        ExpectRootAlone();
        ExpectFirmwareClosed();
    }
}

// A FIFO named like a patch file would hold the build (and the firmware, locked) forever in a
// plain open; it is a patch file that cannot be read, and the build ends with that failure.
TEST_F(CatalogueBuildTest, AFifoAmongThePatchFilesEndsTheBuildAtOnce) {
    Patch("a.smp", Info("A") + Block("FW1"));
    if (!test::MakeFifo(m_patches / "b.smp")) GTEST_SKIP() << "no FIFOs here";
    Patch("c.smp", Info("C") + Block("FW1"));
    try {
        Build();
        ADD_FAILURE() << "no failure";
    } catch (const TessolanError& e) {
        EXPECT_EQ(std::string(e.what()), "File access denied\n" + (m_patches / "b.smp").string());
    }
    EXPECT_EQ(m_cat.PatchRecs.size(), 2u);
    ExpectRootAlone();
    ExpectFirmwareClosed();
}

TEST_F(CatalogueBuildTest, AFirmwareThatCannotBeOpenedFailsWithItsOwnText) {
    Patch("a.smp", Info("A") + Block("FW1"));
    m_firmware = m_dir / "missing.cla";
    try {
        Build();
        ADD_FAILURE() << "no failure";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Code(), kErrFileNotFound);
    }
    EXPECT_TRUE(m_cat.PatchRecs.empty());
    ExpectRootAlone();
}

TEST_F(CatalogueBuildTest, ABuildReplacesTheLastOne) {
    Patch("a.smp", Info("A", "a", "1") + Block("FW1"));
    Patch("b.smp", Info("A", "a", "2") + Block("FW1"));
    Build();
    ASSERT_NE(m_cat.ObsoleteNode, nullptr);
    fs::remove(m_patches / "b.smp");
    Build();
    ASSERT_EQ(m_cat.PatchRecs.size(), 1u);
    EXPECT_EQ(m_cat.ObsoleteNode, nullptr);
    EXPECT_EQ(m_cat.RootNode->Children.size(), 1u);
}

TEST_F(CatalogueBuildTest, ReadPresentBytesRefreshesAfterTheFirmwareChanged) {
    Patch("a.smp", Info("A") + Block("FW1", Nord("0x10", "10", "EE")));
    Build();
    TPatchRec& patch = m_cat.PatchRecs.at(0);
    EXPECT_EQ(patch.Data[0].Changes[0].Current, "10");
    FirmwareFile file = FirmwareFile::Open(m_firmware);
    WriteHexBytes(file, 0x10, "EE");
    ReadPresentBytes(file, patch);
    file.Close();
    EXPECT_EQ(patch.Data[0].Changes[0].Current, "EE");
}

}  // namespace
}  // namespace tessolan
