#include "settings/settings_file.h"

#include <cstdint>
#include <optional>

#include "base/atomic_replace.h"
#include "text/errors.h"
#include "text/lines.h"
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

// Notepad and other Windows editors start a file saved as UTF-8 with a byte order mark; it is no
// part of the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// Windows reads a value in double quotes without them, so a path with blanks may be written so.
std::string_view Unquoted(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"' ? value.substr(1, value.size() - 2) : value;
}

// Names match without regard to case or surrounding blanks; compared in place, since a damaged file
// may hold a single line of any length.
bool SameName(std::string_view a, std::string_view b) {
    return EqualNoCase(TrimBlanks(a), TrimBlanks(b));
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

// One line of the text: its characters [Start, End) and where the next line starts (after the
// CR LF, lone LF or lone CR that ends it; the text's end for a last line without a break).
struct Line {
    std::size_t Start = 0;
    std::size_t End = 0;
    std::size_t Next = 0;
};

// Calls fn(line, text of the line) for every line as SplitLines cuts them, without copying: a damaged
// file may hold millions of lines, or one line of any length.
template <typename Fn>
void ForEachLineAt(std::string_view text, Fn&& fn) {
    ForEachLine(text, [&](std::string_view line, std::size_t next) {
        const auto start = static_cast<std::size_t>(line.data() - text.data());
        return fn(Line{start, start + line.size(), next}, line);
    });
}

// Where a key stands: its line, or where a missing key goes (after the last non-blank line of the
// last section of that name) when such a section exists.
struct KeyPlace {
    std::optional<Line> KeyLine;
    std::optional<Line> SectionEnd;
};

KeyPlace FindKey(std::string_view text, std::string_view section, std::string_view key) {
    KeyPlace place;
    bool inSection = false;
    ForEachLineAt(text, [&](const Line& line, std::string_view chars) {
        if (auto name = SectionName(chars)) {
            inSection = SameName(*name, section);
            if (inSection) place.SectionEnd = line;
            return true;
        }
        if (!inSection) return true;
        if (!TrimBlanks(chars).empty()) place.SectionEnd = line;
        if (auto k = KeyOf(chars); k && SameName(*k, key)) {
            place.KeyLine = line;
            return false;
        }
        return true;
    });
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

// The text with key set to value in section; every other byte stays as it was. New lines end like
// the file's lines do; a new file gets the CR LF line ends the original program wrote.
std::string WithEntry(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view text = WithoutByteOrderMark(file);
    const bool crlf = text.find('\n') == std::string_view::npos || text.find("\r\n") != std::string_view::npos;
    const std::string_view lineEnd = crlf ? "\r\n" : "\n";
    const KeyPlace place = FindKey(text, section, key);

    std::string out(file.substr(0, file.size() - text.size()));
    out.reserve(file.size() + key.size() + value.size() + section.size() + 14);
    // A value in quotes of its own gets another pair, which reading takes off again.
    const bool quote = Unquoted(value).size() != value.size();
    auto entry = [&] {
        out += key;
        out += '=';
        if (quote) out += '"';
        out += value;
        if (quote) out += '"';
    };
    if (place.KeyLine) {
        out += text.substr(0, place.KeyLine->Start);
        entry();
        out += text.substr(place.KeyLine->End);
    } else if (place.SectionEnd) {
        const Line& after = *place.SectionEnd;
        out += text.substr(0, after.Next);
        if (after.Next == after.End) out += lineEnd;  // the file's last line, without a break
        entry();
        out += lineEnd;
        out += text.substr(after.Next);
    } else {
        out += text;
        std::string_view lastLine;
        ForEachLineAt(text, [&lastLine](const Line&, std::string_view chars) {
            lastLine = chars;
            return true;
        });
        if (!text.empty() && text.back() != '\r' && text.back() != '\n') out += lineEnd;
        if (!TrimBlanks(lastLine).empty()) out += lineEnd;
        out += '[';
        out += section;
        out += ']';
        out += lineEnd;
        entry();
        out += lineEnd;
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
        const int digit = base == 16 ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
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
    const std::string_view chars = WithoutByteOrderMark(text);
    const KeyPlace place = FindKey(chars, section, key);
    if (!place.KeyLine) return def;
    const std::string_view line = chars.substr(place.KeyLine->Start, place.KeyLine->End - place.KeyLine->Start);
    return std::string(Unquoted(TrimBlanks(line.substr(line.find('=') + 1))));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    int value = 0;
    return ParseInteger(ReadString(section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::optional<bool> IniFile::ReadSwitch(std::string_view section, std::string_view key, bool def) const {
    std::string value = ReadString(section, key, "");
    if (value.empty()) return def;
    for (char& c : value)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (value == "1" || value == "true" || value == "yes" || value == "on") return true;
    if (value == "0" || value == "false" || value == "no" || value == "off") return false;
    return std::nullopt;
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
    if (ReplaceAtomically(*target, WithEntry(text, section, key, value))) throw TessolanError(refused);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace tessolan
