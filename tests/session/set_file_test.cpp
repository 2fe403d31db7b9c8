#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "session/firmware_session.h"
#include "session/set_file.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tessolan {
namespace {

using test::ReadFile;
using test::WriteFile;

// A session showing a catalogue of one installed patch ("alpha") and one that is not.
class SetFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Catalogue catalogue;
        for (const char* id : {"alpha", "beta"}) {
            TPatchRec& patch = catalogue.PatchRecs.emplace_back();
            patch.Id = id;
            patch.Title = id;
            patch.Version = "1";
            patch.Group = "G";
            patch.Installed = std::string(id) == "alpha";
        }
        m_session.Show(std::move(catalogue), m_dir / "fw.cla", "FW1");
    }

    // The names in the folder, but the firmware's.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TempDir m_dir;
    FirmwareSession m_session{SessionFolders::In(m_dir.Path()), FileHold::PerAction};
};

TEST_F(SetFileTest, SavesTheInstalledPatchesAndReadsThemBack) {
    const auto file = m_dir / "set.json";
    WriteFile(file, "an older, longer text that the new set replaces whole");
    EXPECT_EQ(SaveSetFile(m_session, file).Patches, 1u);
    const PatchSet set = ReadSetFile(file);
    EXPECT_EQ(set.Firmware, "FW1");
    ASSERT_EQ(set.Patches.size(), 1u);
    EXPECT_EQ(set.Patches[0].Id, "alpha");
    EXPECT_EQ(Names(), std::vector<std::string>{"set.json"});  // no temporary file left beside it
}

// A file that cannot be replaced (a read-only file, a folder in its place, a folder that is not
// there) is left as it was, and the failure names it with the system's code.
TEST_F(SetFileTest, AFileThatCannotBeReplacedIsLeftAsItWas) {
    const std::string old = "{\"patches\": []}\n";
    const auto readOnly = m_dir / "read-only.json";
    WriteFile(readOnly, old);
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    const auto folder = m_dir / "folder.json";
    std::filesystem::create_directories(folder / "inside");
    const auto nowhere = m_dir / "missing" / "set.json";
    for (const auto& file : {readOnly, folder, nowhere}) {
        SCOPED_TRACE(file.string());
        try {
            SaveSetFile(m_session, file);
            ADD_FAILURE() << "saved";
        } catch (const SetFileWriteError& e) {
            EXPECT_EQ(e.File(), file);
            EXPECT_TRUE(e.Code());
        }
    }
    EXPECT_EQ(ReadFile(readOnly), old);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
    EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.json", "read-only.json"}));
}

#ifndef _WIN32
// A save killed after its new text is written, before it takes the old file's place: the old set is
// there whole, and what the killed save left is no set file the program would read (*.json).
TEST_F(SetFileTest, ASaveKilledInTheMiddleLeavesTheOldSet) {
    const auto file = m_dir / "set.json";
    const std::string old = "{\"firmware\": \"FW0\", \"patches\": [{\"id\": \"old\"}]}\n";
    WriteFile(file, old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            SaveSetFile(m_session, file, [](const std::filesystem::path&) { ::raise(SIGKILL); });
        } catch (...) {
        }
        ::_exit(0);  // not reached: the save kills its process first
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(ReadSetFile(file).Patches.at(0).Id, "old");
    for (const std::string& name : Names()) {
        if (name != "set.json") {
            EXPECT_NE(std::filesystem::path(name).extension(), ".json") << name;
        }
    }
}
#endif

}  // namespace
}  // namespace tessolan
