/*
 * Runs single lines through ScanPatchLine and compares the calls it makes on its handler, in
 * order, with a list of short texts. The handler also steers the scan: its InResmap answer decides
 * whether a blank ends a quoted value. Most cases sit in a table with a fixed answer for the whole
 * line. The last test uses a handler that changes the answer from inside OnKey, which shows that
 * keys are handed over before their values are read.
 */
#include "patchdef/patch_line_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessolan {
namespace {

// Writes every report as one short text: "/name", "k:key", "v:key=value", "end".
class RecordingHandler : public PatchTagHandler {
public:
    // The answer given to the scanner. A test sets it before the scan, and a subclass may switch
    // it while a line is being read.
    bool Resmap = false;
    std::vector<std::string> Reports;

    // The views are copied into strings, so the reports stay valid whatever happens to the scanned
    // text.
    void OnClosingTag(std::string_view name) override { Reports.push_back("/" + std::string(name)); }
    void OnKey(std::string_view key) override { Reports.push_back("k:" + std::string(key)); }
    void OnKeyValue(std::string_view key, std::string_view value) override {
        Reports.push_back("v:" + std::string(key) + "=" + std::string(value));
    }
    void OnSelfClosingEnd() override { Reports.push_back("end"); }
    bool InResmap() const override { return Resmap; }
};

struct LineCase {
    const char* name;
    const char* line;
    bool resmap;
    std::vector<std::string> reports;
};

// The first key of an element carries the element name and a blank, "nord offset"; the attributes
// after it come as bare keys.
const std::vector<std::string> kNordReports = {"k:nord offset", "v:nord offset=0x10", "k:from", "v:from=AA", "k:to",
                                               "v:to=BB"};

// Takes the list by value, so the shared kNordReports stays unchanged for the other rows.
std::vector<std::string> With(std::vector<std::string> reports, const std::string& last) {
    reports.push_back(last);
    return reports;
}

// Rows copy kNordReports while the table is built, so that list must be defined above it. In a
// resource map, width="16 px" yields the value 16, and the rest, px", is read as the next key up
// to the greater-than sign. A key ended by that sign gets no value report, while one that runs to
// the line end gets an empty value.
const LineCase kLineCases[] = {
    {"declaration", R"(<?xml version="1.0" encoding="windows-1251"?>)", false, {}},
    {"no tag", R"(title="x")", false, {}},
    {"empty", "", false, {}},
    {"blanks only", "    ", false, {}},
    {"lone open", "<", false, {}},
    {"self-closing", R"(<nord offset="0x10" from="AA" to="BB"/>)", false, With(kNordReports, "end")},
    {"blank before self-close", R"(<nord offset="0x10" from="AA" to="BB" />)", false, With(kNordReports, "end")},
    {"surrounding blanks", R"(   <nord offset="0x10" from="AA" to="BB"/>   )", false, With(kNordReports, "end")},
    {"open element", R"(<nord offset="0x10" from="AA" to="BB">)", false, kNordReports},
    {"text before tag ignored", R"(junk <nord offset="0x10" from="AA" to="BB">)", false, kNordReports},
    {"element without attributes", "<changes>", false, {"k:changes"}},
    {"slash in key", "<changes/>", false, {"k:changes/"}},
    {"blank runs in key folded", R"(<info    title="A  B">)", false, {"k:info title", "v:info title=A  B"}},
    {"blank before equals kept", R"(<info title ="A">)", false, {"k:info title ", "v:info title =A"}},
    {"closing tag keeps blank", "</patchdata >", false, {"/patchdata "}},
    {"closing tag to line end", "</patchdata", false, {"/patchdata"}},
    {"closing tag reads nothing more", R"(</a><b c="d">)", false, {"/a"}},
    {"text between equals and quote skipped", R"(<a b=c d="e">)", false, {"k:a b", "v:a b=e"}},
    {"no quote after equals", "<a b=c>", false, {"k:a b", "v:a b="}},
    {"key runs to line end", "<a b", false, {"k:a b", "v:a b="}},
    {"unterminated value", R"(<a b="cd)", false, {"k:a b", "v:a b=cd"}},
    {"greater-than inside value", R"(<a b="x>y" c="z">)", false, {"k:a b", "v:a b=x>y", "k:c", "v:c=z"}},
    {"reading ends at first greater-than", R"(<a b="1"> <c d="2">)", false, {"k:a b", "v:a b=1"}},
    {"blank then greater-than gives empty key", R"(<a b="1" >)", false, {"k:a b", "v:a b=1", "k:"}},
    {"comment", "<!-- old -->", false, {"k:!-- old --"}},
    {"tab is no blank", "<a\tb=\"1\"/>", false, {"k:a\tb", "v:a\tb=1", "end"}},
    {"resmap blank ends value",
     R"(<img offset="0x100" title="Big icons" width="16 px">)",
     true,
     {
         "k:img offset",
         "v:img offset=0x100",
         "k:title",
         "v:title=Big icons",
         "k:width",
         "v:width=16",
         "k:px\"",
     }},
    {"outside resmap blank kept",
     R"(<img offset="0x100" width="16 px">)",
     false,
     {"k:img offset", "v:img offset=0x100", "k:width", "v:width=16 px"}},
    {"resmap blank value at line end",
     R"(<img a="1 2"/>)",
     true,
     {
         "k:img a",
         "v:img a=1",
         "k:2\"/",
     }},
    // Reading of the line ends at a "/>" followed by more text; the element counts as self-closed.
    {"self-close then more text", R"(<a b="1"/> <c d="2"/>)", false, {"k:a b", "v:a b=1", "end"}},
    {"self-close then tab", "<a b=\"1\"/>\t", false, {"k:a b", "v:a b=1", "end"}},
    {"self-close then comment", R"(<a b="1" /><!-- x -->)", false, {"k:a b", "v:a b=1", "end"}},
    {"bare self-close", "</>", false, {"/"}},
    {"element of only self-close", "< />", false, {"end"}},
};

TEST(ScanPatchLine, LineCases) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        // A new handler for each row keeps the reports of one line out of the next comparison.
        RecordingHandler handler;
        handler.Resmap = c.resmap;
        ScanPatchLine(c.line, handler);
        EXPECT_EQ(handler.Reports, c.reports);
    }
}

// The resmap question is asked while the value is read, so a key that opens the section affects
// the values after it on the same line.
TEST(ScanPatchLine, AsksResmapPerValue) {
    class Opening : public RecordingHandler {
    public:
        void OnKey(std::string_view key) override {
            RecordingHandler::OnKey(key);
            // The flag is set after the key is recorded and before the scanner reads the value, so
            // it already cuts that value short.
            if (key == "resmap a") Resmap = true;
        }
    } handler;
    // The first value stops at the blank after 1. What remains, 2" title, becomes the next key,
    // and its value 3 is cut in the same way; 6" ends at the greater-than sign and so has no
    // value.
    ScanPatchLine(R"(<resmap a="1 2" title="3 4" b="5 6">)", handler);
    EXPECT_EQ(handler.Reports, (std::vector<std::string>{"k:resmap a", "v:resmap a=1", "k:2\" title", "v:2\" title=3",
                                                         "k:4\" b", "v:4\" b=5", "k:6\""}));
}

}  // namespace
}  // namespace tessolan
