#include <algorithm>
#include <cstdio>
#include <string_view>

#include "analysis/hex_compare.h"
#include "analysis/lint_internal.h"
#include "firmware/firmware_file.h"

namespace tessolan::lint {

namespace {

constexpr std::string_view kEmbeddedPrefix = "embedded:";
constexpr std::size_t kShownDigits = 32;

void Add(std::vector<PendingFinding>& out, const Where& at, LintSeverity severity, const char* code,
         std::string message) {
    PendingFinding& pending = out.emplace_back();
    pending.Finding.Severity = severity;
    pending.Finding.Code = code;
    pending.Finding.Message = std::move(message);
    pending.At = at;
}

std::string Quoted(std::string_view text) {
    if (text.size() <= kShownDigits) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, kShownDigits)) + "...\"";
}

std::string Bytes(int64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// "the change at 0x1234", naming its resource pack and, when the file has several, its data block.
std::string ChangeName(const TPatchRec& record, const Where& at, const TChangeRec& change) {
    std::string name = "the change at " + HexOffset(change.Offset);
    if (at.Pack != kOwn) {
        const std::string& title = record.Data[at.Block].Respacks[at.Pack].Title;
        name += title.empty() ? std::string(" of the untitled resource pack") : " of the resource pack " + Quoted(title);
    }
    if (record.Data.size() > 1) name += " for the firmware " + Quoted(record.Data[at.Block].Firmware);
    return name;
}

// Appends not-hex or odd-length for one hex byte text; true when it has neither fault.
bool CheckHexText(std::string_view text, const std::string& what, const Where& at, std::vector<PendingFinding>& out) {
    const bool oddDigitIsHex = text.size() % 2 == 0 || IsHexByteText(std::string(1, text.back()) + "0");
    if (!IsHexByteText(text) || !oddDigitIsHex) {
        if (text.starts_with(kEmbeddedPrefix))
            Add(out, at, LintSeverity::Error, "not-hex",
                what + " names the embedded block " + Quoted(text.substr(kEmbeddedPrefix.size())) +
                    ", which the file does not hold");
        else
            Add(out, at, LintSeverity::Error, "not-hex", what + " is not hexadecimal: " + Quoted(text));
        return false;
    }
    if (text.size() % 2 == 0) return true;
    Add(out, at, LintSeverity::Error, "odd-length",
        what + " has an odd number of digits (" + std::to_string(text.size()) + "): its last digit is never written");
    return false;
}

void CheckChange(const TPatchRec& record, const Where& at, const TChangeRec& change, std::vector<PendingFinding>& out) {
    const std::string name = ChangeName(record, at, change);
    const bool fromSound = CheckHexText(change.From, "From of " + name, at, out);
    const bool toSound = CheckHexText(change.To, "To of " + name, at, out);
    if (!fromSound || !toSound) return;  // their lengths say nothing more
    if (change.From.empty() && !change.To.empty()) {
        Add(out, at, LintSeverity::Warning, "no-undo-data",
            name + " has no From bytes: removing the patch cannot put the original bytes back");
    } else if (!change.From.empty() && change.From.size() != change.To.size()) {
        Add(out, at, LintSeverity::Error, "length-mismatch",
            name + " has " + std::to_string(change.From.size()) + " digits of From but " +
                std::to_string(change.To.size()) + " of To: removing it does not restore what installing wrote");
    }
}

struct Placed {
    ByteRange Range;
    Where At;
    const TChangeRec* Change;
};

// Bytes of a and b over the common part of their To ranges differ, for To (to) or From (!to).
bool Differ(const Placed& a, const Placed& b, bool to) {
    const std::string& x = to ? a.Change->To : a.Change->From;
    const std::string& y = to ? b.Change->To : b.Change->From;
    const int64_t from = std::max(a.Range.Begin, b.Range.Begin);
    const int64_t end = std::min({a.Range.End, b.Range.End, RangeOf(a.Change->Offset, x.size()).End,
                                  RangeOf(b.Change->Offset, y.size()).End});
    for (int64_t at = from; at < end; ++at)
        if (!SameHexByte(x, static_cast<std::size_t>(at - a.Range.Begin), y, static_cast<std::size_t>(at - b.Range.Begin)))
            return true;
    return false;
}

void CheckOverlaps(const TPatchRec& record, std::vector<Placed> changes, std::vector<PendingFinding>& out) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Placed& a, const Placed& b) { return a.Range.Begin < b.Range.Begin; });
    std::vector<const Placed*> open;
    for (const Placed& later : changes) {
        std::erase_if(open, [&](const Placed* p) { return p->Range.End <= later.Range.Begin; });
        for (const Placed* earlier : open) {
            const std::string name = ChangeName(record, later.At, *later.Change) + " overlaps the change at " +
                                     HexOffset(earlier->Change->Offset);
            if (Differ(*earlier, later, true))
                Add(out, later.At, LintSeverity::Error, "overlap",
                    name + " and writes other bytes there, so the patch never shows as installed");
            else if (Differ(*earlier, later, false))
                Add(out, later.At, LintSeverity::Error, "overlap", name + " and expects other original bytes there");
            else
                Add(out, later.At, LintSeverity::Warning, "overlap", name + " with the same bytes");
        }
        open.push_back(&later);
    }
}

