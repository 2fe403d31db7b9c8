/*
 * Helpers for text held as single bytes: case folding and comparison, trimming, number parsing and
 * formatting, and conversion between Windows-1251 and UTF-8. UpCaseChar is the one folding rule
 * behind UpperText, EqualNoCase and LessNoCase, so all three agree on which letters match.
 * kHighHalf serves both conversions, indexed directly one way and inverted into a map the other
 * way. StrToInt reports bad input by throwing, while Utf8ToCp1251 puts '?' in its place.
 */
#include "text/text_utils.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "text/errors.h"

namespace tessolan {

// Bytes are read as Windows-1251, where the small letters 0xE0..0xFF lie 0x20 above their
// capitals, as in ASCII. The pair 0xB8 and 0xA8 (ё and Ё) lies apart and needs its own case. Other
// bytes come back unchanged.
char UpCaseChar(char c) noexcept {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) return static_cast<char>(b - 0x20);
    if (b == 0xB8) return static_cast<char>(0xA8);
    return c;
}

std::string UpperText(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = UpCaseChar(c);
    return result;
}

// Only the space character is trimmed; tabs and line breaks at the ends stay.
std::string TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // A text of spaces alone ends here, so the search for the last character below always finds
    // one.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Matches do not overlap, because the search resumes after the whole match: "aa" occurs twice in
// "aaaa" and once in "aaa".
int CountOccurrences(std::string_view pattern, std::string_view text) noexcept {
    // An empty pattern would match at the same place forever, as the search would never advance.
    if (pattern.empty() || text.empty()) return 0;
    int count = 0;
    for (auto pos = text.find(pattern); pos != std::string_view::npos; pos = text.find(pattern, pos + pattern.size()))
        ++count;
    return count;
}

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes decimal with an optional sign, or hex after "$", "x" or "0x". Leading spaces are skipped,
// but a trailing space is a bad digit and throws. A sign cannot precede a hex prefix: "-$10"
// throws. Each exception carries the whole text as given, leading spaces included.
int32_t StrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        prefix = 2;

    if (prefix != 0) {
        std::string_view digits = rest.substr(prefix);
        if (digits.empty()) throw ConversionError(std::string(text));
        uint64_t value = 0;
        for (char c : digits) {
            const int d = HexDigitValue(c);
            if (d < 0) throw ConversionError(std::string(text));
            value = value * 16 + static_cast<uint64_t>(d);
            // Checked after each digit, so value never exceeds 32 bits before the next
            // multiplication and cannot wrap, however long the text is.
            if (value > 0xFFFFFFFFull) throw ConversionError(std::string(text));
        }
        // The 32 bits are taken as they are, so "$FFFFFFFF" gives -1 and "$80000000" the smallest
        // int32_t.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    bool negative = false;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    // Reached by an empty text, by spaces alone and by a lone sign.
    if (rest.empty()) throw ConversionError(std::string(text));
    int64_t value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') throw ConversionError(std::string(text));
        value = value * 10 + (c - '0');
        // The limit is one above INT32_MAX, since the sign is applied only later and "-2147483648"
        // must pass.
        if (value > 0x80000000ll) throw ConversionError(std::string(text));
    }
    if (negative) value = -value;
    // Refuses the one value the loop lets through too far: 2147483648 without a minus.
    if (value > INT32_MAX) throw ConversionError(std::string(text));
    return static_cast<int32_t>(value);
}

bool EqualNoCase(std::string_view a, std::string_view b) noexcept {
    // Both ends are given, so texts of different length compare unequal instead of being read past
    // the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return UpCaseChar(x) == UpCaseChar(y); });
}

bool LessNoCase(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        const auto ua = static_cast<unsigned char>(UpCaseChar(a[i]));
        const auto ub = static_cast<unsigned char>(UpCaseChar(b[i]));
        if (ua != ub) return ua < ub;
    }
    // When one text is the beginning of the other, the shorter comes first.
    if (a.size() != b.size()) return a.size() < b.size();
    // Texts that differ only in case are ordered by their plain bytes, "A" before "a". So two
    // different texts never count as equivalent in a sorted container, though EqualNoCase may call
    // them equal.
    return a < b;
}

namespace {

// Code points of bytes 0x80..0xFF; 0x98 has no character and maps to U+0098 so that it survives a round trip.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Three bytes are the most needed, because the table's entries are 16 bits wide. For example,
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 are their own code points; the rest index the table from 0x80, so 0xC0
        // gives U+0410.
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kHighHalf[b - 0x80]});
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view text) {
    // Built once, on the first call, and only read afterwards.
    static const auto reverse = [] {
        std::unordered_map<char32_t, char> map;
        for (std::size_t i = 0; i < kHighHalf.size(); ++i) map.emplace(kHighHalf[i], static_cast<char>(0x80 + i));
        return map;
    }();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t cp = b;
        std::size_t len = 1;
        if (b >= 0xF0) {
            len = 4;
            cp = b & 0x07u;
        } else if (b >= 0xE0) {
            len = 3;
            cp = b & 0x0Fu;
        } else if (b >= 0xC0) {
            len = 2;
            cp = b & 0x1Fu;
        } else if (b >= 0x80) {
            // A continuation byte with no lead byte before it becomes one '?', and reading resumes
            // at the next byte.
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives a single '?' for all its remaining
        // bytes.
        if (i + len > text.size()) {
            out += '?';
            break;
        }
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        i += len;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto it = reverse.find(cp);
        // A character that has no Windows-1251 byte becomes one '?', however many UTF-8 bytes it
        // took.
        out += it == reverse.end() ? '?' : it->second;
    }
    return out;
}

namespace {

bool IsValidUtf8(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // i + extra is the index of the sequence's last byte, which must lie inside the text
        // before the loop below reads it.
        if (i + extra >= text.size() && extra > 0) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

// Each line is judged on its own, so a message may mix lines in UTF-8 with lines in Windows-1251.
// A line that is valid UTF-8 is kept as it is, plain ASCII among them; any other is converted from
// Windows-1251.
std::string FailureTextToUtf8(std::string_view text) {
    std::string out;
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        out += IsValidUtf8(line) ? std::string(line) : Cp1251ToUtf8(line);
        // The last line gets no break added. After a final '\n' one empty line is still visited,
        // so the text keeps its break and gains nothing.
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// Digits are written from the buffer's end backwards, lowest first, so no reversal is needed.
// Sixteen places hold any 64-bit value.
std::string HexDigits(uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[16];
    std::size_t n = sizeof buffer;
    // The body runs at least once, so 0 gives "0" and not an empty text.
    do {
        buffer[--n] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return std::string(buffer + n, sizeof buffer - n);
}

// The sign goes before the prefix: -16 gives "-0x10", not the two's complement digits.
std::string HexOffset(int64_t offset) {
    // The magnitude of the most negative value still fits the unsigned type.
    return offset < 0 ? "-0x" + HexDigits(0 - static_cast<uint64_t>(offset))
                      : "0x" + HexDigits(static_cast<uint64_t>(offset));
}

}  // namespace tessolan
