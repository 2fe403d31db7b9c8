#include "settings/settings_file.h"

#include <charconv>
#include <optional>
#include <vector>

#include "settings/atomic_replace.h"
#include "text/errors.h"
#include "text/text_file.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) { return UpperText(a) == UpperText(b); }

// "[name]" gives name; any other line gives nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for comments and garbage.
std::optional<std::string_view> KeyOf(std::string_view line) {
    const auto trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return TrimBlanks(line.substr(0, eq));
}

std::vector<std::string> LoadLines(const std::filesystem::path& path, bool& crlf) {
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (const InOutError&) {
        crlf = true;  // a new file gets the line ends the original program wrote
        return {};
    }
    crlf = text.find('\n') == std::string::npos || text.find("\r\n") != std::string::npos;
    return SplitLines(text);
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    bool crlf = true;
    bool inSection = false;
    for (const std::string& line : LoadLines(m_path, crlf)) {
        if (auto name = SectionName(line)) {
            inSection = SameNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto k = KeyOf(line); k && SameNoCase(*k, key))
            return std::string(TrimBlanks(std::string_view(line).substr(line.find('=') + 1)));
    }
    return def;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const std::string text = ReadString(section, key, "");
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty() || (base == 16 && digits.front() == '-')) return def;
    if (digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size()) return def;
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string refused = "Unable to write to " + m_path.string();
    // A line break would end the value and start keys of the caller's choosing.
    if (value.find_first_of("\r\n") != std::string_view::npos || key.find_first_of("\r\n=") != std::string_view::npos)
        throw TessolanError(refused);

    bool crlf = true;
    std::vector<std::string> lines = LoadLines(m_path, crlf);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the chained operator+.
    std::string entry(key);
    entry += '=';
    entry += value;

    bool inSection = false;
    std::optional<std::size_t> sectionEnd;  // where a missing key goes: after the section's last non-blank line
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        if (auto name = SectionName(lines[i])) {
            inSection = SameNoCase(*name, section);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (!TrimBlanks(lines[i]).empty()) sectionEnd = i + 1;
        if (auto k = KeyOf(lines[i]); k && SameNoCase(*k, key)) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionEnd) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        } else {
            if (!lines.empty() && !TrimBlanks(lines.back()).empty()) lines.emplace_back();
            std::string header = "[";
            header += section;
            header += ']';
            lines.push_back(std::move(header));
            lines.push_back(entry);
        }
    }

    std::string text;
    for (const std::string& line : lines) text += line + (crlf ? "\r\n" : "\n");

    if (!ReplaceAtomically(m_path, text)) throw TessolanError(refused);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace tessolan
