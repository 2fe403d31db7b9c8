#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/unprivileged.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(IniFile, MissingFileAndKeysGiveDefaults) {
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    EXPECT_EQ(ini.ReadString("Settings", "LastBin", ""), "");
    EXPECT_EQ(ini.ReadInteger("Settings", "SplitHPos", 225), 225);
    EXPECT_FALSE(ini.ReadBool("Settings", "Showed", false));
    EXPECT_FALSE(std::filesystem::exists(dir / "Tessolan.ini"));
}

TEST(IniFile, ReadsFilesTheWindowsProgramWrote) {
    TempDir dir;
    WriteFile(dir / "Tessolan.ini",
              "; comment\r\n[Other]\r\nSplitHPos=1\r\ngarbage line\r\n[settings]\r\nlastbin=C:\\fw\\a b.cla\r\n"
              "SPLITHPOS = 0x12C\r\nShowed=1\r\n=novalue\r\n[broken\r\n");
    IniFile ini(dir / "Tessolan.ini");
    EXPECT_EQ(ini.ReadString("Settings", "LastBin", ""), "C:\\fw\\a b.cla");
    EXPECT_EQ(ini.ReadInteger("Settings", "SplitHPos", 225), 300);
    EXPECT_TRUE(ini.ReadBool("Settings", "Showed", false));
}

TEST(IniFile, IntegerForms) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"300", 300}, {"-5", -5}, {"0x10", 16}, {"0X1f", 31}, {"12px", 225},
                          {"", 225},    {"0x", 225}, {"99999999999", 225}, {"+7", 7}};
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(ini.Path(), std::string("[Settings]\nSplitHPos=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("Settings", "SplitHPos", 225), c.value);
    }
}

TEST(IniFile, WritesKeepEveryOtherLine) {
    TempDir dir;
    const std::string before = "; keep me\r\n[Other]\r\nx=1\r\n\r\n[Settings]\r\nLastBin=old\r\nShowed=0\r\n\r\n[Tail]\r\ny=2\r\n";
    WriteFile(dir / "Tessolan.ini", before);
    IniFile ini(dir / "Tessolan.ini");
    ini.WriteString("Settings", "LastBin", "/home/u/fw.cla");
    ini.WriteInteger("Settings", "SplitHPos", 300);
    ini.WriteBool("Settings", "Showed", true);
    EXPECT_EQ(ReadFile(ini.Path()),
              "; keep me\r\n[Other]\r\nx=1\r\n\r\n[Settings]\r\nLastBin=/home/u/fw.cla\r\nShowed=1\r\nSplitHPos=300\r\n"
              "\r\n[Tail]\r\ny=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "Tessolan.ini.tmp"));
}

TEST(IniFile, FirstWriteCreatesTheFile) {
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    ini.WriteInteger("Settings", "SplitHPos", 225);
    EXPECT_EQ(ReadFile(ini.Path()), "[Settings]\r\nSplitHPos=225\r\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "SplitHPos", 0), 225);
}

TEST(IniFile, RefusedWrites) {
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    const std::string refused = "Unable to write to " + ini.Path().string();
    for (const char* value : {"a\r\nShowed=1", "a\nb", "a\rb"}) {
        SCOPED_TRACE(value);
        try {
            ini.WriteString("Settings", "LastBin", value);
            ADD_FAILURE() << "written";
        } catch (const TessolanError& e) {
            EXPECT_EQ(e.what(), refused);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(ini.Path()));

#ifdef _WIN32
    // A read-only folder still takes new files on Windows; a folder in the file's place refuses the write.
    std::filesystem::create_directory(ini.Path());
    try {
        ini.WriteInteger("Settings", "SplitHPos", 1);
        ADD_FAILURE() << "written";
    } catch (const TessolanError& e) {
        EXPECT_EQ(e.what(), refused);
    }
    EXPECT_TRUE(std::filesystem::is_directory(ini.Path()));
#else
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    const auto path = ini.Path();
    EXPECT_TRUE(test::RunUnprivileged([path, refused] {
        try {
            IniFile(path).WriteInteger("Settings", "SplitHPos", 1);
            return false;
        } catch (const TessolanError& e) {
            return e.what() == refused;
        }
    }));
#endif
}

}  // namespace
}  // namespace tessolan
