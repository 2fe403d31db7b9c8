/*
 * Checks reading of real files in a temporary directory: reads at an offset, reads of a whole
 * file, and the error codes for paths that cannot be opened. The tests that expect a refusal go
 * through one helper, which turns the thrown InOutError into its code. What matters for the result
 * is what a path finally leads to, so links are judged by their targets.
 */
#include "text/text_file.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::TempDir;
using test::WriteFile;

// Returns 0 when the open succeeds, so a test that expects an error code also fails if the path is
// wrongly accepted. An exception of another type is not caught here and fails the test by itself.
int OpenFailure(const std::filesystem::path& path) {
    try {
        InputFile::Open(path);
        return 0;
    } catch (const InOutError& e) {
        return e.Code();
    }
}

TEST(InputFile, ReadsARegularFileAtAnyOffset) {
    TempDir dir;
    WriteFile(dir / "a.txt", "0123456789");
    InputFile file = InputFile::Open(dir / "a.txt");
    EXPECT_EQ(file.Size(), 10u);
    char bytes[8] = {};
    EXPECT_EQ(file.ReadAt(6, bytes, 8), 4u);  // the file ends after four
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_EQ(file.ReadAt(10, bytes, 1), 0u);
    // An offset at or past the end yields zero bytes and no exception.
    EXPECT_EQ(file.ReadAt(1000, bytes, 1), 0u);
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "0123456789");
    WriteFile(dir / "empty", "");
    EXPECT_EQ(ReadWholeFile(dir / "empty"), "");
}

TEST(InputFile, RefusesWhatIsNoRegularFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    WriteFile(dir / "file", "x");
    EXPECT_EQ(OpenFailure(dir / "missing"), kErrFileNotFound);
    EXPECT_EQ(OpenFailure(dir / "missing" / "below"), kErrFileNotFound);
    EXPECT_EQ(OpenFailure(""), kErrFileNotFound);
    EXPECT_EQ(OpenFailure(dir / "folder"), kErrAccessDenied);
#ifndef _WIN32
    EXPECT_EQ(OpenFailure("/dev/null"), kErrAccessDenied);
#endif
}

// A FIFO would block a plain open until some writer appears; here no writer ever comes.
TEST(InputFile, AFifoFailsAtOnceInsteadOfWaiting) {
    TempDir dir;
    // GTEST_SKIP returns from the test, so nothing below runs without a FIFO.
    if (!test::MakeFifo(dir / "fifo")) GTEST_SKIP() << "no FIFOs here";
    EXPECT_EQ(OpenFailure(dir / "fifo"), kErrAccessDenied);
    try {
        ReadWholeFile(dir / "fifo");
        ADD_FAILURE() << "read";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

#ifndef _WIN32  // symbolic links: mingw's library cannot make them, and Windows needs extra rights for them
TEST(InputFile, FollowsLinksToRegularFilesOnly) {
    TempDir dir;
    WriteFile(dir / "real", "data");
    std::filesystem::create_symlink(dir / "real", dir / "link");
    EXPECT_EQ(ReadWholeFile(dir / "link"), "data");
    ASSERT_TRUE(test::MakeFifo(dir / "fifo"));
    std::filesystem::create_symlink(dir / "fifo", dir / "link to fifo");
    // The open follows the link and then refuses the FIFO behind it, with the same code as for the
    // FIFO itself.
    EXPECT_EQ(OpenFailure(dir / "link to fifo"), kErrAccessDenied);
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    EXPECT_EQ(OpenFailure(dir / "dangling"), kErrFileNotFound);
}
#endif

}  // namespace
}  // namespace tessolan
