/*
 * Feeds short PO texts to ReadPo and compares what comes back with a table. One test covers files
 * that are read and which of their entries are kept; the other covers files that must be refused
 * with a PoSyntaxError carrying the right line number.
 */
#include "po_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessolan::cli {
namespace {

using Translations = std::map<std::string, std::string, std::less<>>;

// What a translator's tools write: the header, comments, flags, strings split over lines.
TEST(PoReader, TakesTheTranslatedEntriesOnly) {
    struct Case {
        const char* Name;
        const char* Po;
        Translations Expected;
    };
    // An entry that is left out must not affect its neighbours: after a fuzzy, context or plural
    // entry the next plain one is still taken, even with no blank line between them. In the plural
    // case the continuation "!" belongs to the skipped msgstr[0]. The header is the entry whose
    // msgid is empty. One text ends without a line feed, and its last entry still counts.
    const Case cases[] = {
        {"plain", "msgid \"Disk full\"\nmsgstr \"Диск заполнен\"\n", {{"Disk full", "Диск заполнен"}}},
        {"header left out", "msgid \"\"\nmsgstr \"Language: ru\\n\"\n\nmsgid \"a\"\nmsgstr \"б\"\n", {{"a", "б"}}},
        {"strings joined over lines",
         "msgid \"\"\n\"first \"\n\"second\"\nmsgstr \"\"\n\"один \"\n\"два\"\n",
         {{"first second", "один два"}}},
        {"escapes", "msgid \"say \\\"%1\\\"\\tthen\\\\\\n\"\nmsgstr \"x\"\n", {{"say \"%1\"\tthen\\\n", "x"}}},
        {"comments and references",
         "# translator\n#. extracted\n#: main.cpp:3\nmsgid \"a\"\nmsgstr \"б\"\n",
         {{"a", "б"}}},
        {"fuzzy left out", "#, fuzzy\nmsgid \"a\"\nmsgstr \"б\"\n\nmsgid \"c\"\nmsgstr \"г\"\n", {{"c", "г"}}},
        {"fuzzy among other flags", "#, c-format, fuzzy\nmsgid \"a\"\nmsgstr \"б\"\n", {}},
        {"untranslated left out", "msgid \"a\"\nmsgstr \"\"\n", {}},
        {"obsolete left out", "#~ msgid \"a\"\n#~ msgstr \"б\"\n", {}},
        {"context left out", "msgctxt \"menu\"\nmsgid \"a\"\nmsgstr \"б\"\nmsgid \"c\"\nmsgstr \"г\"\n", {{"c", "г"}}},
        {"plural left out",
         "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"файл\"\n\"!\"\nmsgstr[1] \"файла\"\n\nmsgid \"a\"\nmsgstr \"б\"\n",
         {{"a", "б"}}},
        {"entries without blank lines",
         "msgid \"a\"\nmsgstr \"б\"\nmsgid \"c\"\nmsgstr \"г\"",
         {{"a", "б"}, {"c", "г"}}},
        {"windows line ends", "msgid \"a\"\r\nmsgstr \"б\"\r\n", {{"a", "б"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Whole maps are compared, so an entry that should have been left out fails the case as
        // well.
        EXPECT_EQ(ReadPo(c.Po), c.Expected);
    }
}

// A broken file is refused with its line, never read half: a translation that silently went
// missing would print English in a Russian run.
TEST(PoReader, RefusesABrokenFileNamingTheLine) {
    struct Case {
        const char* Name;
        const char* Po;
        int Line;
    };
    const Case cases[] = {
        {"unquoted string", "msgid a\nmsgstr \"b\"\n", 1},
        {"unknown keyword", "msgid \"a\"\nmsgtxt \"b\"\n", 2},
        {"string without keyword", "\"loose\"\n", 1},
        {"msgstr without msgid", "msgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", 3},
        {"msgid without msgstr", "msgid \"a\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", 3},
        {"keyword twice", "msgid \"a\"\nmsgid_plural \"b\"\nmsgid_plural \"c\"\nmsgstr \"\"\n", 3},
        {"bare quote inside", "msgid \"a\"b\"\nmsgstr \"c\"\n", 1},
        {"unknown escape", "msgid \"a\\q\"\nmsgstr \"c\"\n", 1},
        {"string cut at a backslash", "msgid \"a\\\"\nmsgstr \"c\"\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadPo(c.Po);
            // Reached only when nothing was thrown; any other type of exception passes the handler
            // and fails the test through the framework.
            ADD_FAILURE() << "read";
        } catch (const PoSyntaxError& e) {
            EXPECT_EQ(e.Line(), c.Line) << e.what();
        }
    }
}

}  // namespace
}  // namespace tessolan::cli
