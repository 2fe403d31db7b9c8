#include "patchdef/patch_line_scanner.h"

#include <string>

namespace tessolan {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Blank-only trimming on a view: the same cut as TrimSpaces without copying every line.
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == kNone) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Every run of blanks in a key becomes a single blank. Keys rarely hold such a run, so the key is
// copied into out only when it does.
std::string_view FoldBlanks(std::string_view key, std::string& out) {
    if (key.find("  ") == std::string_view::npos) return key;
    out.clear();
    out.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == ' ' && i > 0 && key[i - 1] == ' ') continue;
        out.push_back(key[i]);
    }
    return out;
}

// The first of two characters from pos on, or npos. A plain loop: find_first_of looks every
// character of the text up in the set, which costs a call per character.
std::size_t FindEither(std::string_view text, std::size_t pos, char a, char b) {
    for (std::size_t i = pos; i < text.size(); ++i) {
        if (text[i] == a || text[i] == b) return i;
    }
    return kNone;
}

bool IsSlashGreater(std::string_view line, std::size_t pos) {
    return pos + 1 < line.size() && line[pos] == '/' && line[pos + 1] == '>';
}

void ScanElement(std::string_view line, std::size_t pos, PatchTagHandler& handler) {
    const std::size_t n = line.size();
    std::string folded;
    for (;;) {
        if (pos >= n || line[pos] == '>') return;
        while (pos + 1 < n && line[pos] == ' ') ++pos;
        if (IsSlashGreater(line, pos)) {
            // Whether or not text follows, the element is self-closed here and the line is done.
            handler.OnSelfClosingEnd();
            return;
        }

        const std::size_t keyEnd = std::min(FindEither(line, pos, '=', '>'), n);
        const std::string_view key = FoldBlanks(line.substr(pos, keyEnd - pos), folded);
        handler.OnKey(key);
        if (keyEnd < n && line[keyEnd] == '>') return;

        const std::size_t quote = keyEnd < n ? line.find('"', keyEnd) : kNone;
        if (quote == kNone) {
            handler.OnKeyValue(key, {});
            return;
        }
        const std::size_t start = quote + 1;
        std::size_t end;
        if (handler.InResmap() && key != "title") {
            end = FindEither(line, start, '"', ' ');
        } else {
            end = line.find('"', start);
        }
        if (end == kNone) end = n;
        handler.OnKeyValue(key, line.substr(start, end - start));
        pos = end + 1;
    }
}

}  // namespace

void ScanPatchLine(std::string_view rawLine, PatchTagHandler& handler) {
    const std::string_view line = TrimBlanks(rawLine);
    const std::size_t open = line.find('<');
    if (open == kNone) return;
    const std::size_t next = open + 1;
    if (next < line.size() && line[next] == '?') return;
    if (next < line.size() && line[next] == '/') {
        const std::size_t nameStart = next + 1;
        const std::size_t nameEnd = std::min(line.find('>', nameStart), line.size());
        handler.OnClosingTag(line.substr(nameStart, nameEnd - nameStart));
        return;
    }
    ScanElement(line, next, handler);
}

}  // namespace tessolan
