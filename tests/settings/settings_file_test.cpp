#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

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

// Files saved by Windows editors and programs: a byte order mark before the first section, values
// in double quotes. One pair of quotes is taken off, as Windows does; others stay.
TEST(IniFile, ByteOrderMarkAndQuotedValues) {
    struct Case {
        const char* name;
        const char* file;
        const char* lastBin;
        int splitHPos;
    };
    const Case cases[] = {
        {"byte order mark", "\xEF\xBB\xBF[Settings]\r\nLastBin=a.cla\r\nSplitHPos=300\r\n", "a.cla", 300},
        {"byte order mark alone on the line", "\xEF\xBB\xBF\r\n[Settings]\r\nLastBin=a.cla\r\n", "a.cla", 225},
        {"quoted values", "[Settings]\r\nLastBin=\"C:\\fw\\a b.cla\"\r\nSplitHPos=\"300\"\r\n", "C:\\fw\\a b.cla", 300},
        {"blanks outside the quotes", "[Settings]\r\nLastBin = \" a \" \r\n", " a ", 225},
        {"one pair only", "[Settings]\r\nLastBin=\"\"a\"\"\r\n", "\"a\"", 225},
        {"empty quotes", "[Settings]\r\nLastBin=\"\"\r\n", "", 225},
        {"a lone quote", "[Settings]\r\nLastBin=\"\r\n", "\"", 225},
        {"quote on one side", "[Settings]\r\nLastBin=\"a.cla\r\n", "\"a.cla", 225},
    };
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(ini.Path(), c.file);
        EXPECT_EQ(ini.ReadString("Settings", "LastBin", "def"), c.lastBin);
        EXPECT_EQ(ini.ReadInteger("Settings", "SplitHPos", 225), c.splitHPos);
    }
}

// A write keeps the mark and finds the section after it; a value in quotes reads back whole.
TEST(IniFile, WritesKeepTheByteOrderMarkAndQuotedValues) {
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    WriteFile(ini.Path(), "\xEF\xBB\xBF[Settings]\r\nShowed=0\r\n");
    ini.WriteBool("Settings", "Showed", true);
    ini.WriteString("Settings", "LastBin", "\"a b\"");
    EXPECT_EQ(ReadFile(ini.Path()), "\xEF\xBB\xBF[Settings]\r\nShowed=1\r\nLastBin=\"\"a b\"\"\r\n");
    EXPECT_EQ(ini.ReadString("Settings", "LastBin", ""), "\"a b\"");
}

TEST(IniFile, IntegerForms) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"300", 300},
        {"-5", -5},
        {"0x10", 16},
        {"0X1f", 31},
        {"12px", 225},
        {"", 225},
        {"0x", 225},
        {"99999999999", 225},
        {"+7", 7},
        {"+-5", 225},
        {"-+5", 225},
        {"--5", 225},
        {"0x+5", 225},
        {"0x-5", 225},
        {"-0x5", 225},
        {"+", 225},
        {"-", 225},
        {"$10", 225},
        {"x10", 225},
        {"1 2", 225},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", 225},
        {"0x7FFFFFFF", INT32_MAX},
        {"0x80000000", 225},
        {" 42 ", 42},
        {"007", 7},
    };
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
    const std::string before =
        "; keep me\r\n[Other]\r\nx=1\r\n\r\n[Settings]\r\nLastBin=old\r\nShowed=0\r\n\r\n[Tail]\r\ny=2\r\n";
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

