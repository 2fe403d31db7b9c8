// The command line speaks one language per run: English by default, Russian when the locale asks
// for it, never the two mixed. Only the names from the user's files (titles, ids, file names) and
// what is typed as it stands (options, codes, offsets) are left as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/operations_fixture.h"
#include "firmware/firmware_file.h"
#include "firmware/journal.h"

namespace tessolan::test {
namespace {

bool HasCyrillic(const std::string& text) {
    // Every Cyrillic letter of UTF-8 starts with 0xD0 or 0xD1.
    return text.find_first_of("\xD0\xD1") != std::string::npos;
}

class LanguageCliTest : public OperationsCliTest {
public:
    // The words of a case's output that are names, not messages.
    std::string WithoutNames(std::string text, const std::vector<std::string>& names) const {
        const std::string dir = m_dir.Path().string();
        for (auto at = text.find(dir); at != std::string::npos; at = text.find(dir, at)) text.erase(at, dir.size());
        for (const std::string& name : names)
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at))
                text.erase(at, name.size());
        // Options, the program's name, offsets and the settings' own words are typed as they stand.
        static const std::regex kTyped(
            R"(tessolan-cli [a-z]+ FIRMWARE|--[a-z-]+|tessolan-cli|0x[0-9A-F]+|History=\d|\[Settings\]|Tessolan\.ini)");
        return std::regex_replace(text, kTyped, "");
    }

    void OtherFirmware() { WriteFile(m_dir / "other.cla", std::string(256, 'x')); }
    // A patch whose second change lies past the file-size limit of the run.
    void WidePatch() {
        // The history is off: with it, the room for its record is found missing before the first byte.
        WriteFile(m_dir / "app" / "Tessolan.ini", "[Settings]\r\nHistory=0\r\n");
        WriteFile(Firmware(), Bytes() + std::string(0x1000, '\x5A'));
        Patch("e.smp", "Wide", "wide",
              "<changes>\r\n" + Nord("0x20", "2021", "AABB") + Nord("0x900", "5A", "EE") + "</changes>\r\n");
    }
    // The journal of a write cut short after its first range.
    void InterruptedWrite() {
        const std::string original = Bytes();
        Journal journal;
        journal.FirmwareSize = original.size();
        journal.Ranges.push_back({0x20, original.substr(0x20, 2), "\xAA\xBB"});
        std::string torn = original;
        torn.replace(0x20, 2, "\xAA\xBB");
        WriteFile(Firmware(), torn);
        journal.Firmware = FirmwareFile::Open(Firmware()).Identity();
        WriteFile(m_dir / "fw.cla-journal", SerializeJournal(journal));
    }
    void NotAJournal() { WriteFile(m_dir / "fw.cla-journal", "notes"); }
    void DamagedHistory() {
        ASSERT_EQ(Run({"install", "alpha"}).ExitCode, 0);
        const std::filesystem::path history = Firmware().string() + "-history";
        std::string damaged = ReadFile(history);
        damaged.back() = static_cast<char>(damaged.back() ^ 1);  // the last record's checksum
        WriteFile(history, damaged);
    }
};

TEST_F(LanguageCliTest, EachOutcomeSpeaksTheLocalesLanguageOnly) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;  // FIRMWARE stands for the firmware, APP for the program folder
        long Limit = -1;
        int Exit;
        std::vector<std::string> Names;  // names from the files the output may hold
        void (LanguageCliTest::*Setup)() = nullptr;
    };
    const std::vector<Case> cases{
        {"unknown firmware", {"identify", "OTHER", "--app-dir", "APP"}, -1, 3, {}, &LanguageCliTest::OtherFirmware},
        {"file not found", {"identify", "MISSING", "--app-dir", "APP"}, -1, 1, {"missing.cla"}},
        {"no program folder", {"identify", "FIRMWARE", "--app-dir", "NOWHERE"}, -1, 1, {"nowhere", "FW"}},
        {"a write past the file-size limit",
         {"install", "FIRMWARE", "wide", "--app-dir", "APP"},
         0x800,
         5,
         {"[4] Wide", "fw.cla"},
         &LanguageCliTest::WidePatch},
        {"undo data differ, answered No", {"install", "FIRMWARE", "gamma", "--app-dir", "APP"}, -1, 5, {"Gamma"}},
        {"undo data differ, dry run",
         {"install", "FIRMWARE", "gamma", "--dry-run", "--app-dir", "APP"},
         -1,
         5,
         {"Gamma"}},
        {"installed", {"install", "FIRMWARE", "beta", "beta", "--app-dir", "APP"}, -1, 0, {"Beta"}},
        {"an interrupted write undone",
         {"identify", "FIRMWARE", "--app-dir", "APP"},
         -1,
         0,
         {"FW1"},
         &LanguageCliTest::InterruptedWrite},
        {"a journal not believed",
         {"identify", "FIRMWARE", "--app-dir", "APP"},
         -1,
         0,
         {"FW1", "fw.cla-journal.kept"},
         &LanguageCliTest::NotAJournal},
        {"a history not believed",
         {"install", "FIRMWARE", "beta", "--app-dir", "APP"},
         -1,
         0,
         {"Beta", "fw.cla-history.kept"},
         &LanguageCliTest::DamagedHistory},
        {"no history to restore from",
         {"restore", "FIRMWARE", "--to", "0", "--app-dir", "APP"},
         -1,
         1,
         {"fw.cla-history", "fw.cla"}},
        {"a patch no name matches", {"install", "FIRMWARE", "nothing", "--app-dir", "APP"}, -1, 2, {"nothing"}},
        {"a record number that is none", {"restore", "FIRMWARE", "--to", "x", "--app-dir", "APP"}, -1, 2, {"x"}},
        {"a missing argument", {"install"}, -1, 2, {"FIRMWARE"}},
        {"an unknown option", {"list", "--bogus", "FIRMWARE"}, -1, 2, {"fw.cla"}},
        {"no command", {"frobnicate"}, -1, 2, {"frobnicate"}},
        {"an option that needs another", {"install", "--json", "FIRMWARE", "x"}, -1, 2, {}},
    };
    for (const char* lang : {"C.UTF-8", "ru_RU.UTF-8"}) {
        const bool russian = std::string(lang).starts_with("ru");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(lang) + ": " + c.Name);
            std::filesystem::remove_all(m_dir.Path());
            std::filesystem::create_directories(m_dir.Path());
            SetUp();
            if (c.Setup) (this->*c.Setup)();
            std::vector<std::string> args;
            for (const std::string& arg : c.Args)
                args.push_back(arg == "FIRMWARE"  ? Firmware().string()
                               : arg == "OTHER"   ? (m_dir / "other.cla").string()
                               : arg == "MISSING" ? (m_dir / "missing.cla").string()
                               : arg == "APP"     ? (m_dir / "app").string()
                               : arg == "NOWHERE" ? (m_dir / "nowhere").string()
                                                  : arg);
            const CliResult result = RunCli(args, c.Limit, {}, lang);
            EXPECT_EQ(result.ExitCode, c.Exit) << result.Out << result.Err;
            const std::string said = WithoutNames(result.Out + result.Err, c.Names);
            EXPECT_FALSE(said.empty());
            if (russian) {
                EXPECT_TRUE(HasCyrillic(said)) << said;
                std::smatch word;
                EXPECT_FALSE(std::regex_search(said, word, std::regex("[A-Za-z]{2,}"))) << word.str() << " in " << said;
            } else {
                EXPECT_FALSE(HasCyrillic(said)) << said;
            }
        }
    }
}

}  // namespace
}  // namespace tessolan::test
