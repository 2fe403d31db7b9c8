/*
 * Pins down how firmware files are opened, read and written as hex text, mostly through the exact
 * error messages. Each test starts from the same four-byte file, opens it with FirmwareFile::Open,
 * works on it with ReadHexBytes or WriteHexBytes, and closes it before looking at the bytes on
 * disk. Open and the hex functions throw on failure, while ReadFileChars opens the file by itself
 * and returns an empty string instead. An open file is held exclusively, so the order of closing
 * and checking matters.
 */
#include "firmware/firmware_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "firmware/hex_bytes.h"
#include "support/test_support.h"
#include "support/unprivileged.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::ErrorText;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class FirmwareFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(m_path, std::string("\x0A\xFF\x10\x20", 4)); }
    TempDir m_dir;
    // Initialised from m_dir, so it must stay declared after it.
    std::filesystem::path m_path = m_dir / "fw.cla";
};

TEST_F(FirmwareFileTest, ReadsUpperCaseHexWithTwoDigitsPerByte) {
    auto file = FirmwareFile::Open(m_path);
    EXPECT_EQ(ReadHexBytes(file, 0, 2), "0AFF");
    EXPECT_EQ(ReadHexBytes(file, 2, 0), "");
    // A negative count reads nothing, like zero, and is no error even at the end of the file.
    EXPECT_EQ(ReadHexBytes(file, 4, -3), "");
    file.Close();
}

TEST_F(FirmwareFileTest, WritesPairsOfEitherCaseAndIgnoresAnOddDigit) {
    struct Case {
        const char* name;
        int32_t offset;
        const char* text;
        // A std::string with an explicit length, because one expected result contains zero bytes
        // that would end a C string.
        std::string expected;
    };
    // Only full pairs are written: "ABC" stores AB at offset 0 and drops the C. A write at offset
    // 6 of the four-byte file leaves a gap at offsets 4 and 5 that reads as zeros, giving seven
    // bytes in all.
    const Case cases[] = {
        {"lower case", 0, "0aff", std::string("\x0A\xFF\x10\x20", 4)},
        {"odd length", 0, "ABC", std::string("\xAB\xFF\x10\x20", 4)},
        {"single digit", 0, "1", std::string("\x0A\xFF\x10\x20", 4)},
        {"empty", 0, "", std::string("\x0A\xFF\x10\x20", 4)},
        {"at the end extends", 4, "5566", std::string("\x0A\xFF\x10\x20\x55\x66", 6)},
        {"past the end extends", 6, "77", std::string("\x0A\xFF\x10\x20\x00\x00\x77", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the four original bytes back, so that no case sees what the one before it wrote.
        SetUp();
        auto file = FirmwareFile::Open(m_path);
        WriteHexBytes(file, c.offset, c.text);
        file.Close();
        EXPECT_EQ(ReadFile(m_path), c.expected);
    }
}

TEST_F(FirmwareFileTest, BadPairStopsTheWriteAfterTheBytesBeforeIt) {
    auto file = FirmwareFile::Open(m_path);
    // Pairs are converted and written one after another: 12 reaches offset 0, ZZ throws, and 34 is
    // never looked at. The byte FF at offset 1 therefore survives, as the last check shows.
    EXPECT_EQ(ErrorText([&] { WriteHexBytes(file, 0, "12ZZ34"); }), "'$ZZ' is not a valid integer value");
    // The text is shown as a C string: a NUL must not cut it short.
    EXPECT_EQ(ErrorText([&] { DecodeHexBytes(std::string("12\0A", 4)); }), "'$\\0A' is not a valid integer value");
    file.Close();
    EXPECT_EQ(ReadFile(m_path), std::string("\x12\xFF\x10\x20", 4));
}

TEST_F(FirmwareFileTest, ReadingPastTheEndFails) {
    auto file = FirmwareFile::Open(m_path);
    // One byte is left at offset 3 and two are asked for.
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, 3, 2); }), "Read beyond end of file");
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, 100, 1); }), "Read beyond end of file");
    file.Close();
    // A partial read yields nothing at all, not the one byte that was there.
    EXPECT_EQ(ReadFileChars(m_path, 3, 2), "");
    EXPECT_EQ(ReadFileChars(m_path, 2, 2), "\x10\x20");
}

TEST_F(FirmwareFileTest, OffsetsOutsideTheSigned32BitRangeFailAsPositioning) {
    auto file = FirmwareFile::Open(m_path);
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, -1, 1); }), "I/O error 131");
    // The offset is checked even when no bytes are wanted, so a count of zero does not excuse a
    // negative one.
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, -1, 0); }), "I/O error 131");
    // The first byte would still fit at 2147483647, but the second would need offset 2147483648.
    // Neither may be written: the size must stay 4.
    EXPECT_EQ(ErrorText([&] { WriteHexBytes(file, INT32_MAX, "0102"); }), "I/O error 131");
    file.Close();
    EXPECT_EQ(ReadFile(m_path).size(), 4u);
    EXPECT_EQ(ReadFileChars(m_path, -5, 1), "");
}

