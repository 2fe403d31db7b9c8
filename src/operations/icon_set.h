#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "patchdef/icon_pixels.h"

namespace tessolan {

// One icon set of a patch, stepped through icon by icon. The pixels are the hex text of the
// resource-pack change that writes the set, three bytes per pixel, icon after icon without gaps,
// each icon row by row from the top.
struct IconSet {
    std::string IconName;   // the set's title, Windows-1251
    int32_t IconWidth = 0;  // of every icon, in pixels
    int32_t IconHeight = 0;
    uint8_t IconBpp = 0;  // shown only: the pixels are always three bytes each
    int32_t IconCount = 0;
    int32_t IconIndex = 0;   // the icon shown, from 1; 0 before the first one and for an uncovered set
    std::string IconPixels;  // from the first digit of the set's first pixel on
    bool Covered = false;    // some resource-pack change of the first data block writes the set's first byte
};

// Loads set iconNo of the first data block of patch patchIndex, with IconIndex 0. Its pixel text
// is the To text, from the set's first byte on, of the last resource-pack change (packs and their
// changes in order) whose written bytes include that byte. When the block has any resource-pack
// change, a set whose Count is 0 gets Count 1 in the catalogue record itself. A set that no change
// covers has no pixels and no icons. An index outside the catalogue throws std::out_of_range.
IconSet LoadIconSet(Catalogue& catalogue, int32_t patchIndex, int32_t iconNo);

// The next icon; after the last comes the first. An uncovered set stays at 0.
void StepIconForward(IconSet& set) noexcept;
// The previous icon; before the first comes the last.
void StepIconBack(IconSet& set) noexcept;

struct IconSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

// The size the shown icon is drawn at: the set's icon size; 0 x 0 for an uncovered set or one
// whose width or height is not positive. An icon larger than 4096 x 4096 pixels whose text is too
// short for it (only its last group may be cut to one digit) gets no surface: that throws the
// conversion error of its first group that fails, "'$'" when the text ends first.
IconSize IconPageSize(const IconSet& set);

// The pixels of the shown icon, row by row from the top, each row from the left, after the checks
// of IconPageSize (nothing for an uncovered set or an empty size). A two-digit group that is
// missing or not hexadecimal throws ConversionError of "$" and the group ("$" alone when the text
// has ended); the pixels decoded before it are then left in pixels.
void DecodeIconPage(const IconSet& set, std::vector<IconRgb>& pixels);

}  // namespace tessolan
