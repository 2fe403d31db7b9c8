/*
 * Holds a hex byte text in one of two forms: a non-empty, even-length text of upper-case digits is
 * packed to one byte per pair, and other texts are kept as written, so the exact characters can be
 * given back. Short contents sit inside the object, longer ones in a heap block that copies share
 * by reference count. Code that writes characters gets its room from Prepare, which gives up the
 * old contents, or Reserve, which keeps them; neither returns storage another object shares.
 * m_length counts stored characters, so it is half the digit count of a packed text.
 */
#include "patchdef/hex_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

#include "firmware/firmware_file.h"
#include "text/text_utils.h"

namespace tessolan {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Value of an upper-case hex digit, else -1: only those texts are stored as bytes.
constexpr std::array<int8_t, 256> kUpperDigitValue = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 16; ++i) table[static_cast<unsigned char>(kDigits[i])] = static_cast<int8_t>(i);
    return table;
}();

// The cast keeps characters above 0x7F from becoming negative indexes where char is signed.
int UpperDigit(char c) noexcept { return kUpperDigitValue[static_cast<unsigned char>(c)]; }

// Lower-case digits fail because packing would lose their case, an odd count because the last
// digit would fill only half a byte. An empty text passes, but Prepare then leaves the packed flag
// off.
bool IsPackable(std::string_view text) noexcept {
    if (text.size() % 2 != 0) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return UpperDigit(c) >= 0; });
}

// Decodes a text IsPackable accepted.
void Pack(std::string_view text, char* out) noexcept {
    // "3F" becomes 3 * 16 + 15 = 63.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        *out++ = static_cast<char>(UpperDigit(text[i]) * 16 + UpperDigit(text[i + 1]));
}

// out needs room for two digits per byte; no terminating zero is written.
void Unpack(std::string_view bytes, char* out) noexcept {
    for (const char b : bytes) {
        const auto v = static_cast<unsigned char>(b);
        *out++ = kDigits[v >> 4];
        *out++ = kDigits[v & 0x0F];
    }
}

uint32_t CheckedLength(std::size_t length) {
    // A change's text stands for at most 2^31 bytes; anything longer is no text a patch could hold.
    if (length > std::numeric_limits<uint32_t>::max() - 64) throw std::length_error("hex text too long");
    return static_cast<uint32_t>(length);
}

}  // namespace

HexText::HexText(const HexText& other) noexcept : m_small{} { *this = other; }

HexText::HexText(HexText&& other) noexcept : m_small{} { *this = std::move(other); }

HexText& HexText::operator=(const HexText& other) noexcept {
    if (this == &other) return *this;
    // If both objects share one block, other still holds its own reference, so this cannot free
    // it.
    Release();
    TakeStorage(other);
    if (m_heap) m_block->Refs.fetch_add(1, std::memory_order_relaxed);
    return *this;
}

HexText& HexText::operator=(HexText&& other) noexcept {
    if (this == &other) return *this;
    Release();
    TakeStorage(other);
    // The reference moves with the pointer and the count stays unchanged. Were m_heap left set,
    // other would later give up the same reference a second time.
    other.m_heap = false;
    other.m_length = 0;
    other.m_packed = false;
    return *this;
}

// Copies the fields without touching the reference count, which the copying caller raises itself.
// The object must have released its own storage before, or that reference would be lost.
void HexText::TakeStorage(const HexText& other) noexcept {
    if (other.m_heap) {
        m_block = other.m_block;
    } else {
        std::memcpy(m_small, other.m_small, other.m_length);
    }
    m_length = other.m_length;
    m_packed = other.m_packed;
    m_heap = other.m_heap;
}

HexText& HexText::operator=(std::string_view text) {
    Assign(text);
    return *this;
}

