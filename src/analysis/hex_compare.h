#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "text/text_utils.h"

namespace tessolan {

// Whole hex byte texts equal without regard to letter case.
inline bool SameHexText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return UpCaseChar(x) == UpCaseChar(y); });
}

// Byte i of one hex byte text equals byte j of another, letter case ignored; both must exist.
inline bool SameHexByte(std::string_view a, std::size_t i, std::string_view b, std::size_t j) {
    return UpCaseChar(a[2 * i]) == UpCaseChar(b[2 * j]) && UpCaseChar(a[2 * i + 1]) == UpCaseChar(b[2 * j + 1]);
}

}  // namespace tessolan
