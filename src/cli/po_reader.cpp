/*
 * Reads the text of a .po catalogue line by line into a map of translations. ReadPo collects the
 * keywords of one entry in an Entry, and a pointer to the string last begun lets a line with only
 * a quoted string extend it. An entry ends when the next one begins or the text ends; finish then
 * checks it, stores it if it is usable and clears the state. The first syntax error throws
 * PoSyntaxError, so no partial map is returned.
 */
#include "po_reader.h"

#include <optional>
#include <vector>

namespace tessolan::cli {

PoSyntaxError::PoSyntaxError(int line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what), m_line(line) {}

namespace {

// The optionals tell a keyword that is absent from one given as "": the header has an Id that is
// present but empty.
struct Entry {
    std::optional<std::string> Context;
    std::optional<std::string> Id;
    std::optional<std::string> Plural;
    std::optional<std::string> Str;
    bool PluralForms = false;
    bool Fuzzy = false;
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The text of one quoted string, the quotes included in quoted.
std::string Unquote(std::string_view quoted, int line) {
    // The size check comes first because a lone quote would pass as both the opening and the
    // closing one.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        throw PoSyntaxError(line, "a quoted string was expected");
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        // Also refuses two strings on one line, such as "a" "b", whose outer quotes alone look
        // right.
        if (c == '"') throw PoSyntaxError(line, "a quote inside a string must be written \\\"");
        if (c != '\\') {
            text += c;
            continue;
        }
        // In "ab\" the backslash is at index 3 of 5 characters, so the character after it is the
        // closing quote and cannot be escaped.
        if (i + 2 >= quoted.size()) throw PoSyntaxError(line, "a string ends in a backslash");
        switch (c = quoted[++i]) {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '"':
        case '\\': text += c; break;
        default: throw PoSyntaxError(line, std::string("unknown escape \\") + c);
        }
    }
    return text;
}

}  // namespace

std::map<std::string, std::string, std::less<>> ReadPo(std::string_view text) {
    std::map<std::string, std::string, std::less<>> translations;
    Entry entry;
    std::string* continued = nullptr;  // the string that a line holding only a quoted string goes on
    std::string pluralForm;
    // Closes the entry being read. With nothing collected it only resets, so an extra call does no
    // harm. The line in its errors is where the end was noticed, not where the entry began.
    const auto finish = [&](int line) {
        if (entry.Id || entry.Str || entry.Context) {
            if (!entry.Id) throw PoSyntaxError(line, "an entry without msgid");
            if (!entry.Str) throw PoSyntaxError(line, "an entry without msgstr");
            // Of two usable entries with the same msgid, the later one wins.
            if (!entry.Id->empty() && !entry.Str->empty() && !entry.Fuzzy && !entry.Context && !entry.PluralForms)
                translations[*entry.Id] = *entry.Str;
        }
        entry = Entry{};
        continued = nullptr;
    };
    int number = 0;
    std::size_t start = 0;
    // With <= a text that ends in a newline yields one last empty line, and an empty text yields
    // one; end + 1 then passes the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty()) {
            // A blank line stops a string from being continued but does not close the entry; the
            // next msgid or comment does that.
            continued = nullptr;
            continue;
        }
        // Tested before other comments, so that an obsolete line does not close the entry being
        // read.
        if (line.starts_with("#~")) continue;  // obsolete
        if (line.front() == '#') {
            // A comment starts the next entry, unless it only follows the one being read's keywords.
            if (entry.Str) finish(number);
            // Set after finish has cleared the entry, so the mark belongs to the entry that
            // follows.
            if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) entry.Fuzzy = true;
            continue;
        }
        if (line.front() == '"') {
            if (!continued) throw PoSyntaxError(number, "a string that belongs to no keyword");
            *continued += Unquote(line, number);
            continue;
        }
        const std::size_t space = line.find_first_of(" \t");
        if (space == std::string_view::npos) throw PoSyntaxError(number, "a keyword without its string");
        const std::string_view keyword = line.substr(0, space);
        const std::string value = Unquote(Trimmed(line.substr(space)), number);
        std::optional<std::string>* slot = nullptr;
        if (keyword == "msgctxt" || keyword == "msgid") {
            // Only a msgstr already read makes this keyword start a new entry; a msgid after its
            // msgctxt stays in the same one.
            if (entry.Str) finish(number);
            slot = keyword == "msgid" ? &entry.Id : &entry.Context;
        } else if (keyword == "msgid_plural") {
            slot = &entry.Plural;
        } else if (keyword == "msgstr") {
            slot = &entry.Str;
        } else if (keyword.starts_with("msgstr[")) {
            // Plural forms are read to keep the file's syntax checked, and left out.
            entry.PluralForms = true;
            // An empty Str satisfies the check in finish and lets the next msgid see that this
            // entry is complete.
            if (!entry.Str) entry.Str.emplace();
            pluralForm = value;
            continued = &pluralForm;
            continue;
        } else {
            throw PoSyntaxError(number, "unknown keyword " + std::string(keyword));
        }
        if (*slot) throw PoSyntaxError(number, std::string(keyword) + " given twice");
        slot->emplace(value);
        // Points into entry, so finish must clear it whenever it replaces the entry.
        continued = &**slot;
    }
    // No further line closes the last entry, so without this call it would be lost.
    finish(number);
    return translations;
}

}  // namespace tessolan::cli
