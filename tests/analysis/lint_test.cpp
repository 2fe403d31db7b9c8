/*
 * Runs LintCollection over small program folders written to a temporary directory and compares the
 * findings, in order, by file, line, severity and code. The fixture supplies a firmware file and
 * the definition that recognises it; each test adds patch files with Write, runs Lint and reduces
 * the report with Brief. PatchText and Nord keep a fixed line layout, on which the expected line
 * numbers depend. Messages, related files and the file count are checked apart from that, and the
 * later tests add bitmaps for icon sets.
 */
#include <gtest/gtest.h>

#include <optional>

#include "analysis/lint.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;

const std::string kHead = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";  // line 1

// A patch file: line 2 the info line, line 3 the data block, then the body lines.
std::string PatchText(const std::string& id, const std::string& version, const std::string& body,
                      const std::string& firmware = "FW1") {
    return kHead + "<info title=\"T " + id + "\" id=\"" + id + "\" group=\"G\" version=\"" + version + "\">\r\n" +
           "<patchdata firmware=\"" + firmware + "\">\r\n" + body + "</patchdata>\r\n";
}

// The values go in as given, so a test can pass broken digits such as "0x2G". Each element ends
// its line, which puts a second one on the next line number.
std::string Nord(const std::string& offset, const std::string& from, const std::string& to) {
    return "<nord offset=\"" + offset + "\" from=\"" + from + "\" to=\"" + to + "\"/>\r\n";
}

// A file name relative to the program folder as findings give it, with the system's separator.
std::string Rel(const char* name) {
    return fs::path(name).make_preferred().string();
}

// The part of a finding that the tables compare. The line is empty for a finding about a file as a
// whole.
struct Expected {
    std::string file;
    std::optional<int32_t> line;
    LintSeverity severity;
    std::string code;
};

// Keeps the order of the report, so the comparisons also fix the order of findings.
std::vector<Expected> Brief(const LintReport& report) {
    std::vector<Expected> out;
    for (const LintFinding& f : report.Findings) out.push_back({f.File, f.Line, f.Severity, f.Code});
    return out;
}

// Comparing vectors of Expected with EXPECT_EQ needs this operator.
bool operator==(const Expected& a, const Expected& b) {
    return a.file == b.file && a.line == b.line && a.severity == b.severity && a.code == b.code;
}

// GoogleTest finds this by argument type and uses it in failure messages, giving for example
// "Patches/a.smp:5 error overlap", with "-" where there is no line.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.file << ':' << (e.line ? std::to_string(*e.line) : "-") << ' '
        << (e.severity == LintSeverity::Error ? "error " : "warning ") << e.code;
}

// 64 bytes with the id "FW1" at 0x10 that FW/phone.rxt recognises.
class LintTest : public ::testing::Test {
protected:
    // The definition's idofs is hexadecimal: "10" is byte 16, where the id is placed. The
    // identification bytes are thus 0x10 to 0x12, and the last byte of the file is 0x3F.
    LintTest() {
        std::string bytes(64, '\0');
        bytes.replace(0x10, 3, "FW1");
        test::WriteFile(m_dir / "fw.cla", bytes);
        test::WriteFile(App() / "FW" / "phone.rxt", "<x id=\"FW1\" idofs=\"10\" size=\"3\"/>\r\n");
    }
    fs::path App() const { return m_dir / "app"; }
    void Write(const std::string& name, const std::string& text) { test::WriteFile(App() / "Patches" / name, text); }
    // A null firmware leaves out the checks against a firmware file, so the cases for bytes
    // outside the file or over the id must ask for it.
    LintReport Lint(bool withFirmware = false) {
        const LintFirmware firmware{m_dir / "fw.cla", "FW1"};
        return LintCollection(App(), withFirmware ? &firmware : nullptr);
    }

    test::TempDir m_dir;
};

