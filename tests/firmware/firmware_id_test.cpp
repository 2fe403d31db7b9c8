/*
 * Checks how a firmware image is matched against the text definitions in a folder, from picking a
 * quoted value out of a line up to the errors raised for entries or images that cannot be opened.
 * The fixture writes one small image with known bytes, and each test then puts definition text
 * into an FW folder beside it. Identification runs over both and yields the matched id as the
 * version, or an empty string. IdentifyFirmware gives that empty string for an image it cannot
 * open, while RecogniseFirmware throws, so the two are tested separately on such files.
 */
#include "firmware/firmware_id.h"

#include <gtest/gtest.h>

#include "firmware/firmware_file.h"
#include "firmware/recognise.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::TempDir;
using test::WriteFile;

// The key is sought as a bare substring, ignoring case, so "size" is also found in "filesize". The
// value runs between two quotes, and the opening one may stand directly before the key: in "idofs
// x="5" it opens at the first character and the value is idofs x=, not 5.
TEST(QuotedValueAfter, Cases) {
    struct Case {
        const char* name;
        const char* line;
        const char* key;
        // An empty string means a pair of quotes with nothing between them; nullopt means that the
        // key or one of the quotes was not found.
        std::optional<std::string> value;
    };
    // In the last row the bytes E8 E4 and C8 C4 are the same two letters in lower and upper case
    // in Windows-1251, so case folding has to reach beyond ASCII.
    const Case cases[] = {
        {"plain", R"(id="ABC" idofs="1F0" size="3")", "idofs", "1F0"},
        {"any case", R"(ID="ABC")", "id=", "ABC"},
        {"empty value", R"(id="")", "id=", ""},
        {"substring match", R"(filesize="9")", "size", "9"},
        {"inside pid=", R"(pid="7")", "id=", "7"},
        {"quote right before the key opens the value", R"("idofs x="5")", "idofs", "idofs x="},
        {"characters between key and quote", R"(size = 12 "3")", "size", "3"},
        {"no key", R"(id="ABC")", "size", std::nullopt},
        {"no quote", "id=ABC", "id=", std::nullopt},
        {"no closing quote", R"(id="ABC)", "id=", std::nullopt},
        {"cyrillic upper-casing", "\xE8\xE4=\"1\"", "\xC8\xC4=", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuotedValueAfter({c.line}, 0, c.key), c.value);
    }
    EXPECT_EQ(QuotedValueAfter({"id=\"A\""}, 1, "id="), std::nullopt);
}

class IdentifyTest : public ::testing::Test {
protected:
    // The two offsets are chosen to tell hex from decimal: idofs="16" read as hex reaches XYZ at
    // 0x16, while read as decimal it would land on ABC at 0x10. The FW folder is not created here.
    IdentifyTest() {
        std::string bytes(0x40, '\0');
        bytes.replace(0x10, 3, "ABC");
        bytes.replace(0x16, 3, "XYZ");
        WriteFile(m_firmware, bytes);
    }
    void Definition(const std::string& name, const std::string& text) { WriteFile(m_dir / "FW" / name, text); }
    std::string Identify() { return IdentifyFirmware(m_firmware, m_dir / "FW"); }

    TempDir m_dir;
    // Has to stay declared after m_dir, because its initializer uses the folder and members are
    // initialized in declaration order.
    std::filesystem::path m_firmware = m_dir / "fw.cla";
};

