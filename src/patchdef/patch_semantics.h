#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "patchdef/bitmap_import.h"
#include "patchdef/expansion_budget.h"
#include "patchdef/patch_rec.h"
#include "patchdef/patch_tag_handler.h"

namespace tessolan {

// The reader's flags. Section flags outlive lines and self-closing ends; element flags do not.
struct PatchReaderFlags {
    bool InPatchData = false;
    bool InRespack = false;
    bool InResmap = false;
    bool InOptions = false;
    bool InEmbedded = false;
    bool InAuthor = false;
    bool ItemOpen = false;
    bool InList = false;
};

// Gives the keys of a patch definition file their meaning and fills record with them. Lives for one
// file; record must outlive it. OnKeyValue throws ConversionError for a number that does not convert,
// after the element its key appends is in the record, and TessolanError, before the block's data is
// given to any change, for an embedded block that grows the file past kMaxExpandedBytes. With
// onlyVersion given, the From and To texts of data blocks for other firmware versions are not kept
// (see LoadPatchText); they count towards that limit all the same.
class PatchSemantics : public PatchTagHandler {
public:
    explicit PatchSemantics(TPatchRec& record, const std::string* onlyVersion = nullptr);

    void OnClosingTag(std::string_view name) override;
    void OnKey(std::string_view key) override;
    void OnKeyValue(std::string_view key, std::string_view value) override;
    void OnSelfClosingEnd() override;
    bool InResmap() const override { return m_flags.InResmap; }

    // The end-of-file step: raises Count 0 to 1 in the first data block's icon sets, then completes
    // them from bitmaps, which count towards the same limit as the embedded blocks. Bitmap failures
    // throw InOutError, a bitmap past the limit TessolanError.
    void FinishFile(BitmapIconCache& cache);

    const PatchReaderFlags& Flags() const { return m_flags; }
    const std::string& BlockId() const { return m_blockId; }

private:
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

    // Where a change lives; Pack is kNoIndex for a block's own change.
    struct ChangeRef {
        std::size_t Data = kNoIndex;
        std::size_t Pack = kNoIndex;
        std::size_t Change = kNoIndex;
        bool IsTo = false;  // for an embedded reference: To rather than From
    };
    struct ItemRef {
        std::size_t Data = kNoIndex;
        std::size_t Item = kNoIndex;
    };

    TChangeRec* PackChange();
    TResmapRec* IconSet();
    TOptionsType* Option();
    TChangeRec& ChangeAt(const ChangeRef& ref);
    HexText& TextAt(const ChangeRef& ref);
    // Whether the change's texts are kept (its data block is for the version read, or any is).
    bool Kept(const ChangeRef& ref) const;

    void AppendOption(std::string_view title);
    void AppendListValues(TOptionsType& option, std::string_view value);
    void AppendChoice(TOptionsType& option, std::string_view name, std::string_view value);
    // Sets From or To of a change, remembering it when it is an embedded reference.
    void SetChangeText(const ChangeRef& ref, std::string_view value);
    void RememberReference(const ChangeRef& ref, std::string_view value);
    void ResolveEmbedded(std::string_view data);

    TPatchRec& m_record;
    const std::string* m_onlyVersion;
    PatchReaderFlags m_flags;
    ChangeRef m_packChange;
    ItemRef m_iconSet;
    ItemRef m_option;
    std::string m_blockId;
    // Changes whose From or To was set to "embedded:<id>", by id, those of data blocks whose texts
    // are not kept included; checked again when resolved because a later attribute may have
    // replaced the text.
    std::map<std::string, std::vector<ChangeRef>, std::less<>> m_references;
    ExpansionBudget m_budget;
};

// A patch description as text: "\n" becomes a line break (CR LF), "&gt;", "&apos;" and "&quot;"
// become their characters; every other sequence stays as written.
std::string DecodeDescription(std::string_view description);

}  // namespace tessolan
