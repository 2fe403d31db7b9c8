/*
 * Adds up the hex digits a patch file has grown by and throws TessolanError when a further
 * addition would pass the limit. A refused addition leaves the total as it was.
 */
#include "patchdef/expansion_budget.h"

#include "text/errors.h"

namespace tessolan {

namespace {

// Two digits per byte, so 16 MiB allows 33554432 digits.
constexpr uint64_t kMaxDigits = 2 * uint64_t{kMaxExpandedBytes};

std::string PastTheLimit() {
    return "' grows the patch past " + std::to_string(kMaxExpandedBytes >> 20) + " MiB";
}

}  // namespace

bool ExpansionBudget::Take(uint64_t copies, uint64_t digits) noexcept {
    // Divided rather than multiplied, so no count can overflow.
    if (copies != 0 && digits > (kMaxDigits - m_digits) / copies) return false;
    // The test above bounds the product by what is left, so the total cannot pass kMaxDigits.
    m_digits += copies * digits;
    return true;
}

void ExpansionBudget::TakeEmbedded(std::string_view blockId, std::size_t references, std::size_t digits) {
    if (!Take(references, digits))
        throw TessolanError("Embedded block '" + VisibleText(blockId) + PastTheLimit() +
                            " (its bytes count once per reference)");
}

void ExpansionBudget::TakeBitmap(const std::string& path, uint64_t digits) {
    if (!Take(1, digits))
        throw TessolanError("Bitmap '" + VisibleText(path) + PastTheLimit() + " (its icon counts once per icon set)");
}

}  // namespace tessolan
