#include "text/path_text.h"

namespace tessolan {

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::filesystem::path PathFromText(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

namespace {

// Above every code point, so that bytes of no character sort last.
constexpr char32_t kStrayByte = 0x110000;

// The simple upper-case form of the letters a name is likely to hold; every other character is
// its own. Case pairs that alternate within a block are told apart by the parity of the code.
char32_t UpperLetter(char32_t c) noexcept {
    const auto pairWithLowerOdd = [c] { return (c & 1) != 0 ? c - 1 : c; };
    const auto pairWithLowerEven = [c] { return (c & 1) == 0 ? c - 1 : c; };
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    if (c < 0x100) {
        if (c == 0xB5) return 0x39C;  // micro sign: capital mu
        if (c == 0xFF) return 0x178;  // y with diaeresis
        return c >= 0xE0 && c != 0xF7 ? c - 0x20 : c;
    }
    if (c < 0x180) {                             // Latin Extended-A
        if (c == 0x131) return 'I';              // dotless i
        if (c == 0x17F) return 'S';              // long s
        if (c == 0x138 || c == 0x149) return c;  // kra, n preceded by apostrophe: no capital
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return pairWithLowerEven();
        return c == 0x178 ? c : pairWithLowerOdd();
    }
    if (c >= 0x3AC && c <= 0x3CE) {  // Greek
        if (c == 0x3AC) return 0x386;
        if (c <= 0x3AF) return c - 0x25;
        if (c == 0x3C2) return 0x3A3;  // final sigma
        if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
        if (c == 0x3CC) return 0x38C;
        if (c >= 0x3CD) return c - 0x3F;
        return c;
    }
    if (c >= 0x400 && c <= 0x52F) {  // Cyrillic and its supplement
        if (c >= 0x430 && c <= 0x44F) return c - 0x20;
        if (c >= 0x450 && c <= 0x45F) return c - 0x50;  // ё and the other letters above я
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || c >= 0x4D0) return pairWithLowerOdd();
        if (c >= 0x4C1 && c <= 0x4CE) return pairWithLowerEven();
        if (c == 0x4CF) return 0x4C0;
        return c;
    }
    return c;
}

// The key of the character at text[i], moving i past it. A byte that begins no well-formed
// sequence (a stray continuation byte, an overlong form, a surrogate, a code above U+10FFFF, a
// sequence cut short) is taken alone.
char32_t NextKey(std::string_view text, std::size_t& i) noexcept {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return UpperLetter(lead);
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code = lead & 0x07u;
        least = 0x10000;
    }
    bool wellFormed = extra != 0 && text.size() - i > extra;
    for (std::size_t k = 1; wellFormed && k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        wellFormed = (next & 0xC0u) == 0x80u;
        code = code << 6 | (next & 0x3Fu);
    }
    if (!wellFormed || code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        ++i;
        return kStrayByte + lead;
    }
    i += extra + 1;
    return UpperLetter(code);
}

}  // namespace

bool LessPathNoCase(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = NextKey(a, i);
        const char32_t y = NextKey(b, j);
        if (x != y) return x < y;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    return a < b;
}

}  // namespace tessolan
