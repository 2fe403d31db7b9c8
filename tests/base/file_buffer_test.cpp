/*
 * Checks ReadRegularFile against real files: it fills a reusable buffer with the whole content,
 * returns false and leaves the buffer alone when the path leads to nothing, and throws InOutError
 * when something other than a regular file is there.
 */
#include "base/file_buffer.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>

#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Tells only whether the read threw: a file that was read and a missing one both give 0.
int FailureCode(const fs::path& path) {
    FileBuffer buffer;
    try {
        ReadRegularFile(path, buffer);
    } catch (const InOutError& e) {
        return e.Code();
    }
    return 0;
}

// One buffer for files of every size, larger and smaller than the one before.
TEST(ReadRegularFile, ReusedBufferHoldsEachFileWhole) {
    TempDir dir;
    FileBuffer buffer;
    // The sizes grow, shrink, pass through zero and grow again, so left-over length or content
    // from the file before would show.
    for (const std::size_t size :
         {std::size_t{10}, std::size_t{300000}, std::size_t{0}, std::size_t{7}, std::size_t{300001}}) {
        std::string bytes(size, '\0');
        // The pattern depends on the size, so files of different sizes also differ at the same
        // position: each byte of the 300001-byte file is one more than in the 300000-byte file.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + size);
        WriteFile(dir / "f.smp", bytes);
        ASSERT_TRUE(ReadRegularFile(dir / "f.smp", buffer));
        EXPECT_EQ(buffer.View(), bytes) << size;
    }
}

TEST(ReadRegularFile, MissingFilesLeaveTheBufferAlone) {
    TempDir dir;
    WriteFile(dir / "f.smp", "kept");
    FileBuffer buffer;
    ASSERT_TRUE(ReadRegularFile(dir / "f.smp", buffer));
    EXPECT_FALSE(ReadRegularFile(dir / "none.smp", buffer));
    EXPECT_FALSE(ReadRegularFile(dir / "f.smp" / "below.smp", buffer));  // a file on the way
    EXPECT_FALSE(ReadRegularFile(dir / "no" / "such" / "folder.smp", buffer));
    EXPECT_EQ(buffer.View(), "kept");
}

TEST(ReadRegularFile, WhatIsNoRegularFileIsDenied) {
    TempDir dir;
    fs::create_directories(dir / "folder.smp");
    EXPECT_EQ(FailureCode(dir / "folder.smp"), kErrAccessDenied);
#ifndef _WIN32
    // Without a writer a pipe would keep a blocking open waiting for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe.smp").c_str(), 0600), 0);
    EXPECT_EQ(FailureCode(dir / "pipe.smp"), kErrAccessDenied);
    fs::create_symlink("/dev/null", dir / "device.smp");
    EXPECT_EQ(FailureCode(dir / "device.smp"), kErrAccessDenied);
    // A link to nothing counts as a missing file and not as a denied one.
    fs::create_symlink(dir / "gone.smp", dir / "dangling.smp");
    FileBuffer buffer;
    EXPECT_FALSE(ReadRegularFile(dir / "dangling.smp", buffer));
#endif
}

}  // namespace
}  // namespace tessolan
