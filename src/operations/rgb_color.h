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

// Row backgrounds shared by the group list and the options list.
inline constexpr RgbColor kInstalledColor{0xEE, 0xFF, 0xEE};  // light green
inline constexpr RgbColor kPendingColor{0xFF, 0xCC, 0xCC};    // light red

// Font colours of the state label.
inline constexpr RgbColor kInstalledLabelColor{0, 128, 0};
inline constexpr RgbColor kNotInstalledLabelColor{255, 0, 0};

}  // namespace tessolan
