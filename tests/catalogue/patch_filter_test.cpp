/*
 * Checks the catalogue search, which joins a text filter with a state filter. A PatchFilter is
 * built from a list of patches; Match then takes that list, a Windows-1251 text, a state and
 * optionally the analysis' facts, and returns one bool per patch in list order. The first two
 * tests look at the text alone through Finds, and the last one combines text, record flags and
 * facts.
 */
#include <gtest/gtest.h>

#include "catalogue/patch_filter.h"
#include "text/text_utils.h"

namespace tessolan {
namespace {

// Texts are written here in UTF-8 and searched as the catalogue holds them, in Windows-1251.
std::string W(const char* utf8) {
    return Utf8ToCp1251(utf8);
}

// An author is added when either name is given; otherwise Authors stays empty. The default id and
// group are searched too, so a text meant to be absent must not occur in "id" or "Группа".
TPatchRec Patch(const char* title, const char* id = "id", const char* group = "Группа", const char* description = "",
                const char* nickname = "", const char* fullName = "") {
    TPatchRec patch;
    patch.Title = W(title);
    patch.Id = W(id);
    patch.Group = W(group);
    patch.Description = W(description);
    if (*nickname != '\0' || *fullName != '\0') {
        patch.Authors.push_back({W(nickname), W(fullName), "", "", "", ""});
    }
    return patch;
}

// Builds a filter for this one patch and lets every state through, so the text alone decides the
// answer.
bool Finds(const TPatchRec& patch, const char* text) {
    const std::vector<TPatchRec> patches{patch};
    return PatchFilter(patches).Match(patches, W(text), StateFilter::All).front();
}

// The letter ё needs cases of its own because Windows-1251 keeps it outside the run of the other
// Cyrillic letters: а and А lie 0x20 apart, ё (0xB8) and Ё (0xA8) only 0x10. The last case uses
// the default id: if title and id were searched as one text with a line break between them,
// "ЧАСЫ\nID" would be found.
TEST(PatchFilterTest, IgnoresLetterCaseLatinAndCyrillic) {
    struct Case {
        const char* name;
        const char* title;
        const char* text;
        bool found;
    } const cases[] = {
        {"upper finds lower", "Большие часы", "ЧАСЫ", true},
        {"lower finds upper", "БОЛЬШИЕ ЧАСЫ", "часы", true},
        {"mixed", "Clock Font", "cLOCK f", true},
        {"small io finds capital io", "ЁЖИК", "ёж", true},
        {"capital io finds small io", "Тёмное меню", "ТЁМ", true},
        {"io is not ie", "Тёмное меню", "Тем", false},
        {"empty text finds all", "Всё", "", true},
        {"absent", "Быстрая загрузка", "часы", false},
        {"no match across the title's end", "Часы", "ЧАСЫ\nID", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Finds(Patch(c.title), c.text), c.found);
    }
}

// The case across two fields takes the end of the id "tsl.clock" and the start of the group
// "Экран", which would match if the fields were joined with nothing between them.
TEST(PatchFilterTest, SearchesEveryNamedField) {
    const TPatchRec patch = Patch("Часы", "tsl.clock", "Экран", "Крупные цифры на рабочем столе", "Kvant",
                                  "Иван Петров");
    struct Case {
        const char* name;
        const char* text;
        bool found;
    } const cases[] = {
        {"title", "час", true},
        {"id", "TSL.CLOCK", true},
        {"group", "экран", true},
        {"nickname", "kvant", true},
        {"full name", "петров", true},
        {"description", "РАБОЧЕМ", true},
        {"version is not searched", "1.0", false},
        {"file name is not searched", "clock.smp", false},
        {"across two fields", "clockэкран", false},
    };
    // Patch sets neither Version nor FileName, so they are filled here; otherwise the two cases
    // about unsearched fields could not fail.
    TPatchRec withMore = patch;
    withMore.Version = "1.0";
    withMore.FileName = "clock.smp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Finds(withMore, c.text), c.found);
    }
    // Every author is searched, not only the first.
    TPatchRec twoAuthors = patch;
    twoAuthors.Authors.push_back({W("Sova"), W("Анна"), "", "", "", ""});
    EXPECT_TRUE(Finds(twoAuthors, "SOVA"));
    EXPECT_TRUE(Finds(twoAuthors, "анна"));
}

// Marked follows Pending whatever Installed says, so it takes patch 1 (to be removed) and patch 3
// (to be installed). Patch 4 is partial and still counts as not installed, because its Installed
// flag is false. State and text must both hold: Installed gives patches 0 and 1, and "часы a"
// leaves patch 0.
TEST(PatchFilterTest, StateFilterAndTextTogether) {
    std::vector<TPatchRec> patches{Patch("Часы A"), Patch("Часы B"), Patch("Звук C"), Patch("Часы D"), Patch("Часы E")};
    patches[0].Installed = true;                             // installed
    patches[1].Installed = true, patches[1].Pending = true;  // installed, marked for removal
    patches[3].Pending = true;                               // marked for installation
    // The facts run parallel to the patches by index, so the last entry describes patch 4; the
    // four empty ones claim nothing.
    const std::vector<PatchFacts> facts{{}, {}, {}, {}, {.Partial = true, .Conflicts = true}};
    const PatchFilter filter(patches);
    struct Case {
        const char* name;
        StateFilter state;
        const char* text;
        std::vector<bool> matches;
    } const cases[] = {
        {"all", StateFilter::All, "", {true, true, true, true, true}},
        {"installed", StateFilter::Installed, "", {true, true, false, false, false}},
        {"not installed", StateFilter::NotInstalled, "", {false, false, true, true, true}},
        {"marked", StateFilter::Marked, "", {false, true, false, true, false}},
        {"partial", StateFilter::Partial, "", {false, false, false, false, true}},
        {"with conflicts", StateFilter::WithConflicts, "", {false, false, false, false, true}},
        {"installed and text", StateFilter::Installed, "часы a", {true, false, false, false, false}},
        {"text only", StateFilter::All, "ЧАСЫ", {true, true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filter.Match(patches, W(c.text), c.state, facts), c.matches);
    }
    // Without the analysis' facts no patch is partial or in conflict.
    EXPECT_EQ(filter.Match(patches, "", StateFilter::Partial), std::vector<bool>(5, false));
}

}  // namespace
}  // namespace tessolan
