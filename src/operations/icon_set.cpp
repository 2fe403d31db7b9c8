#include "operations/icon_set.h"

#include <limits>

#include "text/errors.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

constexpr uint64_t kDigitsPerPixel = 6;
// The largest surface drawn for an icon whose text ends (or fails) before its last pixel.
constexpr uint64_t kMaxPartialIconPixels = uint64_t{4096} * 4096;

uint64_t SaturatingProduct(uint64_t a, uint64_t b) noexcept {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
    return a * b;
}

// Where the digits of the shown icon start in the pixel text, and how many it takes; saturated,
// so that sizes and counts that could never fit compare as too large instead of wrapping.
struct IconDigits {
    uint64_t Base = 0;
    uint64_t Count = 0;
};

IconDigits ShownIconDigits(const IconSet& set) noexcept {
    IconDigits digits;
    digits.Count = SaturatingProduct(
        SaturatingProduct(static_cast<uint64_t>(set.IconWidth), static_cast<uint64_t>(set.IconHeight)),
        kDigitsPerPixel);
    digits.Base = set.IconIndex < 1 ? 0 : SaturatingProduct(static_cast<uint64_t>(set.IconIndex) - 1, digits.Count);
    return digits;
}

// One two-digit group of the pixel text as a hexadecimal number. A group the text ends before, or
// one that is not hexadecimal, fails with the conversion error of "$" and the group; a group cut to
// one digit at the very end is read as that digit.
uint8_t ReadGroup(const std::string& pixels, uint64_t pos) {
    if (pos + 2 <= pixels.size()) {
        const int high = HexDigitValue(pixels[pos]);
        const int low = HexDigitValue(pixels[pos + 1]);
        if (high >= 0 && low >= 0) return static_cast<uint8_t>(high * 16 + low);
    }
    const std::string group = pos < pixels.size() ? pixels.substr(pos, 2) : std::string();
    return static_cast<uint8_t>(StrToInt("$" + group));
}

// The conversion error of the first group from pos on that fails, "'$'" when the text ends first.
[[noreturn]] void ThrowFirstFailingGroup(const std::string& pixels, uint64_t pos) {
    for (; pos < pixels.size(); pos += 2) ReadGroup(pixels, pos);
    throw ConversionError("$");
}

}  // namespace

IconSet LoadIconSet(Catalogue& catalogue, int32_t patchIndex, int32_t iconNo) {
    TDataRec& data = catalogue.PatchRecs.at(static_cast<std::size_t>(patchIndex)).Data.at(0);
    TResmapRec& record = data.Resmaps.at(static_cast<std::size_t>(iconNo));
    IconSet set;
    set.IconName = record.Title;
    set.IconWidth = record.Width;
    set.IconHeight = record.Height;
    set.IconBpp = record.Bpp;
    for (const TRespackRec& pack : data.Respacks) {
        for (const TChangeRec& change : pack.Changes) {
            if (record.Count == 0) record.Count = 1;
            const int64_t start = change.Offset;
            const int64_t end = start + static_cast<int64_t>(change.To.size() / 2);
            // Every covering change is looked at: the last one supplies the pixels.
            if (start <= record.Offset && record.Offset < end) {
                set.IconPixels = change.To.substr(static_cast<std::size_t>(2 * (record.Offset - start)));
                set.Covered = true;
            }
        }
    }
    set.IconCount = set.Covered ? record.Count : 0;
    return set;
}

void StepIconForward(IconSet& set) noexcept {
    if (!set.Covered) {
        set.IconIndex = 0;
        return;
    }
    if (set.IconIndex < 0) {
        set.IconIndex = set.IconCount;
    } else {
        ++set.IconIndex;
    }
    if (set.IconIndex > set.IconCount) set.IconIndex = 1;
}

void StepIconBack(IconSet& set) noexcept {
    // Two back and one forward, so that the wrap-around is the forward step's.
    set.IconIndex -= 2;
    StepIconForward(set);
}

IconSize IconPageSize(const IconSet& set) {
    if (!set.Covered) return {};
    // Nothing to draw; the labels still show the set.
    if (set.IconWidth <= 0 || set.IconHeight <= 0) return {};
    const IconDigits digits = ShownIconDigits(set);
    const uint64_t available = set.IconPixels.size();
    const bool whole = set.IconIndex >= 1 && digits.Base <= available && digits.Count - 1 <= available - digits.Base;
    const uint64_t area = SaturatingProduct(static_cast<uint64_t>(set.IconWidth),
                                            static_cast<uint64_t>(set.IconHeight));
    // A huge stated size with too short a text gets no surface: the failure is the one drawing
    // would have met first.
    if (!whole && area > kMaxPartialIconPixels) ThrowFirstFailingGroup(set.IconPixels, digits.Base);
    return {set.IconWidth, set.IconHeight};
}

void DecodeIconPage(const IconSet& set, std::vector<IconRgb>& pixels) {
    pixels.clear();
    const IconSize size = IconPageSize(set);
    const auto count = static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height);
    pixels.reserve(count);
    for (uint64_t pos = ShownIconDigits(set).Base; pixels.size() < count; pos += kDigitsPerPixel) {
        const uint8_t b1 = ReadGroup(set.IconPixels, pos);
        const uint8_t b2 = ReadGroup(set.IconPixels, pos + 2);
        const uint8_t b3 = ReadGroup(set.IconPixels, pos + 4);
        pixels.push_back(DecodeIconPixel(b1, b2, b3));
    }
}

}  // namespace tessolan