// A read positions the file once, at its start: one that starts inside the range and runs past its
// end lacks bytes like any other read (100); only a write positions every byte (131 above).
TEST_F(FirmwareFileTest, AReadRunningPastTheLastOffsetLacksBytes) {
    auto file = FirmwareFile::Open(m_path);
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, INT32_MAX, 1); }), "Read beyond end of file");
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, INT32_MAX, 2); }), "Read beyond end of file");
    // Here the offset is valid and nothing is read, so being far beyond the end does not matter.
    // ErrorText gives "no error" when the call does not throw.
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, INT32_MAX, 0); }), "no error");
    file.Close();
}

#ifndef _WIN32  // a sparse file: on Windows this would take 2 GB of disk
TEST_F(FirmwareFileTest, AReadAcrossTheLastOffsetOfABigFileGetsItsBytes) {
    // The file gets 2147483650 bytes, so three remain from offset 2147483647 on and a fourth is
    // missing. The added part reads as zeros. Widening to 64 bits before adding 3 avoids an int
    // overflow.
    std::filesystem::resize_file(m_path, uint64_t{INT32_MAX} + 3);
    auto file = FirmwareFile::Open(m_path);
    EXPECT_EQ(ReadHexBytes(file, INT32_MAX, 1), "00");
    EXPECT_EQ(ReadHexBytes(file, INT32_MAX, 3), "000000");
    EXPECT_EQ(ErrorText([&] { ReadHexBytes(file, INT32_MAX, 4); }), "Read beyond end of file");
    file.Close();
}
#endif

TEST_F(FirmwareFileTest, OpenFailures) {
    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* text;
    };
    // Creates the folder sub as well, which a case below tries to open as if it were a file.
    WriteFile(m_dir / "sub" / "x", "");
    // A missing folder has a different message on Windows, where the system reports it with a code
    // of its own, than elsewhere, where it looks like a missing file.
    const Case cases[] = {
        {"missing file", m_dir / "missing.cla", "File not found"},
#ifdef _WIN32
        {"missing folder", m_dir / "nowhere" / "fw.cla", "Invalid filename"},  // the path is not found: code 3
#else
        {"missing folder", m_dir / "nowhere" / "fw.cla", "File not found"},
#endif
        {"empty name", "", "File not found"},
        {"a folder", m_dir / "sub", "File access denied"},
#ifndef _WIN32  // Windows' own code for it: firmware_file_platform_test.cpp
        {"name too long", m_dir / std::string(300, 'a'), "Invalid filename"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorText([&] { FirmwareFile::Open(c.path); }), c.text);
        // Even a request for no characters has to cope with a path that cannot be opened, without
        // throwing.
        EXPECT_EQ(ReadFileChars(c.path, 0, 0), "");
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "missing.cla"));  // never created
}

TEST_F(FirmwareFileTest, AFileHeldByAnotherOpenerIsASharingViolation) {
    auto holder = FirmwareFile::Open(m_path);
    // Both opens come from the same process, so the hold must belong to the open file and not to
    // the process. POSIX record locks taken with fcntl would not conflict here.
    EXPECT_EQ(ErrorText([&] { FirmwareFile::Open(m_path); }), "I/O error 32");
    EXPECT_EQ(ReadFileChars(m_path, 0, 1), "");
    holder.Close();
    EXPECT_EQ(ReadFileChars(m_path, 0, 1), "\x0A");
}

TEST_F(FirmwareFileTest, AReadOnlyFileCanBeNeitherReadNorPatched) {
    // Without further options this replaces the whole mode, so nobody keeps the right to write.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    // A local copy lets the lambda capture the path by value and not depend on the fixture.
    const auto path = m_path;
    // Root is not bound by permission bits, so the check runs without those rights. Its outcome is
    // folded into one bool: false if the file opened, true only if code, message and the empty
    // read all fit.
    EXPECT_TRUE(test::RunUnprivileged([path] {
        try {
            FirmwareFile::Open(path);
            return false;
        } catch (const InOutError& e) {
            return e.Code() == 5 && std::string(e.what()) == "File access denied" && ReadFileChars(path, 0, 1).empty();
        }
    }));
    EXPECT_EQ(ReadFile(m_path), std::string("\x0A\xFF\x10\x20", 4));
}

#ifndef _WIN32  // the read-only attribute: firmware_file_platform_test.cpp
// Root could write the file anyway; the user's read-only mark holds for root as well.
TEST_F(FirmwareFileTest, NoWritePermissionBitMeansReadOnlyEvenForRoot) {
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    // The system would let root open the file, so the refusal has to come from looking at the mode
    // bits.
    EXPECT_EQ(ErrorText([&] { FirmwareFile::Open(m_path); }), "File access denied");
    EXPECT_EQ(ReadFileChars(m_path, 0, 1), "");
    // Adding the bit keeps the read permissions. It is enough to make reading work again, which
    // shows that even ReadFileChars depends on the file being writable.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(ReadFileChars(m_path, 0, 1), "\x0A");
}
#endif

}  // namespace
}  // namespace tessolan
