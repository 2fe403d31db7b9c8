#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/hex_text.h"
#include "text/text_utils.h"

namespace tessolan {

// Two characters equal without regard to letter case; the plain comparison first, since nearly
// all characters compared are equal as they stand.
inline bool SameChar(char x, char y) {
    return x == y || UpCaseChar(x) == UpCaseChar(y);
}

// Whole hex byte texts equal without regard to letter case. Texts of resource packs run to
// hundreds of kilobytes, so equal ones are recognised by one block comparison.
inline bool SameHexText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
    return std::equal(a.begin(), a.end(), b.begin(), SameChar);
}

inline bool SameHexText(const HexText& a, const HexText& b) {
    return EqualNoCase(a, b);
}

// Byte i of one hex byte text equals byte j of another, letter case ignored; both must exist.
// A text is anything with the characters of std::string's [].
template <typename A, typename B>
bool SameHexByte(const A& a, std::size_t i, const B& b, std::size_t j) {
    return SameChar(a[2 * i], b[2 * j]) && SameChar(a[2 * i + 1], b[2 * j + 1]);
}
// Texts kept as bytes are upper case: their bytes compare as their digits would.
inline bool SameHexByte(const HexText& a, std::size_t i, const HexText& b, std::size_t j) {
    if (a.IsPacked() && b.IsPacked()) return a.Bytes()[i] == b.Bytes()[j];
    return SameChar(a[2 * i], b[2 * j]) && SameChar(a[2 * i + 1], b[2 * j + 1]);
}

// Bytes [i, i + count) of one hex byte text equal bytes [j, j + count) of another as written, found
// by one block comparison. False also where the two are kept in different forms, which only a
// comparison byte by byte can tell.
inline bool SameHexBytesAsWritten(const HexText& a, std::size_t i, const HexText& b, std::size_t j, std::size_t count) {
    if (count == 0) return true;
    if (a.IsPacked() != b.IsPacked()) return false;
    if (a.IsPacked()) return std::memcmp(a.Bytes().data() + i, b.Bytes().data() + j, count) == 0;
    return std::memcmp(a.Written().data() + 2 * i, b.Written().data() + 2 * j, 2 * count) == 0;
}

// Every character of the text is a hexadecimal digit (either case).
inline bool AllHexDigits(std::string_view text) {
    static constexpr auto kHex = [] {
        std::array<bool, 256> table{};
        for (unsigned char c = '0'; c <= '9'; ++c) table[c] = true;
        for (unsigned char c = 'a'; c <= 'f'; ++c) table[c] = table[c - 0x20] = true;
        return table;
    }();
    return std::all_of(text.begin(), text.end(), [](char c) { return kHex[static_cast<unsigned char>(c)]; });
}

}  // namespace tessolan
