/*
 * Turns the tags, keys and values met in a patch definition into a filled TPatchRec. OnKey,
 * OnClosingTag and OnSelfClosingEnd move the reader flags, and OnKeyValue picks its action from
 * the key and those flags, often completing the element appended last. Elements that later values
 * must find again are held as indexes, because a pointer would dangle once its vector grows. A
 * From or To that names an embedded block is remembered until that block's data arrives, so a
 * block reaches just the references read before it. FinishFile belongs after the last key, when
 * the icon sets are complete.
 */
#include "patchdef/patch_semantics.h"

#include <optional>

#include "text/text_utils.h"
#include "text/texts.h"

namespace tessolan {

namespace {

// Matched exactly, letter case included; the rest of the text is the block id, taken as written.
constexpr std::string_view kEmbeddedPrefix = "embedded:";

}  // namespace

// onlyVersion is kept as a pointer, so the string behind it must live as long as this object, like
// the record.
PatchSemantics::PatchSemantics(TPatchRec& record, const std::string* onlyVersion)
    : m_record(record), m_onlyVersion(onlyVersion) {}

// Each name ends its own flag and leaves the others: closing "patchdata" does not end an open
// "respack" or "resmap". A name not listed changes nothing.
void PatchSemantics::OnClosingTag(std::string_view name) {
    if (name == "patchdata") {
        m_flags.InPatchData = false;
    } else if (name == "respack") {
        m_flags.InRespack = false;
    } else if (name == "resmap") {
        m_flags.InResmap = false;
    } else if (name == "options") {
        m_flags.InOptions = false;
    } else if (name == "embedded") {
        m_flags.InEmbedded = false;
    } else if (name == "changes") {
        m_flags.ItemOpen = false;
    }
}

// These sections are opened by the bare key, since a key that ends at ">" brings no OnKeyValue
// call. "patchdata firmware" and "respack title" carry a value and open their sections there
// instead.
void PatchSemantics::OnKey(std::string_view key) {
    if (key == "resmap") {
        m_flags.InResmap = true;
    } else if (key == "options") {
        m_flags.InOptions = true;
    } else if (key == "embedded") {
        m_flags.InEmbedded = true;
    }
}

// The remembered indexes (m_packChange, m_iconSet, m_option) are left as they are; the rows that
// use them also ask for ItemOpen or InList, so a stray "to" or "width" after the element's end is
// ignored.
void PatchSemantics::OnSelfClosingEnd() {
    m_flags.InAuthor = false;
    m_flags.ItemOpen = false;
    m_flags.InList = false;
}

// The rows are tried in this order; the first whose key matches and whose flags hold is performed,
// even when the record it writes to does not exist (then nothing happens).
void PatchSemantics::OnKeyValue(std::string_view key, std::string_view value) {
    PatchReaderFlags& f = m_flags;
    auto& data = m_record.Data;

    if (key == "info title") {
        m_record.Title = value;
    } else if (key == "id") {
        m_record.Id = value;
    } else if (key == "group") {
        m_record.Group = value;
    } else if (key == "version") {
        m_record.Version = value;
    } else if (key == "description short") {
        m_record.Description = value;
    } else if (key == "author nickname") {
        // InAuthor is raised together with a new entry, which is why the rows below can use
        // Authors.back() without testing for an empty list.
        f.InAuthor = true;
        m_record.Authors.emplace_back().Nickname = value;
    } else if (f.InAuthor && key == "fullname") {
        m_record.Authors.back().FullName = value;
    } else if (f.InAuthor && key == "status") {
        m_record.Authors.back().Status = value;
    } else if (f.InAuthor && key == "email") {
        m_record.Authors.back().Email = value;
    } else if (f.InAuthor && key == "www") {
        m_record.Authors.back().Www = value;
    } else if (f.InAuthor && key == "icq") {
        m_record.Authors.back().Icq = value;
    } else if (key == "patchdata firmware") {
        // The flag goes up together with a new block, so rows that ask for InPatchData need no
        // test for empty data.
        f.InPatchData = true;
        data.emplace_back().Firmware = value;
    } else if (key == "nord offset" && f.InPatchData && !f.InRespack && !f.InResmap) {
        // A change of the block itself. Inside a resource pack the conditions above fail and the
        // same key falls through to the InRespack row below.
        TChangeRec& change = data.back().Changes.emplace_back();
        f.ItemOpen = true;
        change.Offset = StrToInt(value);
    } else if ((key == "from" || key == "to") && f.InPatchData && f.ItemOpen && !f.InRespack && !f.InResmap) {
        if (!data.back().Changes.empty()) {
            // The position is the last change of the last block: for the second change of the
            // first block, key "to" gives {0, kNoIndex, 1, true}.
            SetChangeText({data.size() - 1, kNoIndex, data.back().Changes.size() - 1, key == "to"}, value);
        }
    } else if (key == "respack title") {
        if (!data.empty()) {
            f.InRespack = true;
            data.back().Respacks.emplace_back().Title = value;
        }
    } else if (key == "nord offset" && f.InRespack) {
        if (!data.empty() && !data.back().Respacks.empty()) {
            auto& changes = data.back().Respacks.back().Changes;
            changes.emplace_back();
            // Recorded before the offset is converted. IsTo is just a filler here; each "from" or
            // "to" sets it on its own copy.
            m_packChange = {data.size() - 1, data.back().Respacks.size() - 1, changes.size() - 1, false};
            changes.back().Offset = StrToInt(value);
            f.ItemOpen = true;
        }
    } else if ((key == "from" || key == "to") && f.InRespack && f.ItemOpen) {
        if (PackChange() != nullptr) {
            ChangeRef ref = m_packChange;
            ref.IsTo = key == "to";
            SetChangeText(ref, value);
        }
    } else if (key == "img offset" && f.InResmap) {
        if (!data.empty()) {
            auto& resmaps = data.back().Resmaps;
            resmaps.emplace_back();
            // The attributes that follow reach this icon set through m_iconSet, so it must be
            // renewed with every "img offset" or they would land in the previous set.
            m_iconSet = {data.size() - 1, resmaps.size() - 1};
            resmaps.back().Offset = StrToInt(value);
            f.ItemOpen = true;
        }
    } else if (key == "title" && f.ItemOpen && f.InResmap) {
        if (TResmapRec* set = IconSet()) set->Title = value;
    } else if (key == "width" && f.ItemOpen && f.InResmap) {
        if (TResmapRec* set = IconSet()) set->Width = StrToInt(value);
    } else if (key == "height" && f.ItemOpen && f.InResmap) {
        if (TResmapRec* set = IconSet()) set->Height = StrToInt(value);
    } else if (key == "count" && f.ItemOpen && f.InResmap) {
        if (TResmapRec* set = IconSet()) set->Count = StrToInt(value);
    } else if (key == "bpp" && f.ItemOpen && f.InResmap) {
        // Keeps the low eight bits: 24 stays 24, 256 becomes 0.
        if (TResmapRec* set = IconSet()) set->Bpp = static_cast<uint8_t>(StrToInt(value) & 0xFF);
    } else if (key == "check title" && f.InOptions) {
        if (!data.empty()) {
            // A check raises ItemOpen and a list raises InList. Both take "offset" and "type", but
            // "on" and "off" ask for ItemOpen and "values" asks for InList.
            AppendOption(value);
            f.ItemOpen = true;
        }
    } else if (key == "list title" && f.InOptions) {
        if (!data.empty()) {
            AppendOption(value);
            f.InList = true;
        }
    } else if (key == "offset" && ((f.InList && f.InOptions) || (f.ItemOpen && f.InOptions))) {
        if (TOptionsType* option = Option()) option->Offset = StrToInt(value);
    } else if (key == "type" && ((f.InList && f.InOptions) || (f.ItemOpen && f.InOptions))) {
        if (TOptionsType* option = Option()) option->ValueType = value;
    } else if (key == "values" && f.InList && f.InOptions) {
        if (TOptionsType* option = Option()) AppendListValues(*option, value);
    } else if ((key == "on" || key == "off") && f.ItemOpen && f.InOptions) {
        // Choices are added in the order the keys are written, so "off" before "on" puts
        // texts::kNo first.
        if (TOptionsType* option = Option()) AppendChoice(*option, key == "on" ? texts::kYes : texts::kNo, value);
    } else if (key == "block id" && f.InEmbedded) {
        // The id must come before "data": ResolveEmbedded looks references up by m_blockId, and
        // ItemOpen lets the "data" row match.
        m_blockId = value;
        f.ItemOpen = true;
    } else if (key == "data" && f.InEmbedded && f.ItemOpen) {
        ResolveEmbedded(value);
    }
}

// Null until a resource pack's first change. The pointer holds until the next append to a vector
// on its path, so it is fetched anew for each use.
TChangeRec* PatchSemantics::PackChange() {
    if (m_packChange.Data == kNoIndex) return nullptr;
    return &ChangeAt(m_packChange);
}

TResmapRec* PatchSemantics::IconSet() {
    if (m_iconSet.Data == kNoIndex) return nullptr;
    return &m_record.Data[m_iconSet.Data].Resmaps[m_iconSet.Item];
}

TOptionsType* PatchSemantics::Option() {
    if (m_option.Data == kNoIndex) return nullptr;
    return &m_record.Data[m_option.Data].Options[m_option.Item];
}

// Indexes are not checked. They keep naming the same change because the code here appends to these
// vectors and does not remove or reorder.
TChangeRec& PatchSemantics::ChangeAt(const ChangeRef& ref) {
    TDataRec& block = m_record.Data[ref.Data];
    if (ref.Pack == kNoIndex) return block.Changes[ref.Change];
    return block.Respacks[ref.Pack].Changes[ref.Change];
}

// Needs at least one data block, which the callers test. The new option becomes the one Option()
// returns.
void PatchSemantics::AppendOption(std::string_view title) {
    auto& options = m_record.Data.back().Options;
    options.emplace_back().Title = title;
    m_option = {m_record.Data.size() - 1, options.size() - 1};
}

// Names and Values grow together, so the same index in both describes one choice.
void PatchSemantics::AppendChoice(TOptionsType& option, std::string_view name, std::string_view value) {
    option.Names.emplace_back(name);
    option.Values.emplace_back(value);
}

void PatchSemantics::AppendListValues(TOptionsType& option, std::string_view value) {
    // Read at this moment, so "type" has to stand before "values" in the element for the "0x" to
    // be removed.
    const bool isInt32 = option.ValueType == "int32";
    std::size_t start = 0;
    // With type int32, "Low=0x0A;High=0x14;" gives the names Low and High with the values 0A and
    // 14. A piece without "=" gets an empty name, and an empty value adds no choice.
    while (start < value.size()) {
        std::size_t end = value.find(';', start);
        const bool last = end == std::string_view::npos;
        if (last) end = value.size();
        const std::string_view piece = value.substr(start, end - start);
        const std::size_t eq = piece.find('=');
        const std::string_view name = eq == std::string_view::npos ? std::string_view{} : piece.substr(0, eq);
        std::string_view text = eq == std::string_view::npos ? piece : piece.substr(eq + 1);
        if (isInt32 && text.starts_with("0x")) text.remove_prefix(2);
        AppendChoice(option, name, text);
        if (last) break;
        // A ";" that ends the value gives no empty piece after it; "" between two ";" does.
        start = end + 1;
        if (start == value.size()) break;
    }
}

HexText& PatchSemantics::TextAt(const ChangeRef& ref) {
    TChangeRec& change = ChangeAt(ref);
    return ref.IsTo ? change.To : change.From;
}

bool PatchSemantics::Kept(const ChangeRef& ref) const {
    // Without onlyVersion every block is kept; otherwise Firmware must equal it exactly, letter
    // case included.
    return !m_onlyVersion || m_record.Data[ref.Data].Firmware == *m_onlyVersion;
}

void PatchSemantics::SetChangeText(const ChangeRef& ref, std::string_view value) {
    // Remembered before the Kept test, so references in skipped blocks still reach the size count.
    // A skipped change keeps its place and Offset and just lacks this text.
    RememberReference(ref, value);
    if (Kept(ref)) TextAt(ref) = HexText(value);
}

void PatchSemantics::RememberReference(const ChangeRef& ref, std::string_view value) {
    if (!value.starts_with(kEmbeddedPrefix)) return;
    const auto id = value.substr(kEmbeddedPrefix.size());
    auto it = m_references.find(id);
    // The map is searched by view, and a string is built just for a new id. A text set twice to
    // the same reference is listed twice.
    if (it == m_references.end()) it = m_references.emplace(std::string(id), std::vector<ChangeRef>{}).first;
    it->second.push_back(ref);
}

void PatchSemantics::ResolveEmbedded(std::string_view data) {
    const auto it = m_references.find(std::string_view(m_blockId));
    if (it == m_references.end()) return;
    // Every reference counts, also one in a block whose texts are not kept or one replaced since,
    // so that a file is refused alike for whatever version it is read.
    m_budget.TakeEmbedded(m_blockId, it->second.size(), data.size());
    // Taken out before the loop because RememberReference below may add to m_references, even
    // under this same id. If block A's data is "embedded:B", each change moves to B's list and
    // waits there. A second block with the same id finds just the references added since.
    std::vector<ChangeRef> pending = std::move(it->second);
    m_references.erase(it);

    // Read once, when first needed; every change that refers to the block shares it.
    std::optional<HexText> text;
    const std::string reference = std::string(kEmbeddedPrefix) + m_blockId;
    for (const ChangeRef& ref : pending) {
        // Data that is itself a reference is resolved by a later block, as a text written so is.
        RememberReference(ref, data);
        if (!Kept(ref)) continue;
        // The text may have been replaced after it was remembered, or resolved already through a
        // duplicate entry; only a text that still is the reference is replaced.
        HexText& target = TextAt(ref);
        if (target != reference) continue;
        if (!text) text.emplace(data);
        target = *text;
    }
}

void PatchSemantics::FinishFile(BitmapIconCache& cache) {
    // front() below needs a block; a file without data blocks leaves the cache untouched.
    if (m_record.Data.empty()) return;
    for (TResmapRec& set : m_record.Data.front().Resmaps) {
        // Raised before CompleteResourceMaps runs, so that it meets no zero count in the first
        // block. Later blocks keep theirs.
        if (set.Count == 0) set.Count = 1;
    }
    CompleteResourceMaps(m_record, cache, m_budget);
}

namespace {

// Builds the result in one pass and does not search what it has put in, so a replacement that
// contains from cannot loop. from must not be empty: it would match at the same position forever.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string::npos) {
            break;
        }
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    // Copies what follows the last match, or the whole text when there was none.
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string DecodeDescription(std::string_view description) {
    std::string text(description);
    // The pattern is the two characters backslash and n, not a line break. The passes may run in
    // any order, since no replacement brings in a character that another pattern uses.
    ReplaceAll(text, "\\n", "\r\n");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&apos;", "'");
    ReplaceAll(text, "&quot;", "\"");
    return text;
}

}  // namespace tessolan