void HexText::Release() noexcept {
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder. The
    // acquire-release order makes the other holders' accesses complete before the block is freed.
    if (m_heap && m_block->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(m_block);
    m_heap = false;
    m_length = 0;
    m_packed = false;
}

// Returns room for length stored characters and sets length and form at once, so the caller must
// then fill all of it.
char* HexText::Prepare(uint32_t length, bool packed) {
    if (m_heap && m_block->Refs.load(std::memory_order_acquire) == 1 && m_block->Capacity >= length) {
        // Our own block is big enough: reuse it.
    } else if (length <= kSmall) {
        Release();
    } else {
        // Allocated before Release, so that a failed allocation leaves the old text intact.
        auto* block = static_cast<Block*>(::operator new(sizeof(Block) + length));
        block->Refs.store(1, std::memory_order_relaxed);
        block->Capacity = length;
        Release();
        m_block = block;
        m_heap = true;
    }
    m_length = length;
    // One form for each text: the empty text is never kept as bytes.
    m_packed = packed && length > 0;
    return m_heap ? m_block->Data() : m_small;
}

// Gives unshared storage of at least capacity characters with text, length and form kept. A shared
// block is copied even when it is large enough, since writing into it would change the other
// holders' texts. capacity must not be below m_length.
char* HexText::Reserve(uint32_t capacity) {
    const bool own = m_heap && m_block->Refs.load(std::memory_order_acquire) == 1;
    if ((!m_heap && capacity <= kSmall) || (own && m_block->Capacity >= capacity)) {
        return m_heap ? m_block->Data() : m_small;
    }
    auto* block = static_cast<Block*>(::operator new(sizeof(Block) + capacity));
    block->Refs.store(1, std::memory_order_relaxed);
    block->Capacity = capacity;
    std::memcpy(block->Data(), Stored().data(), m_length);
    // Release resets both fields, so they are saved across it.
    const uint32_t length = m_length;
    const bool packed = m_packed;
    Release();
    m_block = block;
    m_heap = true;
    m_length = length;
    m_packed = packed;
    return block->Data();
}

bool HexText::Overlaps(std::string_view text) const noexcept {
    const std::string_view stored = Stored();
    return !text.empty() && !stored.empty() && text.data() < stored.data() + stored.size() &&
           stored.data() < text.data() + text.size();
}

void HexText::Assign(std::string_view text) {
    // Prepare may free the characters text points at, or they may be overwritten while being read,
    // so they are copied out first. The copy lies elsewhere, so this repeats only once.
    if (Overlaps(text)) {
        Assign(std::string(text));
        return;
    }
    const uint32_t length = CheckedLength(text.size());
    if (IsPackable(text)) {
        Pack(text, Prepare(length / 2, true));
    } else {
        std::memcpy(Prepare(length, false), text.data(), length);
    }
}

HexText HexText::FromBytes(std::string_view bytes) {
    HexText text;
    std::memcpy(text.Prepare(CheckedLength(bytes.size()), true), bytes.data(), bytes.size());
    return text;
}

std::string HexText::Text() const {
    if (!m_packed) return std::string(Stored());
    std::string text(size(), '0');
    Unpack(Stored(), text.data());
    return text;
}

std::string HexText::substr(std::size_t pos, std::size_t count) const {
    if (pos > size()) throw std::out_of_range("HexText::substr");
    count = std::min(count, size() - pos);
    if (!m_packed) return std::string(Stored().substr(pos, count));
    // Only the bytes the part touches are turned into digits.
    const std::size_t firstByte = pos / 2;
    // Rounded up to take in a half-used last byte: from "ABCDEF", pos 1 and count 2 unpack bytes 0
    // and 1 to "ABCD", and the final cut gives "BC".
    const std::size_t endByte = (pos + count + 1) / 2;
    std::string digits(2 * (endByte - firstByte), '0');
    Unpack(Stored().substr(firstByte, endByte - firstByte), digits.data());
    return digits.substr(pos % 2, count);
}

HexText& HexText::operator+=(std::string_view text) {
    if (text.empty()) return *this;
    if (Overlaps(text)) return *this += std::string(text);
    if (m_packed && IsPackable(text)) {
        const uint32_t length = CheckedLength(std::size_t{m_length} + text.size() / 2);
        const uint32_t capacity = m_heap ? m_block->Capacity : kSmall;
        // Doubling a capacity that has run out keeps repeated appends from copying the text each
        // time.
        char* data = Reserve(length <= capacity ? capacity : std::max(length, CheckedLength(2 * std::size_t{capacity})));
        Pack(text, data + m_length);
        m_length = length;
        return *this;
    }
    // Packed "AB" plus "C" has to go back to digits and is kept as "ABC"; a later "D" completes
    // the pair and the text is packed again as AB CD.
    if (m_packed || (empty() && IsPackable(text))) {
        std::string whole = Text();
        whole += text;
        Assign(whole);
        return *this;
    }
    const uint32_t length = CheckedLength(std::size_t{m_length} + text.size());
    const uint32_t capacity = m_heap ? m_block->Capacity : kSmall;
    char* data = Reserve(length <= capacity ? capacity : std::max(length, CheckedLength(2 * std::size_t{capacity})));
    std::memcpy(data + m_length, text.data(), text.size());
    m_length = length;
    // An odd digit completed by the new text: such a text is kept as bytes.
    if (IsPackable(Stored())) Assign(Text());
    return *this;
}

// Letter case counts here: a packed text equals only its upper-case digits, which are compared
// pair by pair without building a string.
bool HexText::EqualsText(std::string_view text) const noexcept {
    if (!m_packed) return Stored() == text;
    if (text.size() != size()) return false;
    const std::string_view bytes = Stored();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto v = static_cast<unsigned char>(bytes[i]);
        if (text[2 * i] != kDigits[v >> 4] || text[2 * i + 1] != kDigits[v & 0x0F]) return false;
    }
    return true;
}

bool HexText::EqualIgnoringCase(const HexText& a, const HexText& b) noexcept {
    // Equal digit counts also keep the index 2 * i + 1 in range in the mixed comparison below.
    if (a.size() != b.size()) return false;
    if (a.IsPacked() && b.IsPacked()) return a.Bytes() == b.Bytes();
    if (!a.IsPacked() && !b.IsPacked()) {
        const std::string_view ta = a.Stored();
        const std::string_view tb = b.Stored();
        return std::equal(ta.begin(), ta.end(), tb.begin(), [](char x, char y) { return UpCaseChar(x) == UpCaseChar(y); });
    }
    // A packed text is upper case already, so only the other side needs upper-casing.
    const HexText& packed = a.IsPacked() ? a : b;
    const std::string_view other = (a.IsPacked() ? b : a).Stored();
    const std::string_view bytes = packed.Bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto v = static_cast<unsigned char>(bytes[i]);
        if (UpCaseChar(other[2 * i]) != kDigits[v >> 4] || UpCaseChar(other[2 * i + 1]) != kDigits[v & 0x0F]) return false;
    }
    return true;
}

std::string HexText::DecodedBytes() const {
    if (m_packed) return std::string(Stored());
    return DecodeHexBytes(Stored());
}

std::ostream& HexText::Print(std::ostream& out) const { return out << Text(); }

}  // namespace tessolan
