#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessolan {

// A Windows-style INI file. Every read looks at the file as it is on disk; every write goes to disk
// at once and atomically (a temporary file in the same folder replaces the old one), keeping every
// other section, key and line. Sections and keys match without regard to case.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return m_path; }

    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // A refused write, or a value holding a line break, throws TessolanError("Unable to write to <path>").
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    std::filesystem::path m_path;
};

}  // namespace tessolan