// Only the written line changes; a new line ends like the file's lines do, and a last line
// without a break gets one before anything is added after it.
TEST(IniFile, WritesChangeOnlyTheirLine) {
    struct Case {
        const char* name;
        const char* before;
        const char* key;
        const char* after;
    };
    const Case cases[] = {
        {"header without a break", "[Settings]", "Showed", "[Settings]\r\nShowed=1\r\n"},
        {"key on a last line without a break", "[Settings]\nShowed=0", "Showed", "[Settings]\nShowed=1"},
        {"new section after a line without a break", "x=1", "Showed", "x=1\r\n\r\n[Settings]\r\nShowed=1\r\n"},
        {"new section after a blank line", "x=1\n\n", "Showed", "x=1\n\n[Settings]\nShowed=1\n"},
        {"mixed line ends stay", "[Settings]\nLastBin=a\r\nz=\r", "Showed",
         "[Settings]\nLastBin=a\r\nz=\rShowed=1\r\n"},
        {"the key's own break stays", "[Settings]\rShowed=0\r\n[Next]\n", "Showed", "[Settings]\rShowed=1\r\n[Next]\n"},
    };
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(ini.Path(), c.before);
        ini.WriteBool("Settings", c.key, true);
        EXPECT_EQ(ReadFile(ini.Path()), c.after);
    }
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

// A name a later read would not find again, or would find as another key, is refused; names match
// without regard to case or the blanks around them.
TEST(IniFile, NamesMatchWithoutCaseOrBlanksAndUnreadableNamesAreRefused) {
    TempDir dir;
    IniFile ini(dir / "Tessolan.ini");
    ini.WriteString(" settings ", " LastBin ", "a");
    EXPECT_EQ(ini.ReadString("Settings", "lastbin", ""), "a");
    ini.WriteString("Settings", "LASTBIN", "b");
    EXPECT_EQ(ReadFile(ini.Path()), "[ settings ]\r\nLASTBIN=b\r\n");

    const std::string before = ReadFile(ini.Path());
    const std::pair<const char*, const char*> refused[] = {
        {"Settings", "a=b"},  {"Settings", ";a"}, {"Settings", " [a"}, {"Settings", ""}, {"Settings", "  "},
        {"Settings", "a\nb"}, {"a]b", "Key"},     {"a\rb", "Key"},     {"a\nb", "Key"},
    };
    for (const auto& [section, key] : refused) {
        SCOPED_TRACE(std::string(section) + "/" + key);
        EXPECT_THROW(ini.WriteString(section, key, "1"), TessolanError);
    }
    EXPECT_EQ(ReadFile(ini.Path()), before);
}

// The names in the folder, sorted, to see that no temporary file stayed behind.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes that must be refused without touching the file, checked in the calling process. The
// refusal text, the bytes, the permissions and the folder's names stay as they were.
bool RefusedAndUntouched(const std::filesystem::path& path) {
    const std::string before = ReadFile(path);
    const auto perms = std::filesystem::status(path).permissions();
    const auto names = Names(path.parent_path());
    try {
        IniFile(path).WriteString("Settings", "SplitHPos", "300");
        return false;
    } catch (const TessolanError& e) {
        if (e.what() != "Unable to write to " + path.string()) return false;
    }
    return ReadFile(path) == before && std::filesystem::status(path).permissions() == perms &&
           Names(path.parent_path()) == names;
}

constexpr const char* kSettings = "[Settings]\r\nLastBin=C:\\fw.cla\r\nShowed=1\r\n";

// A read-only file is not replaced behind its owner's back: not by a plain user, and not by root,
// whom the system would let write it (on Windows: the read-only attribute).
TEST(IniFile, AReadOnlyFileRefusesWritesAlsoForRoot) {
    TempDir dir;
    const auto path = dir / "Tessolan.ini";
    WriteFile(path, kSettings);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_TRUE(RefusedAndUntouched(path));  // as the tests run, root included
    EXPECT_TRUE(test::RunUnprivileged([path] { return RefusedAndUntouched(path); }));
    EXPECT_EQ(IniFile(path).ReadString("Settings", "LastBin", ""), "C:\\fw.cla");  // reading still works
}

