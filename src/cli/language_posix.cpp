#include <cstdlib>
#include <string_view>

#include "messages.h"

namespace tessolan::cli {

Language LanguageOfUser() {
    // The order in which the C library picks the messages' locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == 0) continue;
        return std::string_view(value).starts_with("ru") ? Language::Russian : Language::English;
    }
    return Language::English;
}

}  // namespace tessolan::cli