void CheckOptions(const TDataRec& block, std::size_t b, std::vector<PendingFinding>& out) {
    for (std::size_t k = 0; k < block.Options.size(); ++k) {
        const TOptionsType& option = block.Options[k];
        const Where at{Where::Kind::Option, b, kOwn, k};
        bool sameLength = true;
        for (std::size_t v = 0; v < option.Values.size(); ++v) {
            const std::string name = v < option.Names.size() ? option.Names[v] : std::string();
            CheckHexText(option.Values[v], "the value " + Quoted(name) + " of the option " + Quoted(option.Title), at, out);
            sameLength = sameLength && option.Values[v].size() / 2 == option.Values.front().size() / 2;
        }
        if (!sameLength)
            Add(out, at, LintSeverity::Warning, "option-length-mismatch",
                "the option " + Quoted(option.Title) + " has values of different lengths: the program reads back only " +
                    Bytes(static_cast<int64_t>(option.Values.front().size() / 2)) + ", as many as its first value has");
    }
}

// How many bytes of range the ranges cover; ranges sorted by Begin.
int64_t Covered(const ByteRange& range, const std::vector<ByteRange>& ranges) {
    int64_t covered = 0;
    int64_t reached = range.Begin;
    for (const ByteRange& r : ranges) {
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
    std::vector<ByteRange> packs;
    for (const TRespackRec& pack : block.Respacks)
        for (const TChangeRec& change : pack.Changes) packs.push_back(RangeOf(change.Offset, change.To.size()));
    std::sort(packs.begin(), packs.end(), [](const ByteRange& x, const ByteRange& y) { return x.Begin < y.Begin; });
    for (std::size_t k = 0; k < block.Resmaps.size(); ++k) {
        const TResmapRec& set = block.Resmaps[k];
        if (set.Width <= 0 || set.Height <= 0 || set.Count <= 0) continue;
        const int64_t size = int64_t{set.Width} * set.Height * set.Count * 3;
        const int64_t covered = Covered({set.Offset, set.Offset + size}, packs);
        if (covered == size) continue;
        const std::string name = "the icon set " + Quoted(set.Title) + " at " + HexOffset(set.Offset) + " (" + Bytes(size) + ")";
        Add(out, {Where::Kind::IconSet, b, kOwn, k}, LintSeverity::Warning, "icon-set-uncovered",
            covered == 0 ? name + " is written by no resource pack: the patch only shows the icons the firmware has"
                         : name + " is written by the resource packs only in part (" + std::to_string(covered) + " of " +
                               std::to_string(size) + " bytes)");
    }
}

// The hex text written at offset differs from the identification bytes (idHex) where the two meet.
bool WritesOverIdentification(int32_t offset, const std::string& hexText, const std::string& idHex,
                              const std::vector<ByteRange>& identification, ByteRange& hit) {
    const ByteRange range = RangeOf(offset, hexText.size());
    for (const ByteRange& idRange : identification) {
        for (int64_t at = std::max(range.Begin, idRange.Begin); at < std::min(range.End, idRange.End); ++at) {
            if (!SameHexByte(hexText, static_cast<std::size_t>(at - range.Begin), idHex,
                             static_cast<std::size_t>(at - idRange.Begin))) {
                hit = idRange;
                return true;
            }
        }
    }
    return false;
}

struct FirmwareFacts {
    int64_t Size;
    std::string IdHex;  // the identification bytes: the version text
    const std::vector<ByteRange>& Identification;
};

// The bytes from offset for the longest of the texts must lie inside the firmware; none of the
// texts written may change the identification bytes.
void CheckPlaced(const std::string& name, int32_t offset, const std::vector<const std::string*>& texts,
                 const std::vector<const std::string*>& written, const Where& at, const FirmwareFacts& firmware,
                 std::vector<PendingFinding>& out) {
    std::size_t longest = 0;
    for (const std::string* text : texts) longest = std::max(longest, text->size());
    const ByteRange range = RangeOf(offset, longest);
    if (range.End > range.Begin && (range.Begin < 0 || range.End > firmware.Size))
        Add(out, at, LintSeverity::Error, "outside-file",
            name + " (" + Bytes(range.End - range.Begin) + ") lies outside the firmware (" + Bytes(firmware.Size) + ")");
    for (const std::string* text : written) {
        ByteRange hit;
        if (!IsHexByteText(*text) || !WritesOverIdentification(offset, *text, firmware.IdHex, firmware.Identification, hit))
            continue;
        Add(out, at, LintSeverity::Error, "over-identification",
            name + " writes over the identification bytes at " + HexOffset(hit.Begin) + ".." + HexOffset(hit.End - 1) +
                ": the firmware would no longer be recognised");
        return;
    }
}

}  // namespace