TEST_F(LintTest, EachCodeOnceWhereItsElementStands) {
    using S = LintSeverity;
    struct Case {
        const char* name;
        std::string body;
        std::vector<Expected> expected;
        bool withFirmware = false;
    };
    const std::string p = Rel("Patches/a.smp");
    const Case cases[] = {
        {"a sound patch", "<changes>\r\n" + Nord("0x20", "0001", "0203") + "</changes>\r\n", {}, true},
        {"unreadable",
         "<changes>\r\n" + Nord("0x2G", "00", "01") + "</changes>\r\n",
         {{p, 5, S::Error, "unreadable-file"}}},
        {"lengths differ",
         "<changes>\r\n" + Nord("0x20", "0001", "02") + "</changes>\r\n",
         {{p, 5, S::Error, "length-mismatch"}}},
        {"odd digits",
         "<changes>\r\n" + Nord("0x20", "000", "010") + "</changes>\r\n",
         {{p, 5, S::Error, "odd-length"}, {p, 5, S::Error, "odd-length"}}},
        {"not hex, and a reference no block resolves",
         "<changes>\r\n" + Nord("0x20", "00", "0Z") + Nord("0x30", "embedded:gone", "01") + "</changes>\r\n",
         {{p, 5, S::Error, "not-hex"}, {p, 6, S::Error, "not-hex"}}},
        {"overlap inside one patch",
         "<changes>\r\n" + Nord("0x20", "0001", "0203") + "</changes>\r\n<respack title=\"R\">\r\n" +
             Nord("0x21", "01", "04") + "</respack>\r\n",
         {{p, 8, S::Error, "overlap"}}},
        {"no undo data",
         "<changes>\r\n" + Nord("0x20", "", "01") + "</changes>\r\n",
         {{p, 5, S::Warning, "no-undo-data"}}},
        {"option values of two lengths",
         "<options>\r\n<list title=\"L\" offset=\"0x30\" values=\"A=01;B=0102\"/>\r\n</options>\r\n",
         {{p, 5, S::Warning, "option-length-mismatch"}}},
        {"an icon set no resource pack writes",
         "<resmap>\r\n<img offset=\"0x20\" title=\"I\" width=\"2\" height=\"1\" count=\"1\"/>\r\n</resmap>\r\n",
         {{p, 5, S::Warning, "icon-set-uncovered"}}},
        {"past the end of the firmware",
         "<changes>\r\n" + Nord("0x3F", "0000", "0101") + "</changes>\r\n",
         {{p, 5, S::Error, "outside-file"}},
         true},
        {"over the identification bytes",
         "<changes>\r\n" + Nord("0x11", "57", "57") + Nord("0x12", "31", "32") + "</changes>\r\n",
         {{p, 6, S::Error, "over-identification"}},
         true},
        {"checked against the firmware only for its version",
         "<changes>\r\n" + Nord("0x12", "31", "32") + "</changes>\r\n</patchdata>\r\n<patchdata firmware=\"FW2\">\r\n" +
             Nord("0x3F", "0000", "0101"),
         {{p, 5, S::Error, "over-identification"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the patch of the case before; the firmware definition stays in its own folder.
        fs::remove_all(App() / "Patches");
        Write("a.smp", PatchText("a", "1", c.body));
        const LintReport report = Lint(c.withFirmware);
        EXPECT_EQ(Brief(report), c.expected);
        // The patch and phone.rxt, counted even when the patch cannot be read.
        EXPECT_EQ(report.Files, 2);
    }
}

TEST_F(LintTest, GoesOnPastUnreadableFilesAndFindsWhatLiesAcrossFiles) {
    // These two share an id but not a version, and neither can be read, so each gives just its own
    // error.
    Write("1_bad.smp", PatchText("bad", "1", "<changes>\r\n" + Nord("0xZZ", "00", "01") + "</changes>\r\n"));
    Write("2_bad.smp", PatchText("bad", "2", "<resmap>\r\n<img offset=\"0x20\" count=\"many\"/>\r\n</resmap>\r\n"));
    Write("3_a.smp", PatchText("a", "1", "<changes>\r\n" + Nord("0x20", "0001", "0203") + "</changes>\r\n"));
    // The id differs from that of 3_a.smp only in letter case and the version is equal, which
    // makes it a duplicate. It also writes 05 at 0x21, where 3_a.smp writes 03, which makes it a
    // conflict.
    Write("sub/4_a.smp", PatchText("A", "1", "<changes>\r\n" + Nord("0x21", "01", "05") + "</changes>\r\n"));
    // Writes other bytes at 0x20 than 3_a.smp does, but for FW2, so no conflict is expected.
    Write("5_other_fw.smp",
          PatchText("c", "1", "<changes>\r\n" + Nord("0x20", "0001", "0909") + "</changes>\r\n", "FW2"));
    test::WriteFile(App() / "FW" / "empty.bpf", "<firmware name=\"nothing\">\r\n");
    // A folder with a definition's extension is reported as unreadable and still counts as a file.
    fs::create_directories(App() / "FW" / "folder.rxt");

    const LintReport report = Lint(true);
    using S = LintSeverity;
    // Definitions come before patches. The conflict is listed at the earlier of its two files and
    // the duplicate at the later, each naming the other file as Related.
    const std::vector<Expected> expected{
        {Rel("FW/empty.bpf"), std::nullopt, S::Error, "definition-no-id"},
        {Rel("FW/folder.rxt"), std::nullopt, S::Error, "definition-unreadable"},
        {Rel("Patches/1_bad.smp"), 5, S::Error, "unreadable-file"},
        {Rel("Patches/2_bad.smp"), 5, S::Error, "unreadable-file"},
        {Rel("Patches/3_a.smp"), std::nullopt, S::Warning, "conflict"},
        {Rel("Patches/sub/4_a.smp"), std::nullopt, S::Warning, "duplicate-id-version"},
    };
    EXPECT_EQ(Brief(report), expected);
    // Three entries in FW, the folder among them, and five patches.
    EXPECT_EQ(report.Files, 8);
    EXPECT_TRUE(report.HasErrors());
    ASSERT_EQ(report.Findings.size(), expected.size());
    EXPECT_EQ(report.Findings[2].Message, "'0xZZ' is not a valid integer value");
    // The text ends in "in" because the other file's name is kept apart, in Related.
    EXPECT_EQ(report.Findings[4].Message, "conflicts with the patch \"T A\" (write-write at 0x21) in");
    EXPECT_EQ(report.Findings[4].Related, Rel("Patches/sub/4_a.smp"));
    EXPECT_EQ(report.Findings[5].Related, Rel("Patches/3_a.smp"));
}

// An uncompressed bitmap of one pixel, 24-bit unless told; width gives another size in the header.
std::string OnePixelBitmap(uint16_t bitCount = 24, uint32_t width = 1) {
    // Writes the low byte first, as the bitmap format wants: le(58, 4) gives 3A 00 00 00.
    auto le = [](uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // The size 58 is 14 bytes of file header, 40 of info header and one row of 4; the pixels start
    // at 54. At 24 bits the fourth byte pads the row. The explicit length keeps that zero byte, at
    // which a plain literal would end. Only the header follows width, and the pixel data stays the
    // same.
    return "BM" + le(58, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(width, 4) + le(1, 4) + le(1, 2) + le(bitCount, 2) +
           le(0, 4) + le(4, 4) + le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4) + std::string("\x10\x20\x30\x00", 4);
}

// The reader writes an icon set from the bitmaps beside the file with a pack that has no From bytes
// by its nature: the set is covered and the pack is no missing undo data. Without the bitmap the
// set is written by nothing.
TEST_F(LintTest, IconSetFromBitmapsIsCoveredWithoutUndoData) {
    Write("a.smp", PatchText("a", "1",
                             "<resmap>\r\n<img offset=\"0x20\" title=\"I\" width=\"1\" height=\"1\" "
                             "count=\"1\"/>\r\n</resmap>\r\n"));
    test::WriteFile(App() / "Patches" / "icon.bmp", OnePixelBitmap());
    EXPECT_EQ(Brief(Lint()), std::vector<Expected>{});

    fs::remove(App() / "Patches" / "icon.bmp");
    EXPECT_EQ(Brief(Lint()),
              (std::vector<Expected>{{Rel("Patches/a.smp"), 5, LintSeverity::Warning, "icon-set-uncovered"}}));
}

// A bitmap of an icon set's size in another format than uncompressed 24-bit is left out: named
// once, after the first patch file whose set left it out, though two sets of each of two files did.
// One of another size is left out for that alone, as every bitmap of another size is.
TEST_F(LintTest, BitmapsLeftOutForTheirFormat) {
    const std::string sets = "<resmap>\r\n<img offset=\"0x20\" title=\"I\" width=\"1\" height=\"1\" count=\"1\"/>\r\n"
                             "<img offset=\"0x30\" title=\"J\" width=\"1\" height=\"1\" count=\"1\"/>\r\n</resmap>\r\n";
    Write("icons/a.smp", PatchText("a", "1", sets));
    Write("icons/b.smp", PatchText("b", "1", sets));
    // Sorts after the icons folder, so its finding shows that the bitmap's is placed with the
    // patch that met it and not at the end of the report.
    Write("z.smp", PatchText("z", "1", "<changes>\r\n" + Nord("0x20", "", "01") + "</changes>\r\n"));
    // This one usable bitmap covers all four sets, so no set is reported as uncovered.
    test::WriteFile(App() / "Patches" / "icons" / "1.bmp", OnePixelBitmap());
    test::WriteFile(App() / "Patches" / "icons" / "2_alpha.bmp", OnePixelBitmap(32));
    test::WriteFile(App() / "Patches" / "icons" / "3_alpha_wide.bmp", OnePixelBitmap(32, 2));

    const LintReport report = Lint();
    const std::vector<Expected> expected{
        {Rel("Patches/icons/2_alpha.bmp"), std::nullopt, LintSeverity::Warning, "unusable-bitmap"},
        {Rel("Patches/z.smp"), 5, LintSeverity::Warning, "no-undo-data"},
    };
    EXPECT_EQ(Brief(report), expected);
    ASSERT_EQ(report.Findings.size(), expected.size());
    EXPECT_EQ(
        report.Findings[0].Message,
        "32-bit bitmap of an icon set's size: only uncompressed 24-bit bitmaps are used as icons, so it is left out");
    // Three patches and phone.rxt; the bitmaps are not counted.
    EXPECT_EQ(report.Files, 4);
}

TEST_F(LintTest, WarningsAloneAreNoErrors) {
    Write("a.smp", PatchText("a", "1", "<changes>\r\n" + Nord("0x20", "", "01") + "</changes>\r\n"));
    const LintReport report = Lint();
    ASSERT_EQ(report.Findings.size(), 1u);
    EXPECT_FALSE(report.HasErrors());
}

}  // namespace
}  // namespace tessolan
