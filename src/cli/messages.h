#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tessolan::cli {

// The command line speaks one language per run. Its messages are written in English in the code;
// po/ru.po holds their Russian, built into the program.
enum class Language { English, Russian };

// The language the user's environment asks for: on Linux the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty, Russian when it begins with "ru"; on Windows the user's interface
// language.
Language LanguageOfUser();

// Chooses the language of the run's messages; English until called.
void UseLanguage(Language language);
Language CurrentLanguage();

// The message in the run's language: its Russian from the catalogue, the English itself when the
// catalogue has none. english must be a string literal, so that the catalogue's tools find it.
std::string Tr(const char* english);
// The same with %1 .. %9 replaced by args, so that a translation can put them in its own order.
std::string Tr(const char* english, std::initializer_list<std::string_view> args);

// Replaces %1 .. %9 in text by args; a number without its argument stays as it is.
std::string Substitute(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace tessolan::cli
