/*
 * Checks how PatchSemantics turns the scanner's reports into a patch record. Some tests call its
 * handler methods directly, while others feed text lines through ScanPatchLine, so that the
 * InResmap answer also affects the scan. The object writes into the caller's record at once and
 * keeps flags for open sections and elements; these decide whether a key counts and where it goes.
 * Hence the order of lines and attributes matters: a block must open before its contents, a list's
 * type must precede its values, and embedded data replaces references read earlier. FinishFile
 * comes last and completes the first block.
 */
#include "patchdef/patch_semantics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "patchdef/patch_line_scanner.h"
#include "support/test_support.h"
#include "text/errors.h"

namespace tessolan {
namespace {

using test::Cp;

// Feeds lines through the scanner; the semantics see exactly what a file would give them.
void Feed(PatchSemantics& semantics, const std::vector<std::string>& lines) {
    // The semantics object is itself the handler, so state left by one line, such as an open
    // section, applies to the following ones.
    for (const std::string& line : lines) ScanPatchLine(line, semantics);
}

TEST(PatchSemantics, SectionFlagsOpenByKeyAndCloseByExactTag) {
    TPatchRec record;
    PatchSemantics s(record);
    // The block has to open first: a respack without one is ignored and would leave InRespack
    // unset.
    s.OnKeyValue("patchdata firmware", "F");
    s.OnKeyValue("respack title", "P");
    s.OnKey("resmap");
    s.OnKey("options");
    s.OnKey("embedded");
    s.OnSelfClosingEnd();  // element ends leave sections open
    // Flags gives a reference to the live state, so the checks below see the later changes through
    // f.
    const PatchReaderFlags& f = s.Flags();
    EXPECT_TRUE(f.InPatchData && f.InRespack && f.InResmap && f.InOptions && f.InEmbedded);

    // Neither another case nor a trailing blank matches a section name, and the other names here
    // belong to no section.
    for (const char* other : {"PatchData", "patchdata ", "info", "patch", "list", "RESMAP"}) s.OnClosingTag(other);
    EXPECT_TRUE(f.InPatchData && f.InRespack && f.InResmap && f.InOptions && f.InEmbedded);

    // Sections are independent flags and not a stack: patchdata closes first here, while the
    // sections inside it are still open.
    for (const char* name : {"patchdata", "respack", "resmap", "options", "embedded"}) s.OnClosingTag(name);
    EXPECT_FALSE(f.InPatchData || f.InRespack || f.InResmap || f.InOptions || f.InEmbedded);
    // The scanner's question is answered from the same flag, so blanks inside values follow the
    // section state.
    EXPECT_TRUE(s.InResmap() == f.InResmap);
}

TEST(PatchSemantics, ElementFlagsClearedBySelfCloseAndItemOpenByChanges) {
    TPatchRec record;
    PatchSemantics s(record);
    s.OnKeyValue("patchdata firmware", "F");
    // A list element counts only inside an options section of an open block, so both are opened
    // before it.
    s.OnKey("options");
    s.OnKeyValue("author nickname", "n");
    s.OnKeyValue("list title", "L");
    s.OnKeyValue("nord offset", "1");
    EXPECT_TRUE(s.Flags().InAuthor && s.Flags().InList && s.Flags().ItemOpen);
    // The closing changes tag ends the open item alone; the author and list flags wait for a
    // self-closing end.
    s.OnClosingTag("changes");
    EXPECT_FALSE(s.Flags().ItemOpen);
    EXPECT_TRUE(s.Flags().InAuthor && s.Flags().InList);
    s.OnClosingTag("list");  // no effect
    EXPECT_TRUE(s.Flags().InList);
    s.OnSelfClosingEnd();
    EXPECT_FALSE(s.Flags().InAuthor || s.Flags().InList || s.Flags().ItemOpen);
}

// The lines go through the scanner, and the check sees just the resulting record. Its at() calls
// throw on a missing element, which fails the test instead of reading out of range.
struct KeyCase {
    const char* name;
    std::vector<std::string> lines;
    std::function<void(const TPatchRec&)> check;
};

// Many rows use the filler x y="" so that the next attribute arrives as a bare key. Such a line
// tests whether the key still has an open element to go to.
const KeyCase kKeyCases[] = {
    {"info fields",
     {R"(<info title="T" id="I" group="G" version="1.2">)", R"(<description short="D"/>)"},
     [](const TPatchRec& r) {
         EXPECT_EQ(r.Title, "T");
         EXPECT_EQ(r.Id, "I");
         EXPECT_EQ(r.Group, "G");
         EXPECT_EQ(r.Version, "1.2");
         EXPECT_EQ(r.Description, "D");
     }},
    // The first key of an element carries its name: "info id" is no key, and a plain "title" is
    // only understood inside a resource map.
    {"title must be first attribute",
     {R"(<info id="x" title="T">)", R"(<x y="" title="T2">)"},
     [](const TPatchRec& r) {
         EXPECT_EQ(r.Id, "");
         EXPECT_EQ(r.Title, "");
     }},
    {"id anywhere, last wins",
     {R"(<info id="a">)", R"(<patchdata firmware="F" id="b" version="v">)"},
     [](const TPatchRec& r) {
         // The bare keys id and version are taken from whichever element holds them, so the id on
         // patchdata replaces the one from info.
         EXPECT_EQ(r.Id, "b");
         EXPECT_EQ(r.Version, "v");
     }},
    {"author fields need InAuthor",
     {R"(<author nickname="n1" fullname="f" status="s" email="e" www="w" icq="i"/>)", R"(<x y="" fullname="late"/>)",
      R"(<author nickname="n2">)", R"(<x y="" status="open">)"},
     [](const TPatchRec& r) {
         ASSERT_EQ(r.Authors.size(), 2u);
         // The first author ended with a self-close, so the later fullname="late" no longer
         // reaches it.
         EXPECT_EQ(r.Authors[0].FullName, "f");
         EXPECT_EQ(r.Authors[0].Status, "s");
         EXPECT_EQ(r.Authors[0].Email, "e");
         EXPECT_EQ(r.Authors[0].Www, "w");
         EXPECT_EQ(r.Authors[0].Icq, "i");
         EXPECT_EQ(r.Authors[1].Status, "open");  // no self-close: InAuthor still set
     }},
    {"nord outside patchdata ignored",
     {R"(<nord offset="1" from="AA" to="BB"/>)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.empty()); }},
    {"nord in block",
     {R"(<patchdata firmware="F">)", R"(<nord offset="0x10" from="aa" to="BB"/>)"},
     [](const TPatchRec& r) {
         ASSERT_EQ(r.Data.at(0).Changes.size(), 1u);
         // Offsets may be written in hex, 0x10 being 16, while the From text keeps its lower case
         // as written.
         EXPECT_EQ(r.Data[0].Changes[0].Offset, 16);
         EXPECT_EQ(r.Data[0].Changes[0].From, "aa");
         EXPECT_EQ(r.Data[0].Changes[0].To, "BB");
     }},
    {"from needs ItemOpen",
     {R"(<patchdata firmware="F">)", R"(<nord offset="1"/>)", R"(<x y="" from="AA"/>)"},
     [](const TPatchRec& r) { EXPECT_EQ(r.Data.at(0).Changes.at(0).From, ""); }},
    {"from without change ignored",
     {"<embedded>", R"(<block id="1">)", R"(<patchdata firmware="F">)", R"(<x y="" from="AA" to="BB"/>)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.at(0).Changes.empty()); }},
    {"nord in respack goes to pack",
     {R"(<patchdata firmware="F">)", R"(<respack title="P">)", R"(<nord offset="2" from="A1" to="B1"/>)"},
     [](const TPatchRec& r) {
         // While a respack is open, changes go to the last pack of the last block and not to the
         // block's own list.
         EXPECT_TRUE(r.Data.at(0).Changes.empty());
         ASSERT_EQ(r.Data[0].Respacks.at(0).Changes.size(), 1u);
         EXPECT_EQ(r.Data[0].Respacks[0].Title, "P");
         EXPECT_EQ(r.Data[0].Respacks[0].Changes[0].Offset, 2);
         EXPECT_EQ(r.Data[0].Respacks[0].Changes[0].From, "A1");
         EXPECT_EQ(r.Data[0].Respacks[0].Changes[0].To, "B1");
     }},
    {"nord in resmap outside pack ignored",
     {R"(<patchdata firmware="F">)", "<resmap>", R"(<nord offset="2"/>)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.at(0).Changes.empty()); }},
    {"respack without block ignored",
     {R"(<respack title="P">)", R"(<patchdata firmware="F">)", R"(<nord offset="3"/>)"},
     [](const TPatchRec& r) {
         EXPECT_TRUE(r.Data.at(0).Respacks.empty());
         EXPECT_EQ(r.Data[0].Changes.size(), 1u);  // InRespack was not set
     }},
    {"pack nord when last block has no pack",
     {R"(<patchdata firmware="A">)", R"(<respack title="P">)", R"(<patchdata firmware="B">)", R"(<nord offset="3"/>)"},
     [](const TPatchRec& r) {
         // No closing tag cleared InRespack, so the change in B is meant for a pack. The last
         // block has none, and the change is dropped instead of going to A's pack or to B's list.
         EXPECT_TRUE(r.Data.at(0).Respacks.at(0).Changes.empty());
         EXPECT_TRUE(r.Data.at(1).Changes.empty());
         EXPECT_TRUE(r.Data[1].Respacks.empty());
     }},
    {"icon set",
     {R"(<patchdata firmware="F">)", "<resmap>",
      R"(<img offset="0x30000" title="Clock digits" width="16" height="24" count="10" bpp="16"/>)",
      R"(<x y="" width="99"/>)"},
     [](const TPatchRec& r) {
         const TResmapRec& m = r.Data.at(0).Resmaps.at(0);
         EXPECT_EQ(m.Offset, 0x30000);
         EXPECT_EQ(m.Title, "Clock digits");
         // The self-close ended the img element, so the width of 99 on the next line does not
         // replace 16.
         EXPECT_EQ(m.Width, 16);
         EXPECT_EQ(m.Height, 24);
         EXPECT_EQ(m.Count, 10);
         EXPECT_EQ(m.Bpp, 16);
     }},
    {"bpp keeps low byte",
     {R"(<patchdata firmware="F">)", "<resmap>", R"(<img offset="1" bpp="300"/>)", R"(<img offset="2" bpp="256"/>)"},
     [](const TPatchRec& r) {
         // The value is cut to one byte: 300 - 256 leaves 44, and 256 leaves 0.
         EXPECT_EQ(r.Data.at(0).Resmaps.at(0).Bpp, 44);
         EXPECT_EQ(r.Data[0].Resmaps.at(1).Bpp, 0);
     }},
    {"img outside resmap ignored",
     {R"(<patchdata firmware="F">)", R"(<img offset="1"/>)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.at(0).Resmaps.empty()); }},
    {"check option",
     {R"(<patchdata firmware="F">)", "<options>",
      R"(<check title="Seconds" offset="0x1A300" off="0x00" on="01" type="t"/>)"},
     [](const TPatchRec& r) {
         const TOptionsType& o = r.Data.at(0).Options.at(0);
         EXPECT_EQ(o.Title, "Seconds");
         EXPECT_EQ(o.Offset, 0x1A300);
         EXPECT_EQ(o.ValueType, "t");
         // The names are not in the patch text; they are added along with each value. The off
         // attribute comes first in the line, so its name and value come first as well.
         EXPECT_EQ(o.Names, (std::vector<std::string>{Cp("Нет"), Cp("Да")}));
         EXPECT_EQ(o.Values, (std::vector<std::string>{"0x00", "01"}));
     }},
    {"options outside section ignored",
     {R"(<patchdata firmware="F">)", R"(<check title="C" on="1"/>)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.at(0).Options.empty()); }},
    {"check without block ignored",
     {"<options>", R"(<check title="C" on="1"/>)", R"(<patchdata firmware="F">)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.at(0).Options.empty()); }},
    {"list option",
     {R"(<patchdata firmware="F">)", "<options>",
      R"(<list title="Size" offset="0x1A304" type="int32" values="Small=0x00000001;Large=0x00000002"/>)"},
     [](const TPatchRec& r) {
         const TOptionsType& o = r.Data.at(0).Options.at(0);
         EXPECT_EQ(o.Offset, 0x1A304);
         EXPECT_EQ(o.ValueType, "int32");
         EXPECT_EQ(o.Names, (std::vector<std::string>{"Small", "Large"}));
         // The type int32 was already known when values was read, so the leading 0x is removed
         // from each value.
         EXPECT_EQ(o.Values, (std::vector<std::string>{"00000001", "00000002"}));
     }},
    {"list type after values",
     {R"(<patchdata firmware="F">)", "<options>",
      R"(<list title="Size" values="Small=0x00000001;Large=0x00000002" type="int32"/>)"},
     [](const TPatchRec& r) {
         // The values are stored as soon as they are read, when the type is still unknown. The
         // prefix therefore stays, and the later type does not change them.
         EXPECT_EQ(r.Data.at(0).Options.at(0).Values, (std::vector<std::string>{"0x00000001", "0x00000002"}));
     }},
    {"on and off are not list keys",
     {R"(<patchdata firmware="F">)", "<options>", R"(<list title="L" on="1"/>)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.at(0).Options.at(0).Names.empty()); }},
    {"values need InList",
     {R"(<patchdata firmware="F">)", "<options>", R"(<check title="C" values="a=1"/>)"},
     [](const TPatchRec& r) { EXPECT_TRUE(r.Data.at(0).Options.at(0).Names.empty()); }},
};

TEST(PatchSemantics, KeyTable) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // A new record and semantics object for each row, since flags left open by one row would
        // change the meaning of the next.
        TPatchRec record;
        PatchSemantics semantics(record);
        Feed(semantics, c.lines);
        c.check(record);
    }
}

// Names and texts run in parallel: entry i of both comes from the same item of the list.
struct ListCase {
    const char* type;
    const char* values;
    std::vector<std::string> names;
    std::vector<std::string> texts;
};

TEST(PatchSemantics, ListValues) {
    // A semicolon ends an item, so "x=1;;y=2;" has three items and the last semicolon starts no
    // fourth. The first equals sign divides name and value: a=b=c gives a and b=c. An item without
    // one is all value with an empty name. For exactly int32, one lower-case 0x at the very start
    // of a value is removed: 0x0x5 becomes 0x5, but 0X10, x0x1 and a value with a leading blank
    // stay as they are.
    const ListCase cases[] = {
        {"int32", "", {}, {}},
        {"int32", ";", {""}, {""}},
        {"int32", ";a", {"", ""}, {"", "a"}},
        {"int32", "x=1;;y=2;", {"x", "", "y"}, {"1", "", "2"}},
        {"int32", "Tiny=", {"Tiny"}, {""}},
        {"int32", "a=0X10;b=0x0x5;c=x0x1", {"a", "b", "c"}, {"0X10", "0x5", "x0x1"}},
        {"int32", "0x7;=0x8", {"", ""}, {"7", "8"}},
        {"int32", " n = 0x1 ;a=b=c", {" n ", "a"}, {" 0x1 ", "b=c"}},
        {"byte", "a=0x01", {"a"}, {"0x01"}},
        {"Int32", "a=0x01", {"a"}, {"0x01"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.values);
        TPatchRec record;
        PatchSemantics s(record);
        s.OnKeyValue("patchdata firmware", "F");
        s.OnKey("options");
        s.OnKeyValue("list title", "L");
        // The type goes in before the values, because the prefix is removed only if the type is
        // known by then.
        s.OnKeyValue("type", c.type);
        s.OnKeyValue("values", c.values);
        const TOptionsType& o = record.Data.at(0).Options.at(0);
        EXPECT_EQ(o.Names, c.names);
        EXPECT_EQ(o.Values, c.texts);
    }
}

TEST(PatchSemantics, EmbeddedBlocksResolveEarlierReferences) {
    TPatchRec record;
    PatchSemantics s(record);
    // Each block's data replaces matching From and To texts already in the record, in all the
    // firmware blocks read so far. Placing references before, between and after the blocks shows
    // which of them are reached.
    Feed(s, {
                R"(<patchdata firmware="A">)",
                R"(<nord offset="1" from="embedded:1" to="embedded:x"/>)",
                R"(<respack title="P">)",
                R"(<nord offset="2" from="embedded:1" to="embedded:2"/>)",
                "</respack>",
                "<resmap>",
                R"(<img offset="3" title="embedded:1"/>)",
                "</resmap>",
                "</patchdata>",
                R"(<patchdata firmware="B">)",
                R"(<nord offset="4" from="embedded:2" to="embedded:1 "/>)",
                "</patchdata>",
                "<embedded>",
                R"(<block id="1" data="0011223344"/>)",
                R"(<x y="" data="late"/>)",  // ItemOpen was cleared: no block is being read
                R"(<block id="2" data="5566778899">)",
                "</embedded>",
                R"(<block id="x" data="FF"/>)",  // outside the section
                "<patchdata firmware=\"C\">",
                R"(<nord offset="5" from="embedded:1"/>)",
            });
    // The id of the last block read inside the section; x comes after the closing tag and is not
    // taken up.
    EXPECT_EQ(s.BlockId(), "2");
    EXPECT_EQ(record.Data[0].Changes[0].From, "0011223344");
    // The block x stands outside the embedded section, so its data is ignored and the reference
    // stays as text.
    EXPECT_EQ(record.Data[0].Changes[0].To, "embedded:x");
    // Changes inside packs are resolved in the same way as the block's own.
    EXPECT_EQ(record.Data[0].Respacks[0].Changes[0].From, "0011223344");
    EXPECT_EQ(record.Data[0].Respacks[0].Changes[0].To, "5566778899");
    // Only the From and To texts of changes are searched, so a title that looks like a reference
    // is left alone.
    EXPECT_EQ(record.Data[0].Resmaps[0].Title, "embedded:1");
    // The block with id 2 has no self-close, yet its data is used: replacement happens when the
    // data key arrives and does not wait for the element's end.
    EXPECT_EQ(record.Data[1].Changes[0].From, "5566778899");
    // The whole text must match the reference; the trailing blank is enough to keep it from being
    // replaced.
    EXPECT_EQ(record.Data[1].Changes[0].To, "embedded:1 ");
    EXPECT_EQ(record.Data[2].Changes[0].From, "embedded:1");  // written after the block
}

TEST(PatchSemantics, EmbeddedReferenceReplacedBeforeBlockStaysReplaced) {
    TPatchRec record;
    PatchSemantics s(record);
    // An attribute repeated in one element overwrites the earlier value. By the time block 1
    // arrives, neither text refers to it any more: From is AA and To is embedded:2.
    Feed(s, {
                R"(<patchdata firmware="A">)",
                R"(<nord offset="1" from="embedded:1" from="AA" to="embedded:1" to="embedded:2"/>)",
                R"(<nord offset="2" from="embedded:a"/>)",
                "<embedded>",
                R"(<block id="1" data="11"/>)",
                R"(<block id="a" data="embedded:2"/>)",
                R"(<block id="2" data="22"/>)",
            });
    EXPECT_EQ(record.Data[0].Changes[0].From, "AA");
    EXPECT_EQ(record.Data[0].Changes[0].To, "22");
    // A block's data that is itself a reference is resolved by a later block like any other.
    EXPECT_EQ(record.Data[0].Changes[1].From, "22");
}

TEST(PatchSemantics, BadNumberKeepsAppendedElement) {
    // The setup opens the sections and elements the key needs. In the width and option rows the
    // element has no self-close, because otherwise the key would be ignored and no error raised.
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        const char* key;
        std::function<void(const TPatchRec&)> check;
    };
    const Case cases[] = {
        {"nord",
         {R"(<patchdata firmware="F">)"},
         "nord offset",
         [](const TPatchRec& r) { EXPECT_EQ(r.Data.at(0).Changes.at(0).Offset, 0); }},
        {"pack nord",
         {R"(<patchdata firmware="F">)", R"(<respack title="P">)"},
         "nord offset",
         [](const TPatchRec& r) { EXPECT_EQ(r.Data.at(0).Respacks.at(0).Changes.size(), 1u); }},
        {"img",
         {R"(<patchdata firmware="F">)", "<resmap>"},
         "img offset",
         [](const TPatchRec& r) { EXPECT_EQ(r.Data.at(0).Resmaps.size(), 1u); }},
        {"width",
         {R"(<patchdata firmware="F">)", "<resmap>", R"(<img offset="1">)"},
         "width",
         [](const TPatchRec& r) { EXPECT_EQ(r.Data.at(0).Resmaps.at(0).Width, 0); }},
        {"option offset",
         {R"(<patchdata firmware="F">)", "<options>", R"(<list title="L">)"},
         "offset",
         [](const TPatchRec& r) { EXPECT_EQ(r.Data.at(0).Options.size(), 1u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trailing letters, empty text, surrounding blanks and a prefix without digits all fail.
        // 2147483648 is one more than the largest signed 32-bit integer, so it is out of range.
        for (const char* bad : {"12ab", "", " 1 ", "0x", "2147483648"}) {
            SCOPED_TRACE(bad);
            // Every bad value starts from an empty record, so the element counts in the checks
            // stay exact.
            TPatchRec record;
            PatchSemantics s(record);
            Feed(s, c.setup);
            try {
                s.OnKeyValue(c.key, bad);
                FAIL() << "no conversion error";
            } catch (const ConversionError& e) {
                // The message quotes the text as given, blanks included; the empty text appears as
                // two quotes with nothing between them.
                EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
            }
            // The exception must not undo the append: the new element stays, and a number that
            // failed to convert reads as 0.
            c.check(record);
        }
    }
}

TEST(PatchSemantics, FinishFileRaisesCountInFirstBlockOnly) {
    test::TempDir dir;  // no bitmaps: completion adds nothing
    TPatchRec record;
    // The lines are fed in by hand here, so the file name that leads completion to the folder must
    // be set by hand too.
    record.FileName = (dir / "p.smp").string();
    PatchSemantics s(record);
    // The first block covers a count of zero, a missing count and a negative one. The second
    // repeats the first set, so any difference in the result comes from the position of the block.
    Feed(s, {R"(<patchdata firmware="A">)", "<resmap>", R"(<img offset="0x30000" count="0"/>)", R"(<img offset="1"/>)",
             R"(<img offset="2" count="-1"/>)", "</resmap>", "</patchdata>", R"(<patchdata firmware="B">)", "<resmap>",
             R"(<img offset="0x30000" count="0"/>)"});
    BitmapIconCache cache;
    s.FinishFile(cache);
    // A written 0 and a missing count both end as 1, while -1 is left alone: only zero is raised.
    EXPECT_EQ(record.Data[0].Resmaps[0].Count, 1);
    EXPECT_EQ(record.Data[0].Resmaps[1].Count, 1);
    EXPECT_EQ(record.Data[0].Resmaps[2].Count, -1);
    EXPECT_EQ(record.Data[1].Resmaps[0].Count, 0);
    // With no bitmaps only the set asking for fewer than none gets a pack, and it stays empty.
    ASSERT_EQ(record.Data[0].Respacks.size(), 1u);
    // Offset 2 identifies the third set. Its count of -1 is met by zero bitmaps, while the other
    // two sets need one bitmap and get no pack.
    EXPECT_EQ(record.Data[0].Respacks[0].Changes.at(0).Offset, 2);
    EXPECT_EQ(record.Data[0].Respacks[0].Changes[0].To, "");

    TPatchRec empty;
    PatchSemantics none(empty);
    // A record without blocks has no first block to complete, so finishing must leave it empty.
    none.FinishFile(cache);
    EXPECT_TRUE(empty.Data.empty());
}

}  // namespace
}  // namespace tessolan
