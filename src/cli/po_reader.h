#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessolan::cli {

// A catalogue file that is no .po file as gettext's tools write and read it; says the line.
class PoSyntaxError : public std::runtime_error {
public:
    PoSyntaxError(int line, const std::string& what);
    int Line() const noexcept { return m_line; }

private:
    int m_line;
};

// The translations of a .po file (UTF-8), msgid to msgstr. Left out: the header (msgid ""),
// entries with an empty msgstr or marked fuzzy (not yet translated, so the source text is shown),
// obsolete entries (#~), entries with a context and plural entries, which the command line does
// not use. Adjacent quoted strings are joined, the C escapes \n \t \" \\ are read.
std::map<std::string, std::string, std::less<>> ReadPo(std::string_view text);

}  // namespace tessolan::cli