std::string HexOffset(int64_t offset) {
    char buffer[24];
    if (offset < 0)
        std::snprintf(buffer, sizeof buffer, "-0x%llX", static_cast<unsigned long long>(-offset));
    else
        std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(offset));
    return buffer;
}

void CheckRecord(const TPatchRec& record, std::vector<PendingFinding>& out) {
    for (std::size_t b = 0; b < record.Data.size(); ++b) {
        const TDataRec& block = record.Data[b];
        std::vector<Placed> placed;
        auto check = [&](const TChangeRec& change, std::size_t pack, std::size_t item) {
            const Where at{Where::Kind::Change, b, pack, item};
            CheckChange(record, at, change, out);
            const ByteRange range = RangeOf(change.Offset, change.To.size());
            if (range.End > range.Begin) placed.push_back({range, at, &change});
        };
        for (std::size_t k = 0; k < block.Changes.size(); ++k) check(block.Changes[k], kOwn, k);
        for (std::size_t p = 0; p < block.Respacks.size(); ++p)
            for (std::size_t k = 0; k < block.Respacks[p].Changes.size(); ++k) check(block.Respacks[p].Changes[k], p, k);
        CheckOverlaps(record, std::move(placed), out);
        CheckOptions(block, b, out);
        CheckIconSets(block, b, out);
    }
}

void CheckAgainstFirmware(const TPatchRec& record, const std::string& version, int64_t firmwareSize,
                          const std::vector<ByteRange>& identification, std::vector<PendingFinding>& out) {
    const FirmwareFacts firmware{firmwareSize, EncodeHexBytes(version), identification};
    for (std::size_t b = 0; b < record.Data.size(); ++b) {
        const TDataRec& block = record.Data[b];
        if (block.Firmware != version) continue;
        auto check = [&](const TChangeRec& change, std::size_t pack, std::size_t item) {
            const Where at{Where::Kind::Change, b, pack, item};
            CheckPlaced(ChangeName(record, at, change), change.Offset, {&change.To, &change.From}, {&change.To}, at,
                        firmware, out);
        };
        for (std::size_t k = 0; k < block.Changes.size(); ++k) check(block.Changes[k], kOwn, k);
        for (std::size_t p = 0; p < block.Respacks.size(); ++p)
            for (std::size_t k = 0; k < block.Respacks[p].Changes.size(); ++k) check(block.Respacks[p].Changes[k], p, k);
        for (std::size_t k = 0; k < block.Options.size(); ++k) {
            const TOptionsType& option = block.Options[k];
            std::vector<const std::string*> values;
            for (const std::string& value : option.Values) values.push_back(&value);
            CheckPlaced("the option " + Quoted(option.Title) + " at " + HexOffset(option.Offset), option.Offset, values,
                        values, {Where::Kind::Option, b, kOwn, k}, firmware, out);
        }
    }
}

}  // namespace tessolan::lint