TEST_F(IdentifyTest, DefinitionLines) {
    struct Case {
        const char* name;
        const char* text;
        const char* version;
    };
    // An empty version stands both for no match and for a match on an empty id. The size has to be
    // present and convert to a number, yet 999 still matches in an image of 64 bytes. Only the
    // first line with an id counts: when it lacks idofs, a complete second line does not help.
    const Case cases[] = {
        {"match", R"(<x id="ABC" idofs="10" size="3"/>)", "ABC"},
        {"case-sensitive bytes", R"(<x id="abc" idofs="10" size="3"/>)", ""},
        {"idofs is always hex", R"(<x id="XYZ" idofs="16" size="3"/>)", "XYZ"},
        {"idofs with 0x and h", R"(<x id="ABC" idofs="0x10h" size="3"/>)", "ABC"},
        {"idofs with h", R"(<x id="ABC" idofs="10h" size="3"/>)", "ABC"},
        {"idofs upper-case X fails", R"(<x id="ABC" idofs="0X10" size="3"/>)", ""},
        {"idofs upper-case H fails", R"(<x id="ABC" idofs="10H" size="3"/>)", ""},
        {"size is not used", R"(<x id="ABC" idofs="10" size="999"/>)", "ABC"},
        {"size in hex with h", R"(<x id="ABC" idofs="10" size="3h"/>)", "ABC"},
        {"size must convert", R"(<x id="ABC" idofs="10" size="zz"/>)", ""},
        {"missing size", R"(<x id="ABC" idofs="10"/>)", ""},
        {"missing idofs", R"(<x id="ABC" size="3"/>)", ""},
        {"first id line decides", "<x id=\"ABC\" size=\"3\"/>\r\n<x id=\"ABC\" idofs=\"10\" size=\"3\"/>", ""},
        {"no id line", R"(<x idofs="10" size="3"/>)", ""},
        {"empty id matches anything", R"(<x id="" idofs="0" size="0"/>)", ""},
        {"offset past the end", R"(<x id="ABC" idofs="FFFF" size="3"/>)", ""},
        {"unquoted values", "<x id=ABC idofs=10 size=3/>", ""},
        {"lone CR lines", "junk\r<x id=\"ABC\" idofs=\"10\" size=\"3\"/>", "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir / "FW");
        Definition("phone.rxt", c.text);
        EXPECT_EQ(Identify(), c.version);
        // The same on the file held open, as the selection and the command line recognise it.
        EXPECT_EQ(RecogniseFirmware(m_firmware, m_dir / "FW").Identity.Version, c.version);
    }
}

TEST_F(IdentifyTest, EntryNamesAndOrder) {
    Definition("b.bpf", R"(id="XYZ" idofs="16" size="3")");
    Definition("a.rxt", R"(id="ABC" idofs="10" size="3")");
    EXPECT_EQ(Identify(), "ABC");  // first in name order wins
    std::filesystem::remove(m_dir / "FW" / "a.rxt");
    Definition("A.RXT", R"(id="ABC" idofs="10" size="3")");  // upper-case ending is not read
    EXPECT_EQ(Identify(), "XYZ");
    std::filesystem::remove(m_dir / "FW" / "b.bpf");
    // A.RXT still lies in the folder with the same id, but the check above showed that it is
    // passed over, so ABC can only come from this entry.
    Definition("abcrxt", R"(id="ABC" idofs="10" size="3")");  // no dot needed
    EXPECT_EQ(Identify(), "ABC");
}

TEST_F(IdentifyTest, MissingOrEmptyFolderAndUnreadableFirmware) {
    EXPECT_EQ(Identify(), "");
    std::filesystem::create_directories(m_dir / "FW");
    EXPECT_EQ(Identify(), "");
    Definition("a.rxt", R"(id="ABC" idofs="10" size="3")");
    EXPECT_EQ(IdentifyFirmware(m_dir / "missing.cla", m_dir / "FW"), "");
    EXPECT_EQ(IdentifyFirmware("", m_dir / "FW"), "");
    // Has to stay in scope through the next check, since the image counts as unreadable only while
    // this handle is open.
    auto holder = FirmwareFile::Open(m_firmware);  // held by another opener
    EXPECT_EQ(Identify(), "");
}

// Recognition on the open file tells where the identification is, and a file that cannot be
// opened fails with its own text instead of reading as unrecognised.
TEST_F(IdentifyTest, RecognitionOnTheOpenFileSaysWhyAFileCannotBeOpened) {
    Definition("a.rxt", R"(id="XYZ" idofs="16" size="3")");
    const RecognisedFirmware found = RecogniseFirmware(m_firmware, m_dir / "FW");
    EXPECT_EQ(found.Identity.Version, "XYZ");
    EXPECT_EQ(found.Identity.Id.Offset, 0x16);
    EXPECT_EQ(found.Identity.Id.Length, 3);
    EXPECT_EQ(found.Recovery.Outcome, RecoveryOutcome::NoJournal);

    // Turns the outcome into text, so that a call that unexpectedly succeeds shows up as
    // "recognised" in the comparison.
    const auto failure = [&](const std::filesystem::path& path) -> std::string {
        try {
            RecogniseFirmware(path, m_dir / "FW");
        } catch (const InOutError& e) {
            return e.what();
        }
        return "recognised";
    };
    EXPECT_EQ(failure(m_dir / "missing.cla"), "File not found");
    auto holder = FirmwareFile::Open(m_firmware);
    EXPECT_EQ(failure(m_firmware), "I/O error 32");
}

TEST_F(IdentifyTest, RecognitionOfAReadOnlyFileIsAccessDeniedAlsoForRoot) {
    Definition("a.rxt", R"(id="XYZ" idofs="16" size="3")");
    // Replaces the whole mode, leaving no write bit. Root may open a file whatever its mode, so
    // the refusal cannot rest on the system's open alone.
    std::filesystem::permissions(m_firmware, std::filesystem::perms::owner_read);
    try {
        RecogniseFirmware(m_firmware, m_dir / "FW");
        FAIL() << "recognised";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

TEST_F(IdentifyTest, EmptyIdMatchesEvenAMissingFile) {
    Definition("a.rxt", R"(id="" idofs="0" size="0")");
    EXPECT_EQ(IdentifyFirmware(m_dir / "missing.cla", m_dir / "FW"), "");
    // On its own this definition would give ABC. It sorts after a.rxt, which makes the early stop
    // visible.
    Definition("b.rxt", R"(id="ABC" idofs="10" size="3")");
    // The empty id matched first, so recognition stops there with an empty version.
    EXPECT_EQ(Identify(), "");
}

TEST_F(IdentifyTest, AFolderNamedLikeADefinitionStopsRecognition) {
    std::filesystem::create_directories(m_dir / "FW" / "a.rxt");
    // A valid match later in name order, so an entry that was skipped instead of reported would
    // show up as a normal return.
    Definition("b.rxt", R"(id="ABC" idofs="10" size="3")");
    try {
        Identify();
        FAIL() << "no error";
    } catch (const TessolanError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (m_dir / "FW" / "a.rxt").string());
    }
}

// A FIFO would block a plain open until a writer comes; it is an entry that cannot be loaded.
TEST_F(IdentifyTest, AFifoNamedLikeADefinitionStopsRecognitionAtOnce) {
    // A loader that waited on this entry would hang the test instead of failing it, because no
    // writer ever opens the FIFO.
    if (!test::MakeFifo(m_dir / "FW" / "a.rxt")) GTEST_SKIP() << "no FIFOs here";
    Definition("b.rxt", R"(id="ABC" idofs="10" size="3")");
    try {
        Identify();
        FAIL() << "no error";
    } catch (const TessolanError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (m_dir / "FW" / "a.rxt").string());
    }
}

}  // namespace
}  // namespace tessolan