#ifdef _WIN32
// Windows keeps a file's kind in its attributes: a hidden settings file stays hidden.
TEST(IniFile, TheFileKeepsItsAttributes) {
    TempDir dir;
    const auto path = dir / "Tessolan.ini";
    WriteFile(path, kSettings);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    IniFile(path).WriteInteger("Settings", "SplitHPos", 300);
    EXPECT_NE(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(ReadFile(path), std::string(kSettings) + "SplitHPos=300\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Tessolan.ini"});
}
#else
// An existing file that cannot be read would lose every key but the written one: the write is
// refused, and reading gives the defaults.
TEST(IniFile, AnUnreadableFileRefusesWrites) {
    TempDir dir;
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const auto path = dir / "Tessolan.ini";
    EXPECT_TRUE(test::RunUnprivileged([path] {
        WriteFile(path, kSettings);
        std::filesystem::permissions(path, std::filesystem::perms::owner_write);
        return IniFile(path).ReadString("Settings", "LastBin", "def") == "def" && RefusedAndUntouched(path);
    }));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
    EXPECT_EQ(ReadFile(path), kSettings);
}

// A FIFO in the file's place would block a plain open until some writer came.
TEST(IniFile, ASpecialFileReadsAsEmptyAndRefusesWrites) {
    TempDir dir;
    const auto path = dir / "Tessolan.ini";
    ASSERT_TRUE(test::MakeFifo(path));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Settings", "SplitHPos", 225), 225);
    EXPECT_THROW(ini.WriteInteger("Settings", "SplitHPos", 300), TessolanError);
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Tessolan.ini"});
}

TEST(IniFile, TheFileKeepsItsMode) {
    TempDir dir;
    const auto path = dir / "Tessolan.ini";
    for (const auto mode : {std::filesystem::perms(0640), std::filesystem::perms(0604)}) {
        WriteFile(path, kSettings);
        std::filesystem::permissions(path, mode);
        IniFile(path).WriteInteger("Settings", "SplitHPos", 300);
        EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
        EXPECT_EQ(ReadFile(path), std::string(kSettings) + "SplitHPos=300\r\n");
    }
}

// A linked settings file (kept elsewhere, say in a synchronised folder) stays linked: the file the
// link points to is replaced, in its own folder.
TEST(IniFile, ALinkStaysALinkAndItsTargetIsReplaced) {
    TempDir dir;
    std::filesystem::create_directories(dir / "app");
    WriteFile(dir / "store" / "real.ini", kSettings);
    std::filesystem::create_symlink("../store/real.ini", dir / "app" / "Tessolan.ini");
    IniFile ini(dir / "app" / "Tessolan.ini");
    ini.WriteInteger("Settings", "SplitHPos", 300);
    EXPECT_TRUE(std::filesystem::is_symlink(ini.Path()));
    EXPECT_EQ(std::filesystem::read_symlink(ini.Path()), "../store/real.ini");
    EXPECT_EQ(ReadFile(dir / "store" / "real.ini"), std::string(kSettings) + "SplitHPos=300\r\n");
    EXPECT_EQ(Names(dir / "app"), std::vector<std::string>{"Tessolan.ini"});
    EXPECT_EQ(Names(dir / "store"), std::vector<std::string>{"real.ini"});

    // A link to a file not made yet: the first write makes it.
    std::filesystem::create_symlink(dir / "store" / "new.ini", dir / "app" / "other.ini");
    IniFile(dir / "app" / "other.ini").WriteBool("Settings", "Showed", true);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "app" / "other.ini"));
    EXPECT_EQ(ReadFile(dir / "store" / "new.ini"), "[Settings]\r\nShowed=1\r\n");
}

// Another program's temporary file is none of ours; and a write the system stops half way (here a
// file-size limit in a child process) leaves the file as it was and no temporary file behind.
TEST(IniFile, TemporaryFilesHaveNamesOfTheirOwnAndNeverStay) {
    TempDir dir;
    const auto path = dir / "Tessolan.ini";
    WriteFile(path, kSettings);
    WriteFile(dir / "Tessolan.ini.tmp", "another writer's");
    IniFile(path).WriteInteger("Settings", "SplitHPos", 300);
    EXPECT_EQ(ReadFile(dir / "Tessolan.ini.tmp"), "another writer's");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Tessolan.ini", "Tessolan.ini.tmp"}));

    const std::string before = ReadFile(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(RefusedAndUntouched(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"Tessolan.ini", "Tessolan.ini.tmp"}));
}
#endif

}  // namespace
}  // namespace tessolan
