/*
 * Checks how messages are translated and filled in: numbered arguments are substituted, texts are
 * looked up in the Russian catalogue, and the language is picked from the locale variables. The
 * chosen language and the environment belong to the whole process, so the tests that change them
 * set them back at the end. The catalogue is also read directly, to compare the arguments of each
 * pair of texts.
 */
#include "messages.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "po_reader.h"

namespace tessolan::cli {

// Declared outside the unnamed namespace, where it would name a separate variable and not link to
// the catalogue defined elsewhere.
extern const std::string_view kRussianCatalogue;

namespace {

TEST(Messages, SubstitutePutsTheArgumentsWhereTheTextSays) {
    struct Case {
        const char* Text;
        std::string Expected;
    };
    // One digit is read after the percent sign, so %10 is %1 followed by 0. With two arguments, %3
    // stays as typed.
    const Case cases[] = {
        {"%1: %2", "fw.cla: Disk full"},    {"%2 after %1", "Disk full after fw.cla"},
        {"%1 and %1", "fw.cla and fw.cla"}, {"%3 has no argument", "%3 has no argument"},
        {"100% sure, %", "100% sure, %"},   {"%10", "fw.cla0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Substitute(c.Text, {"fw.cla", "Disk full"}), c.Expected);
    }
    // An argument is put in as it is, never read for numbers of its own.
    EXPECT_EQ(Substitute("%1 %2", {"%2", "x"}), "%2 x");
}

TEST(Messages, RussianFromTheCatalogueEnglishWithoutIt) {
    UseLanguage(Language::Russian);
    EXPECT_EQ(Tr("Disk full"), "Диск заполнен");
    EXPECT_EQ(Tr("skipped: %1 (%2)", {"[1] Beta", "x"}), "пропущен: [1] Beta (x)");
    EXPECT_EQ(Tr("a text no catalogue has"), "a text no catalogue has");
    // The choice outlasts the call, so English is put back for whatever runs next.
    UseLanguage(Language::English);
    EXPECT_EQ(Tr("Disk full"), "Disk full");
}

// A translation that drops or invents a %N would print a wrong or a missing name.
TEST(Messages, EveryTranslationKeepsTheArgumentsOfItsText) {
    // Order and repeats do not count: "%2: %1, %1" and "%1 %2" both give {1, 2}, since a
    // translation may reorder its arguments.
    const auto numbers = [](const std::string& text) {
        std::multiset<char> found;
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
        return std::set<char>(found.begin(), found.end());
    };
    const auto catalogue = ReadPo(kRussianCatalogue);
    // Without this, a catalogue read as empty would pass the loop with nothing checked.
    EXPECT_GT(catalogue.size(), 100u);
    for (const auto& [english, russian] : catalogue) {
        SCOPED_TRACE(english);
        EXPECT_EQ(numbers(russian), numbers(english));
    }
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as in the C library.
TEST(Messages, TheLocaleOfTheMessagesPicksTheLanguage) {
    struct Case {
        const char* All;
        const char* Messages;
        const char* Lang;
        Language Expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "ru_RU.UTF-8", Language::Russian},
        {nullptr, nullptr, "C.UTF-8", Language::English},
        {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", Language::Russian},
        {"en_GB.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", Language::English},
        {"", "", "ru_UA.UTF-8", Language::Russian},
        {"ru", nullptr, nullptr, Language::Russian},
        {nullptr, nullptr, "rus", Language::Russian},
        {nullptr, nullptr, "uk_UA.UTF-8", Language::English},
    };
    // The values are copied because a later setenv may invalidate what getenv returned. An empty
    // optional keeps an unset variable apart from one set to an empty string.
    std::vector<std::pair<const char*, std::optional<std::string>>> before;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        before.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Null stands for an unset variable; setenv must not be given a null value.
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.All ? c.All : "-") + " " + (c.Messages ? c.Messages : "-") + " " +
                     (c.Lang ? c.Lang : "-"));
        set("LC_ALL", c.All);
        set("LC_MESSAGES", c.Messages);
        set("LANG", c.Lang);
        EXPECT_EQ(LanguageOfUser(), c.Expected);
    }
    // The checks above are EXPECT, not ASSERT, so a failed case still reaches this restore.
    for (const auto& [name, value] : before) set(name, value ? value->c_str() : nullptr);
}

}  // namespace
}  // namespace tessolan::cli
