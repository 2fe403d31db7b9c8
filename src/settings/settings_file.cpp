#include "settings/settings_file.h"

#include <cstdint>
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

// Names match without regard to case or surrounding blanks; compared in place, since a damaged file
// may hold a single line of any length.
bool SameName(std::string_view a, std::string_view b) {
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpCaseChar(a[i]) != UpCaseChar(b[i])) return false;
    return true;
}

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

// Lines as SplitLines cuts them, as views into the text.
std::vector<std::string_view> LineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Where a key stands: the index of its line, or where a missing key goes (after the last non-blank
// line of the last section of that name) and whether such a section exists.
struct KeyPlace {
    std::optional<std::size_t> Line;
    std::optional<std::size_t> SectionEnd;
};

KeyPlace FindKey(const std::vector<std::string_view>& lines, std::string_view section, std::string_view key) {
    KeyPlace place;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i])) {
            inSection = SameName(*name, section);
            if (inSection) place.SectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (!TrimBlanks(lines[i]).empty()) place.SectionEnd = i + 1;
        if (auto k = KeyOf(lines[i]); k && SameName(*k, key)) {
            place.Line = i;
            return place;
        }
    }
    return place;
}

// Names and values that a later read finds again as they were written.
bool CanWrite(std::string_view section, std::string_view key, std::string_view value) {
    // A line break would end the value and start keys of the caller's choosing.
    if (value.find_first_of("\r\n") != std::string_view::npos) return false;
    if (section.find_first_of("\r\n]") != std::string_view::npos) return false;
    const auto trimmedKey = TrimBlanks(key);
    if (key.find_first_of("\r\n=") != std::string_view::npos || trimmedKey.empty()) return false;
    return trimmedKey.front() != ';' && trimmedKey.front() != '[';
}

// The text with key set to value in section, every other line kept. A new file gets the CR LF line
// ends the original program wrote; an existing one keeps its own.
std::string WithEntry(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    const bool crlf = text.find('\n') == std::string_view::npos || text.find("\r\n") != std::string_view::npos;
    const std::string_view lineEnd = crlf ? "\r\n" : "\n";
    const std::vector<std::string_view> lines = LineViews(text);
    const KeyPlace place = FindKey(lines, section, key);

    std::string entry(key);
    entry += '=';
    entry += value;

    std::string out;
    out.reserve(text.size() + entry.size() + section.size() + 8);
    auto put = [&out, lineEnd](std::string_view line) {
        out += line;
        out += lineEnd;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (place.Line == i) {
            put(entry);
            continue;
        }
        if (!place.Line && place.SectionEnd == i) put(entry);
        put(lines[i]);
    }
    if (!place.Line && place.SectionEnd == lines.size()) put(entry);
    if (!place.Line && !place.SectionEnd) {
        if (!lines.empty() && !TrimBlanks(lines.back()).empty()) put("");
        std::string header = "[";
        header += section;
        header += ']';
        put(header);
        put(entry);
    }
    return out;
}

// The file a write replaces: path itself, or the file at the end of its chain of links.
std::optional<std::filesystem::path> FinalTarget(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::nullopt;
}

bool ParseInteger(std::string_view text, int& value) {
    int base = 10;
    bool negative = false;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    int64_t magnitude = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return false;
        magnitude = magnitude * base + digit;
        if (magnitude > int64_t{INT32_MAX} + 1) return false;
    }
    const int64_t signed_ = negative ? -magnitude : magnitude;
    if (signed_ > INT32_MAX) return false;
    value = static_cast<int>(signed_);
    return true;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
    std::string text;
    try {
        text = ReadWholeFile(m_path);
    } catch (const InOutError&) {
        return def;
    }
    const std::vector<std::string_view> lines = LineViews(text);
    const KeyPlace place = FindKey(lines, section, key);
    if (!place.Line) return def;
    const std::string_view line = lines[*place.Line];
    return std::string(TrimBlanks(line.substr(line.find('=') + 1)));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    int value = 0;
    return ParseInteger(ReadString(section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string refused = "Unable to write to " + m_path.string();
    if (!CanWrite(section, key, value)) throw TessolanError(refused);
    const std::optional<std::filesystem::path> target = FinalTarget(m_path);
    if (!target) throw TessolanError(refused);

    std::string text;
    try {
        text = ReadWholeFile(*target);
    } catch (const InOutError& e) {
        // Only a file that is not there may start empty; one that cannot be read would lose its keys.
        if (e.Code() != kErrFileNotFound) throw TessolanError(refused);
    }
    std::error_code ec;
    if (std::filesystem::exists(*target, ec) && RefusesWrites(*target)) throw TessolanError(refused);
    if (!ReplaceAtomically(*target, WithEntry(text, section, key, value))) throw TessolanError(refused);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace tessolan
