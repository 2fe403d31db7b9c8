/*
 * Checks one patch record in two independent passes and appends what it finds, tied to the element
 * concerned rather than to a line. CheckRecord looks at the record alone: it tests the texts of
 * the changes in a data block, gathers those that write bytes, and compares these with one another
 * before turning to options and icon sets. CheckAgainstFirmware takes the blocks for one version
 * and tests where their bytes would land in the firmware. Both passes work with half-open byte
 * ranges made from hex lengths, two digits to a byte, and neither alters the record.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "analysis/lint_internal.h"
#include "firmware/firmware_file.h"
#include "patchdef/hex_compare.h"
#include "text/hex_byte_text.h"

namespace tessolan::lint {

namespace {

constexpr std::string_view kEmbeddedPrefix = "embedded:";
constexpr std::size_t kShownDigits = 32;

// File, Line and Related stay unset, since the checks see only the record; the element kept in at
// is the key for finding the line afterwards.
void Add(std::vector<PendingFinding>& out, const Where& at, LintSeverity severity, const char* code,
         std::string message) {
    PendingFinding& pending = out.emplace_back();
    pending.Finding.Severity = severity;
    pending.Finding.Code = code;
    pending.Finding.Message = std::move(message);
    pending.At = at;
}

// The limit also applies to titles and firmware names, not only to hex digits. A text of 32
// characters is shown whole; one of 33 loses its last and gets three dots.
std::string Quoted(std::string_view text) {
    if (text.size() <= kShownDigits) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, kShownDigits)) + "...\"";
}

std::string Bytes(int64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// "the change at 0x1234", naming its resource pack and, when the file has several, its data block.
std::string ChangeName(const TPatchRec& record, const Where& at, const TChangeRec& change) {
    std::string name = "the change at " + HexOffset(change.Offset);
    // kOwn is the largest size_t, so it has to be ruled out before Pack is used as an index into
    // Respacks.
    if (at.Pack != kOwn) {
        const std::string& title = record.Data[at.Block].Respacks[at.Pack].Title;
        name += title.empty() ? std::string(" of the untitled resource pack")
                              : " of the resource pack " + Quoted(title);
    }
    if (record.Data.size() > 1) name += " for the firmware " + Quoted(record.Data[at.Block].Firmware);
    return name;
}

// Appends not-hex or odd-length for one hex byte text, named part + name(); true when it has
// neither fault. The name is made only for a finding: most texts have none.
template <typename Name>
bool CheckHexText(std::string_view text, const char* part, Name&& name, const Where& at,
                  std::vector<PendingFinding>& out) {
    // This test comes before the parity test, so a text gets one finding at most: "12G" is
    // reported as not hexadecimal, not also as odd.
    if (!AllHexDigits(text)) {
        if (text.starts_with(kEmbeddedPrefix))
            Add(out, at, LintSeverity::Error, "not-hex",
                part + name() + " names the embedded block " + Quoted(text.substr(kEmbeddedPrefix.size())) +
                    ", which the file does not hold");
        else
            Add(out, at, LintSeverity::Error, "not-hex", part + name() + " is not hexadecimal: " + Quoted(text));
        return false;
    }
    if (text.size() % 2 == 0) return true;
    Add(out, at, LintSeverity::Error, "odd-length",
        part + name() + " has an odd number of digits (" + std::to_string(text.size()) +
            "): its last digit is never written");
    return false;
}
// A text kept as bytes is sound hex of an even length by its nature.
template <typename Name>
bool CheckHexText(const HexText& text, const char* part, Name&& name, const Where& at,
                  std::vector<PendingFinding>& out) {
    // Only a text kept as written needs the digit and parity tests, which the overload above
    // makes.
    return text.IsPacked() || CheckHexText(text.Written(), part, name, at, out);
}

// madeFromBitmaps: the change the reader makes for an icon set from the bitmaps beside the file,
// which has no From bytes by its nature.
void CheckChange(const TPatchRec& record, const Where& at, const TChangeRec& change, bool madeFromBitmaps,
                 std::vector<PendingFinding>& out) {
    const auto name = [&] { return ChangeName(record, at, change); };
    // Both results are taken before either is tested, so a change with a bad From and a bad To
    // gets two findings.
    const bool fromSound = CheckHexText(change.From, "From of ", name, at, out);
    const bool toSound = CheckHexText(change.To, "To of ", name, at, out);
    if (!fromSound || !toSound) return;  // their lengths say nothing more
    // A change with both texts empty passes silently. An empty To beside a filled From is not a
    // missing undo but a length mismatch, caught by the second branch.
    if (change.From.empty() && !change.To.empty()) {
        if (!madeFromBitmaps)
            Add(out, at, LintSeverity::Warning, "no-undo-data",
                name() + " has no From bytes: removing the patch cannot put the original bytes back");
    } else if (!change.From.empty() && change.From.size() != change.To.size()) {
        Add(out, at, LintSeverity::Error, "length-mismatch",
            name() + " has " + std::to_string(change.From.size()) + " digits of From but " +
                std::to_string(change.To.size()) + " of To: removing it does not restore what installing wrote");
    }
}

// The pack the reader adds for an icon set from bitmaps: in the first data block, untitled, one
// change without From at the offset of an icon set.
bool MadeFromBitmaps(const TPatchRec& record, std::size_t block, const TRespackRec& pack) {
    // The size test must precede the look at Changes[0], which would not exist in an empty pack. A
    // true result silences only the no-undo-data warning; the hex tests still apply to the pack.
    if (block != 0 || !pack.Title.empty() || pack.Changes.size() != 1 || !pack.Changes[0].From.empty()) return false;
    const auto& sets = record.Data[0].Resmaps;
    return std::any_of(sets.begin(), sets.end(),
                       [&](const TResmapRec& set) { return set.Offset == pack.Changes[0].Offset; });
}

// A change that writes at least one byte, with the range of its To text. Change points into the
// record, which must outlive it.
struct Placed {
    ByteRange Range;
    Where At;
    const TChangeRec* Change;
};

// Bytes of a and b over the common part of their To ranges differ, for To (to) or From (!to).
bool Differ(const Placed& a, const Placed& b, bool to) {
    const HexText& x = to ? a.Change->To : a.Change->From;
    const HexText& y = to ? b.Change->To : b.Change->From;
    // The end is also cut to the lengths of the compared texts, as From may be shorter than To.
    // With 4 bytes at 0x10 and 4 at 0x12, the loop covers 0x12 and 0x13, which are bytes 2 and 3
    // of the first and 0 and 1 of the second. If either text is empty, the loop does not run and
    // nothing differs.
    const int64_t from = std::max(a.Range.Begin, b.Range.Begin);
    const int64_t end = std::min(
        {a.Range.End, b.Range.End, RangeOf(a.Change->Offset, x.size()).End, RangeOf(b.Change->Offset, y.size()).End});
    for (int64_t at = from; at < end; ++at)
        if (!SameHexByte(x, static_cast<std::size_t>(at - a.Range.Begin), y,
                         static_cast<std::size_t>(at - b.Range.Begin)))
            return true;
    return false;
}

void CheckOverlaps(const TPatchRec& record, std::vector<Placed> changes, std::vector<PendingFinding>& out) {
    // The sweep below needs ascending starts. Being stable, the sort keeps record order among
    // equal starts, so the finding goes to the change that comes later in the record.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Placed& a, const Placed& b) { return a.Range.Begin < b.Range.Begin; });
    std::vector<const Placed*> open;
    for (const Placed& later : changes) {
        // Ends are exclusive: a change ending at 0x14 does not meet one starting there. What stays
        // in open began no later and ends after this start, so each entry does overlap, and each
        // overlapping pair gets one finding.
        std::erase_if(open, [&](const Placed* p) { return p->Range.End <= later.Range.Begin; });
        for (const Placed* earlier : open) {
            const std::string name = ChangeName(record, later.At, *later.Change) + " overlaps the change at " +
                                     HexOffset(earlier->Change->Offset);
            // Different written bytes are tested first because they outweigh the rest; From is
            // compared only when the To bytes agree, and the warning remains for pairs where
            // neither differs.
            if (Differ(*earlier, later, true))
                Add(out, later.At, LintSeverity::Error, "overlap",
                    name + " and writes other bytes there, so the patch never shows as installed");
            else if (Differ(*earlier, later, false))
                Add(out, later.At, LintSeverity::Error, "overlap", name + " and expects other original bytes there");
            else
                Add(out, later.At, LintSeverity::Warning, "overlap", name + " with the same bytes");
        }
        // The pointers stay valid because changes is neither sorted nor resized after this loop
        // begins.
        open.push_back(&later);
    }
}

void CheckOptions(const TDataRec& block, std::size_t b, std::vector<PendingFinding>& out) {
    for (std::size_t k = 0; k < block.Options.size(); ++k) {
        const TOptionsType& option = block.Options[k];
        const Where at{Where::Kind::Option, b, kOwn, k};
        bool sameLength = true;
        for (std::size_t v = 0; v < option.Values.size(); ++v) {
            const auto name = [&] {
                // There may be fewer names than values; a value without a name is shown as an
                // empty quoted text.
                return Quoted(v < option.Names.size() ? option.Names[v] : std::string()) + " of the option " +
                       Quoted(option.Title);
            };
            CheckHexText(std::string_view(option.Values[v]), "the value ", name, at, out);
            // Lengths are compared in whole bytes, so "AB" and "ABC" count as equal here, and the
            // odd digit is left to CheckHexText. The flag can turn false only after a value was
            // seen, so front() is valid in the message below.
            sameLength = sameLength && option.Values[v].size() / 2 == option.Values.front().size() / 2;
        }
        if (!sameLength)
            Add(out, at, LintSeverity::Warning, "option-length-mismatch",
                "the option " + Quoted(option.Title) +
                    " has values of different lengths: the program reads back only " +
                    Bytes(static_cast<int64_t>(option.Values.front().size() / 2)) + ", as many as its first value has");
    }
}

// How many bytes of range the ranges cover; ranges sorted by Begin.
int64_t Covered(const ByteRange& range, const std::vector<ByteRange>& ranges) {
    int64_t covered = 0;
    // reached is the end of what has been counted, so overlapping ranges count once. For a range
    // of 0 to 30, the ranges 0 to 10 and 5 to 20 add 10 and then 10, giving 20.
    int64_t reached = range.Begin;
    for (const ByteRange& r : ranges) {
        // Sorted starts mean that no later range can reach back into this one.
        if (r.Begin >= range.End) break;
        const int64_t from = std::max(r.Begin, reached);
        const int64_t to = std::min(r.End, range.End);
        if (to > from) {
            covered += to - from;
            reached = to;
        }
    }
    return covered;
}

void CheckIconSets(const TDataRec& block, std::size_t b, std::vector<PendingFinding>& out) {
    // Only the changes of resource packs are gathered: a block's own changes do not count as
    // covering an icon set.
    std::vector<ByteRange> packs;
    for (const TRespackRec& pack : block.Respacks)
        for (const TChangeRec& change : pack.Changes) packs.push_back(RangeOf(change.Offset, change.To.size()));
    std::sort(packs.begin(), packs.end(), [](const ByteRange& x, const ByteRange& y) { return x.Begin < y.Begin; });
    for (std::size_t k = 0; k < block.Resmaps.size(); ++k) {
        const TResmapRec& set = block.Resmaps[k];
        // Without positive dimensions there is no area to cover. Two negative factors would even
        // multiply to a positive size.
        if (set.Width <= 0 || set.Height <= 0 || set.Count <= 0) continue;
        // The first factor is widened so that the product is formed in 64 bits. A set of 10 icons
        // of 16 by 16 takes 16 * 16 * 10 * 3 = 7680 bytes.
        const int64_t size = int64_t{set.Width} * set.Height * set.Count * 3;
        const int64_t covered = Covered({set.Offset, set.Offset + size}, packs);
        if (covered == size) continue;
        const std::string name = "the icon set " + Quoted(set.Title) + " at " + HexOffset(set.Offset) + " (" +
                                 Bytes(size) + ")";
        Add(out, {Where::Kind::IconSet, b, kOwn, k}, LintSeverity::Warning, "icon-set-uncovered",
            covered == 0 ? name + " is written by no resource pack: the patch only shows the icons the firmware has"
                         : name + " is written by the resource packs only in part (" + std::to_string(covered) +
                               " of " + std::to_string(size) + " bytes)");
    }
}

// Identification refers to the caller's vector, so the struct must not outlive it.
struct FirmwareFacts {
    int64_t Size;
    std::string IdHex;  // the identification bytes: the version text
    const std::vector<ByteRange>& Identification;
};

// The identification range whose bytes the hex text written at offset changes, if any.
template <typename Text>
const ByteRange* OverIdentification(int32_t offset, const Text& hexText, const FirmwareFacts& firmware) {
    // Touching the identification is no hit by itself; a byte must change. For an identification
    // at 0x100 and 4 bytes written at 0xFE, bytes 2 and 3 of the text are compared with bytes 0
    // and 1 of the version. The returned pointer leads into the identification vector.
    const ByteRange range = RangeOf(offset, hexText.size());
    for (const ByteRange& id : firmware.Identification)
        for (int64_t at = std::max(range.Begin, id.Begin); at < std::min(range.End, id.End); ++at)
            if (!SameHexByte(hexText, static_cast<std::size_t>(at - range.Begin), firmware.IdHex,
                             static_cast<std::size_t>(at - id.Begin)))
                return &id;
    return nullptr;
}

// The longest bytes written or expected at offset must lie inside the firmware; no text written
// there may change the identification bytes. name() names the element for a finding.
template <typename Name, typename Texts>
void CheckPlaced(Name&& name, int32_t offset, std::size_t longestHex, const Texts& written, const Where& at,
                 const FirmwareFacts& firmware, std::vector<PendingFinding>& out) {
    const ByteRange range = RangeOf(offset, longestHex);
    // An empty text takes no room and passes at whatever offset. Ending exactly at the size is
    // allowed: in a firmware of 0x1000 bytes, 4 bytes fit at 0xFFC but not at 0xFFD.
    if (range.End > range.Begin && (range.Begin < 0 || range.End > firmware.Size))
        Add(out, at, LintSeverity::Error, "outside-file",
            name() + " (" + Bytes(range.End - range.Begin) + ") lies outside the firmware (" + Bytes(firmware.Size) +
                ")");
    for (const auto& text : written) {
        if (const ByteRange* hit = OverIdentification(offset, text, firmware)) {
            // End is exclusive, so the message shows End - 1 as the last byte.
            Add(out, at, LintSeverity::Error, "over-identification",
                name() + " writes over the identification bytes at " + HexOffset(hit->Begin) + ".." +
                    HexOffset(hit->End - 1) + ": the firmware would no longer be recognised");
            // One hit is enough for an element, so an option with several offending values is
            // reported once.
            return;
        }
    }
}

}  // namespace

void CheckRecord(const TPatchRec& record, std::vector<PendingFinding>& out) {
    for (std::size_t b = 0; b < record.Data.size(); ++b) {
        const TDataRec& block = record.Data[b];
        // The list starts anew for each block, so changes of different data blocks are never
        // compared with each other.
        std::vector<Placed> placed;
        auto check = [&](const TChangeRec& change, std::size_t pack, std::size_t item, bool madeFromBitmaps) {
            const Where at{Where::Kind::Change, b, pack, item};
            CheckChange(record, at, change, madeFromBitmaps, out);
            const ByteRange range = RangeOf(change.Offset, change.To.size());
            // A change without a whole To byte writes nothing and cannot overlap. The pointer is
            // valid because check receives the record's own element by reference.
            if (range.End > range.Begin) placed.push_back({range, at, &change});
        };
        // Own changes go in before those of the packs, which gives the stable sort in
        // CheckOverlaps its record order.
        for (std::size_t k = 0; k < block.Changes.size(); ++k) check(block.Changes[k], kOwn, k, false);
        for (std::size_t p = 0; p < block.Respacks.size(); ++p) {
            const bool madeFromBitmaps = MadeFromBitmaps(record, b, block.Respacks[p]);
            for (std::size_t k = 0; k < block.Respacks[p].Changes.size(); ++k)
                check(block.Respacks[p].Changes[k], p, k, madeFromBitmaps);
        }
        CheckOverlaps(record, std::move(placed), out);
        CheckOptions(block, b, out);
        CheckIconSets(block, b, out);
    }
}

void CheckAgainstFirmware(const TPatchRec& record, const std::string& version, int64_t firmwareSize,
                          const std::vector<ByteRange>& identification, std::vector<PendingFinding>& out) {
    // The version is encoded as hex once, so that it can be compared byte by byte with the texts
    // of the changes.
    const FirmwareFacts firmware{firmwareSize, EncodeHexBytes(version), identification};
    for (std::size_t b = 0; b < record.Data.size(); ++b) {
        const TDataRec& block = record.Data[b];
        if (block.Firmware != version) continue;
        auto check = [&](const TChangeRec& change, std::size_t pack, std::size_t item) {
            const Where at{Where::Kind::Change, b, pack, item};
            const auto name = [&] { return ChangeName(record, at, change); };
            // From counts towards the length because its bytes are expected in the firmware too,
            // but only To is tested against the identification, as it is what gets written. The
            // span of one lets CheckPlaced loop over it as it does over option values.
            CheckPlaced(name, change.Offset, std::max(change.To.size(), change.From.size()),
                        std::span<const HexText>(&change.To, 1), at, firmware, out);
        };
        for (std::size_t k = 0; k < block.Changes.size(); ++k) check(block.Changes[k], kOwn, k);
        for (std::size_t p = 0; p < block.Respacks.size(); ++p)
            for (std::size_t k = 0; k < block.Respacks[p].Changes.size(); ++k)
                check(block.Respacks[p].Changes[k], p, k);
        for (std::size_t k = 0; k < block.Options.size(); ++k) {
            const TOptionsType& option = block.Options[k];
            std::size_t longest = 0;
            // The longest value decides whether the option fits, since whichever value is chosen
            // goes to the same offset.
            for (const std::string& value : option.Values) longest = std::max(longest, value.size());
            CheckPlaced([&] { return "the option " + Quoted(option.Title) + " at " + HexOffset(option.Offset); },
                        option.Offset, longest, option.Values, {Where::Kind::Option, b, kOwn, k}, firmware, out);
        }
    }
}

}  // namespace tessolan::lint
