#include "messages.h"

#include <map>

#include "po_reader.h"

namespace tessolan::cli {

// po/ru.po as the build copied it into the program (see CMakeLists.txt).
extern const std::string_view kRussianCatalogue;

namespace {

using Catalogue = std::map<std::string, std::string, std::less<>>;

// The run's one language, chosen in main before any message.
Language g_language = Language::English;

const Catalogue& Russian() {
    // Read once, at the first message that needs it; a broken file cannot reach a build, since a test
    // reads it and gettext's tools check it.
    static const Catalogue catalogue = ReadPo(kRussianCatalogue);
    return catalogue;
}

}  // namespace

void UseLanguage(Language language) {
    g_language = language;
}

Language CurrentLanguage() {
    return g_language;
}

std::string Tr(const char* english) {
    if (g_language == Language::Russian) {
        const Catalogue& catalogue = Russian();
        if (const auto found = catalogue.find(std::string_view(english)); found != catalogue.end())
            return found->second;
    }
    return english;
}

std::string Tr(const char* english, std::initializer_list<std::string_view> args) {
    return Substitute(Tr(english), args);
}

std::string Substitute(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace tessolan::cli
