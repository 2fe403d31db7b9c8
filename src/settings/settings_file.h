#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessolan {

// A Windows-style INI file. Each call reads the file once, as it is on disk; every write goes to disk
// at once and atomically (a temporary file in the same folder replaces the old one), keeping every
// other section, key and line. Sections and keys match without regard to case or surrounding blanks.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return m_path; }

    // Reading is lenient: a missing, unreadable or special file reads as empty, and lines that are
    // neither a section, a comment nor "key=value" are passed over. As on Windows, a UTF-8 byte
    // order mark at the start is skipped and one pair of double quotes around a value is dropped.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // A decimal number with at most one sign, or "0x"/"0X" and hexadecimal digits, in the int range;
    // anything else gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // A switch of the program's own (History=): 0/1, false/true, no/yes, off/on in any letter case
    // def when the key is missing or empty; none for any other value.
    std::optional<bool> ReadSwitch(std::string_view section, std::string_view key, bool def) const;

    // Throws TessolanError("Unable to write to <path>") and leaves the file as it was when the write
    // is refused: the existing file cannot be read (so its other keys would be lost) or has no write
    // permission (also for root; the read-only attribute on Windows), the folder takes no new file,
    // or a name or value could not be read back (a line break, "=" in a key, "]" in a section). A
    // link is followed: the file it points to is replaced and the link stays. The file's mode stays.
    // A value in double quotes of its own is written in one more pair, so it reads back whole.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    std::filesystem::path m_path;
};

}  // namespace tessolan
