/*
 * Runs the search for patch files on real files in a temporary folder. ListPatchFiles returns a
 * new list, while FindPatchFiles adds to one the caller owns. The expected lists are compared as
 * vectors, so they fix the order of the files as well as the choice of them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/patch_files.h"
#include "support/test_support.h"

namespace tessolan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Works on the path text without asking the disk, so links stay unresolved, and generic_string
// gives forward slashes on all platforms.
std::vector<std::string> Relative(const std::vector<fs::path>& list, const fs::path& base) {
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p.lexically_relative(base).generic_string());
    return names;
}

// The expected order ignores letter case: a plain byte order would put "B.SMP" before "a.smp".
TEST(FindPatchFilesTest, TakesSmpInAnyLetterCaseAtAnyDepthHiddenIncluded) {
    TempDir dir;
    WriteFile(dir / "a.smp", "");
    WriteFile(dir / "B.SMP", "");
    WriteFile(dir / "c.Smp", "");
    WriteFile(dir / ".smp", "");  // a name that is all extension still counts
    WriteFile(dir / "a.smp.bak", "");
    WriteFile(dir / "smp", "");
    WriteFile(dir / "d.smpx", "");
    fs::create_directories(dir / ".hidden" / "deeper");
    WriteFile(dir / ".hidden" / "a.Smp", "");
    WriteFile(dir / ".hidden" / "deeper" / "x.smp", "");

    const auto list = ListPatchFiles(dir.Path());
    EXPECT_EQ(Relative(list, dir.Path()),
              (std::vector<std::string>{".hidden/a.Smp", ".hidden/deeper/x.smp", ".smp", "a.smp", "B.SMP", "c.Smp"}));
}

// Folder "M" sorts between "a.smp" and "m.smp", and its files take that place as a block, sorted
// among themselves. The files are written in another order, so creation order cannot give the
// expected list.
TEST(FindPatchFilesTest, SubFolderFilesComeWhereTheSubFolderIsMet) {
    TempDir dir;
    WriteFile(dir / "a.smp", "");
    fs::create_directories(dir / "M");
    WriteFile(dir / "M" / "z.smp", "");
    WriteFile(dir / "M" / "b.smp", "");
    WriteFile(dir / "n.smp", "");
    WriteFile(dir / "m.smp", "");

    const auto list = ListPatchFiles(dir.Path());
    EXPECT_EQ(Relative(list, dir.Path()), (std::vector<std::string>{"a.smp", "M/b.smp", "M/z.smp", "m.smp", "n.smp"}));
}

TEST(FindPatchFilesTest, AppendsToTheGivenList) {
    TempDir dir;
    WriteFile(dir / "b.smp", "");
    std::vector<fs::path> list{"already/there.smp"};
    FindPatchFiles(dir.Path(), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], fs::path("already/there.smp"));
    EXPECT_EQ(list[1].filename(), "b.smp");
}

#ifndef _WIN32  // symbolic links: mingw's library cannot make them, and Windows needs extra rights for them
TEST(FindPatchFilesTest, LinksToFilesAreReadLinksToFoldersNotFollowed) {
    TempDir dir;
    fs::create_directories(dir / "sub");
    WriteFile(dir / "sub" / "real.smp", "");
    WriteFile(dir / "target.txt", "");
    fs::create_directory_symlink(dir / "sub", dir / "link_to_sub");
    fs::create_directory_symlink(dir.Path(), dir / "sub" / "loop.smp");  // a loop, and named like a patch
    fs::create_symlink(dir / "target.txt", dir / "file_link.smp");

    const auto list = ListPatchFiles(dir.Path());
    EXPECT_EQ(Relative(list, dir.Path()), (std::vector<std::string>{"file_link.smp", "sub/real.smp"}));
}
#endif

// A folder that does not exist gives an empty list and no exception, so the caller need not test
// for it first.
TEST(FindPatchFilesTest, MissingFolderGivesNothing) {
    TempDir dir;
    EXPECT_TRUE(ListPatchFiles(dir / "no such folder").empty());
}

}  // namespace
}  // namespace tessolan
