// Firmware file access where the platforms differ: file names outside ASCII, folder separators,
// names the system refuses, and files held or protected by someone else.
#include "firmware/firmware_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "firmware/hex_bytes.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The bytes take offsets 0 to 3, so a write at offset 4 starts exactly at the end and makes the
// file longer.
const std::string kBytes("\x0A\xFF\x10\x20", 4);

TEST(FirmwareFilePlatform, NamesOutsideAsciiAreOpenedAsTheyAre) {
    TempDir dir;
    // "Прошивка" folder and "Ёж.cla" file: wide on Windows, UTF-8 bytes elsewhere, never Windows-1251.
    const auto path = dir.Path() / std::filesystem::path(u8"\u041F\u0440\u043E\u0448\u0438\u0432\u043A\u0430") /
                      std::filesystem::path(u8"\u0401\u0436.cla");
    WriteFile(path, kBytes);
    auto file = FirmwareFile::Open(path);
    EXPECT_EQ(ReadHexBytes(file, 0, 2), "0AFF");
    WriteHexBytes(file, 4, "55");
    // The file is held exclusively while open, so it must be closed before the checks below open
    // it again by its path.
    file.Close();
    EXPECT_EQ(ReadFile(path), kBytes + "\x55");
    EXPECT_EQ(ReadFileChars(path, 2, 2), "\x10\x20");
}

#ifdef _WIN32

TEST(FirmwareFilePlatform, EitherSeparatorNamesTheSameFile) {
    TempDir dir;
    WriteFile(dir / "sub" / "fw.cla", kBytes);
    const std::wstring base = dir.Path().native();
    // The same file is named with backslashes only, with slashes only after the base, and with
    // both mixed.
    for (const std::wstring& name : {base + L"\\sub\\fw.cla", base + L"/sub/fw.cla", base + L"/sub\\fw.cla"}) {
        SCOPED_TRACE(std::filesystem::path(name).string());
        auto file = FirmwareFile::Open(name);
        EXPECT_EQ(ReadHexBytes(file, 0, 4), "0AFF1020");
        // Without this the next round would open a file that is still held and fail with a sharing
        // violation.
        file.Close();
    }
}

TEST(FirmwareFilePlatform, ANameTheSystemRefusesFailsWithItsCodeAndCreatesNothing) {
    TempDir dir;
    // A single name of 300 characters is over the 255 that Windows file systems allow.
    const auto path = dir / std::string(300, 'a');
    try {
        FirmwareFile::Open(path);
        ADD_FAILURE() << "opened";
    } catch (const InOutError& e) {
        // Which code Windows chooses is left open; it only has to be nonzero and agree with the
        // message.
        EXPECT_NE(e.Code(), 0);
        EXPECT_EQ(e.what(), InOutError::TextFor(e.Code()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Another program holding the file, even one that lets others read, refuses our exclusive open.
TEST(FirmwareFilePlatform, AFileHeldByAnotherProgramIsASharingViolation) {
    TempDir dir;
    const auto path = dir / "fw.cla";
    WriteFile(path, kBytes);
    // This handle shares both reading and writing, so the refusal can come only from our side
    // asking for the file alone.
    const HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // If this handle could not be opened, nothing would hold the file and the rest would prove
    // nothing.
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    try {
        FirmwareFile::Open(path);
        ADD_FAILURE() << "opened";
    } catch (const InOutError& e) {
        // 32 is the Windows code ERROR_SHARING_VIOLATION.
        EXPECT_EQ(e.Code(), 32);
        EXPECT_STREQ(e.what(), "I/O error 32");
    }
    // Where Open throws, ReadFileChars answers with an empty string.
    EXPECT_EQ(ReadFileChars(path, 0, 1), "");
    ::CloseHandle(other);
    // Reading works as soon as the other handle is closed, which shows that the handle was the
    // cause.
    EXPECT_EQ(ReadFileChars(path, 0, 1), "\x0A");
}

TEST(FirmwareFilePlatform, TheReadOnlyAttributeDeniesAccess) {
    TempDir dir;
    const auto path = dir / "fw.cla";
    WriteFile(path, kBytes);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        FirmwareFile::Open(path);
        ADD_FAILURE() << "opened";
    } catch (const InOutError& e) {
        // 5 is the Windows code ERROR_ACCESS_DENIED.
        EXPECT_EQ(e.Code(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    // The attribute forbids only writing, yet reading is refused too, just as it is by Open.
    EXPECT_EQ(ReadFileChars(path, 0, 1), "");
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFile(path), kBytes);
}

#endif

}  // namespace
}  // namespace tessolan
