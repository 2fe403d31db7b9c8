#pragma once

#include <cstdint>

namespace tessolan {

// A colour as red, green and blue components; the UI turns it into its own colour type.
struct RgbColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// Backgrounds of listed patches and options.
inline constexpr RgbColor kInstalledColor{0xEE, 0xFF, 0xEE};  // light green: installed, nothing pending
inline constexpr RgbColor kPendingColor{0xFF, 0xCC, 0xCC};    // light red: a change is pending
inline constexpr RgbColor kNormalColor{0xF3, 0xF3, 0xF3};     // light grey: not installed, nothing pending

// Colours of the state text.
inline constexpr RgbColor kInstalledLabelColor{0, 128, 0};
inline constexpr RgbColor kNotInstalledLabelColor{255, 0, 0};

}  // namespace tessolan
