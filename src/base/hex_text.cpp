/*
 * Stores a text compactly: an even, nonzero number of upper-case hex digits is kept as bytes, half
 * the size, and other text as its characters. Assign chooses the form, Prepare or Reserve finds
 * room inside the object or in a heap block, and SetLength records length and form in m_meta.
 * Copies share a block through its reference count, so a writer reuses a block only as its sole
 * owner and otherwise leaves it. Readers test IsPacked and turn bytes back into digits only where
 * characters are needed.
 */
#include "base/hex_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

#include "text/hex_byte_text.h"
#include "text/text_utils.h"

namespace tessolan {

static_assert(sizeof(HexText) == 16, "a change holds three of them");

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The value of one upper-case hex digit, or 16 or more for any other character: '0'-'9' are
// 0x30-0x39 and 'A'-'F' 0x41-0x46, whatever else falls outside both windows.
inline unsigned UpperDigit(unsigned char c) noexcept {
    const unsigned digit = static_cast<unsigned>(c) - '0';
    const unsigned letter = static_cast<unsigned>(c) - 'A';
    return digit < 10 ? digit : (letter < 6 ? letter + 10 : 16);
}

// Eight characters at a time in one 64-bit word: texts of hundreds of kilobytes are common.
constexpr uint64_t kEachByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

uint64_t Load8(const char* p) noexcept {
    uint64_t word = 0;
    std::memcpy(&word, p, 8);
    return word;
}

// The high bit of each byte of word (all below 0x80) that lies in [lo, hi].
constexpr uint64_t InRange(uint64_t word, unsigned lo, unsigned hi) noexcept {
    // Adding 0x80 - lo sets a byte's high bit once it reaches lo; adding 0x7F - hi sets it once it
    // passes hi. With '0' to '9', '5' (0x35) gives 0x85 and 0x7B, so it is in; ':' (0x3A) gives
    // 0x8A and 0x80, so it is out.
    const uint64_t atLeastLo = word + kEachByte * (0x80 - lo);
    const uint64_t aboveHi = word + kEachByte * (0x7F - hi);
    return atLeastLo & ~aboveHi & kHighBits;
}

// Every byte of the word is an upper-case hex digit.
constexpr bool AllUpperDigits(uint64_t word) noexcept {
    // InRange needs bytes below 0x80; a larger one could carry into the next byte and falsify its
    // answer.
    if (word & kHighBits) return false;
    return (InRange(word, '0', '9') | InRange(word, 'A', 'F')) == kHighBits;
}

// Four bytes from eight upper-case digits, the first digit the high half of the first byte.
constexpr uint32_t PackWord(uint64_t word) noexcept {
    // '0'-'9' keep their low four bits; 'A'-'F' (0x41-0x46) add 9 to them.
    const uint64_t values = (word & (kEachByte * 0x0F)) + ((word >> 6) & kEachByte) * 9;
    // "1A2B3C4D" has become the values 1, 10, 2, 11, 3, 12, 4, 13, the first in the lowest byte.
    // Joining neighbours gives the lanes 0x001A, 0x002B, 0x003C, 0x004D, which the next two steps
    // close up to 0x4D3C2B1A.
    uint64_t pairs = ((values & 0x000F000F000F000FULL) << 4) | ((values >> 8) & 0x000F000F000F000FULL);
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFULL;
    return static_cast<uint32_t>(pairs | (pairs >> 16));
}

// The word's first byte is its lowest, as the packing above reads it.
constexpr bool kWordsWork = std::endian::native == std::endian::little;

bool IsPackable(std::string_view text) noexcept {
    // An odd last digit would have no partner. Lower case is refused further down because bytes
    // could not tell it from upper case.
    if (text.empty() || text.size() % 2 != 0) return false;
    std::size_t i = 0;
    for (; kWordsWork && i + 8 <= text.size(); i += 8)
        if (!AllUpperDigits(Load8(text.data() + i))) return false;
    for (; i < text.size(); ++i)
        if (UpperDigit(static_cast<unsigned char>(text[i])) > 15) return false;
    return true;
}

// Decodes a text IsPackable accepted.
void PackUpper(std::string_view text, char* out) noexcept {
    std::size_t i = 0;
    for (; kWordsWork && i + 8 <= text.size(); i += 8, out += 4) {
        const uint32_t bytes = PackWord(Load8(text.data() + i));
        for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((bytes >> (8 * k)) & 0xFF);
    }
    for (; i + 1 < text.size(); i += 2)
        *out++ = static_cast<char>((UpperDigit(static_cast<unsigned char>(text[i])) << 4) |
                                   UpperDigit(static_cast<unsigned char>(text[i + 1])));
}

void Unpack(std::string_view bytes, char* out) noexcept {
    for (const char b : bytes) {
        const auto v = static_cast<unsigned char>(b);
        *out++ = kDigits[v >> 4];
        *out++ = kDigits[v & 0x0F];
    }
}

uint32_t CheckedLength(std::size_t length) {
    // A change's text stands for at most 2^31 bytes; nothing longer is a text a patch could hold.
    if (length > (std::size_t{1} << 30) - 1) throw std::length_error("hex text too long");
    return static_cast<uint32_t>(length);
}

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

}  // namespace

HexText::Block* HexText::NewBlock(uint32_t capacity) {
    // Header and data are one allocation, rounded up to 16, so 37 bytes take 48. Capacity keeps
    // the size asked for, and a null owner marks memory from operator new.
    const std::size_t bytes = RoundUp(sizeof(Block) + capacity, 16);
    if (HexTextArena* arena = HexTextArena::Current()) {
        HexTextArena::Region* owner = nullptr;
        void* memory = arena->Allocate(bytes, owner);
        return new (memory) Block(capacity, owner);
    }
    return new (::operator new(bytes)) Block(capacity, nullptr);
}

void HexText::FreeBlock(Block* block) noexcept {
    // Owner is read before the destructor ends the block's life. It decides where the memory goes
    // back, whichever arena is current by now.
    HexTextArena::Region* owner = block->Owner;
    block->~Block();
    if (owner) {
        HexTextArena::Release(owner);
    } else {
        ::operator delete(block);
    }
}

HexText::Block* HexText::GetBlock() const noexcept {
    // Valid only while kHeapBit is set; otherwise the same bytes hold text.
    Block* block = nullptr;
    std::memcpy(&block, m_storage, sizeof block);  // NOLINT(bugprone-sizeof-expression): the pointer itself is stored
    return block;
}

void HexText::SetBlock(Block* block) noexcept {
    std::memcpy(m_storage, &block, sizeof block);  // NOLINT(bugprone-sizeof-expression): the pointer itself is stored
}

void HexText::SetLength(uint32_t length, bool packed) noexcept {
    // One form for each text: the empty text is never kept as bytes.
    m_meta = (m_meta & kHeapBit) | length | (packed && length > 0 ? kPackedBit : 0);
}

HexText& HexText::operator=(const HexText& other) noexcept {
    // Without this test a self-assignment could free the very block it is about to copy.
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

HexText& HexText::operator=(HexText&& other) noexcept {
    if (this != &other) {
        Release();
        MoveFrom(other);
    }
    return *this;
}

// The caller must have dropped its own block first, or that reference would be lost. Copying
// m_storage serves inline text and block pointer alike; relaxed order is enough since other's
// reference keeps the block alive.
void HexText::CopyFrom(const HexText& other) noexcept {
    std::memcpy(m_storage, other.m_storage, kSmall);
    m_meta = other.m_meta;
    if (IsHeap()) GetBlock()->Refs.fetch_add(1, std::memory_order_relaxed);
}

void HexText::MoveFrom(HexText& other) noexcept {
    std::memcpy(m_storage, other.m_storage, kSmall);
    m_meta = other.m_meta;
    other.m_meta = 0;
}

HexText& HexText::operator=(std::string_view text) {
    Assign(text);
    return *this;
}

void HexText::Release() noexcept {
    if (IsHeap()) {
        Block* block = GetBlock();
        // The release half publishes this owner's use of the block, and the acquire half lets the
        // last owner see all of it before freeing.
        if (block->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeBlock(block);
    }
    m_meta = 0;
}

// Makes room for new contents and returns where to write them; the old ones are given up. length
// counts stored bytes, so a packed text passes half its digits.
char* HexText::Prepare(uint32_t length, bool packed) {
    const bool ownBlock = IsHeap() && GetBlock()->Refs.load(std::memory_order_acquire) == 1;
    if (ownBlock && GetBlock()->Capacity >= length) {
        // Our own block is big enough: it is reused.
    } else if (length <= kSmall) {
        Release();
    } else {
        // Allocated before the old contents are let go, so a throw leaves the text as it was.
        Block* block = NewBlock(length);
        Release();
        SetBlock(block);
        m_meta = kHeapBit;
    }
    SetLength(length, packed);
    return Data();
}

// Unlike Prepare, this keeps contents, length and form. A shared block is copied even if it is big
// enough, so that appending cannot change another HexText.
char* HexText::Reserve(uint32_t capacity) {
    const bool ownBlock = IsHeap() && GetBlock()->Refs.load(std::memory_order_acquire) == 1;
    if ((!IsHeap() && capacity <= kSmall) || (ownBlock && GetBlock()->Capacity >= capacity)) return Data();
    Block* block = NewBlock(capacity);
    const std::string_view stored = Stored();
    if (!stored.empty()) std::memcpy(block->Data(), stored.data(), stored.size());
    const auto length = static_cast<uint32_t>(stored.size());
    const bool packed = IsPacked();
    Release();
    SetBlock(block);
    m_meta = kHeapBit;
    SetLength(length, packed);
    return block->Data();
}

bool HexText::Overlaps(std::string_view text) const noexcept {
    const std::string_view stored = Stored();
    return !text.empty() && !stored.empty() && text.data() < stored.data() + stored.size() &&
           stored.data() < text.data() + text.size();
}

void HexText::Assign(std::string_view text) {
    // A view into our own storage could be overwritten or freed by Prepare, so it is copied first.
    if (Overlaps(text)) {
        Assign(std::string(text));
        return;
    }
    const uint32_t length = CheckedLength(text.size());
    // "C0FF" becomes the two bytes C0 FF, while "c0ff" and "C0F" stay as characters.
    if (IsPackable(text)) {
        PackUpper(text, Prepare(length / 2, true));
    } else {
        char* data = Prepare(length, false);
        if (length > 0) std::memcpy(data, text.data(), length);
    }
}

HexText HexText::FromBytes(std::string_view bytes) {
    HexText text;
    const uint32_t length = CheckedLength(bytes.size());
    // The bytes are the packed form already, so nothing is encoded; empty input yields the plain
    // empty text, as SetLength drops the flag.
    char* data = text.Prepare(length, true);
    if (length > 0) std::memcpy(data, bytes.data(), length);
    return text;
}

std::string HexText::Text() const {
    if (!IsPacked()) return std::string(Stored());
    std::string text(size(), '0');
    Unpack(Stored(), text.data());
    return text;
}

std::string HexText::substr(std::size_t pos, std::size_t count) const {
    if (pos > size()) throw std::out_of_range("HexText::substr");
    // Clamping first also keeps a huge count from overflowing the sums below.
    count = std::min(count, size() - pos);
    if (!IsPacked()) return std::string(Stored().substr(pos, count));
    // Only the bytes the part touches are turned into digits.
    const std::size_t firstByte = pos / 2;
    // For pos 3 and count 4 this takes bytes 1 to 3, which give digits 2 to 7; skipping pos % 2 =
    // 1 of them leaves 3 to 6.
    const std::size_t endByte = (pos + count + 1) / 2;
    std::string digits(2 * (endByte - firstByte), '0');
    Unpack(Stored().substr(firstByte, endByte - firstByte), digits.data());
    return digits.substr(pos % 2, count);
}

HexText& HexText::operator+=(std::string_view text) {
    if (text.empty()) return *this;
    if (Overlaps(text)) return *this += std::string(text);
    const auto stored = static_cast<uint32_t>(Stored().size());
    const uint32_t capacity = IsHeap() ? GetBlock()->Capacity : kSmall;
    const auto grown = [&](uint32_t length) {
        // Growing to at least double keeps repeated appends from copying everything each time: a
        // capacity of 100 that needs 101 becomes 200.
        return length <= capacity ? capacity : std::max(length, CheckedLength(2 * std::size_t{capacity}));
    };
    if (IsPacked() && IsPackable(text)) {
        const uint32_t length = CheckedLength(std::size_t{stored} + text.size() / 2);
        PackUpper(text, Reserve(grown(length)) + stored);
        SetLength(length, true);
        return *this;
    }
    if (empty()) {
        Assign(text);
        return *this;
    }
    if (IsPacked()) {
        // Appending "C" to the packed "AB" falls back to three characters; a later "D" makes
        // "ABCD", which is packed again at the end of this method.
        Assign(Text() + std::string(text));
        return *this;
    }
    const uint32_t length = CheckedLength(std::size_t{stored} + text.size());
    std::memcpy(Reserve(grown(length)) + stored, text.data(), text.size());
    SetLength(length, false);
    // An odd digit completed by the new text: such a text is kept as bytes.
    if (IsPackable(Stored())) Assign(Text());
    return *this;
}

bool HexText::EqualsText(std::string_view text) const noexcept {
    if (!IsPacked()) return Stored() == text;
    if (text.size() != size()) return false;
    const std::string_view bytes = Stored();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto v = static_cast<unsigned char>(bytes[i]);
        if (text[2 * i] != kDigits[v >> 4] || text[2 * i + 1] != kDigits[v & 0x0F]) return false;
    }
    return true;
}

bool HexText::EqualIgnoringCase(const HexText& a, const HexText& b) noexcept {
    if (a.size() != b.size()) return false;
    if (a.IsPacked() && b.IsPacked()) return a.Stored() == b.Stored();
    if (!a.IsPacked() && !b.IsPacked()) {
        const std::string_view ta = a.Stored();
        const std::string_view tb = b.Stored();
        return std::equal(ta.begin(), ta.end(), tb.begin(),
                          [](char x, char y) { return UpCaseChar(x) == UpCaseChar(y); });
    }
    // A packed text is upper case already, so only the other side needs upper-casing.
    const std::string_view bytes = (a.IsPacked() ? a : b).Stored();
    // The sizes matched above, so other has two characters for each byte and the indexes stay
    // inside.
    const std::string_view other = (a.IsPacked() ? b : a).Stored();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto v = static_cast<unsigned char>(bytes[i]);
        if (UpCaseChar(other[2 * i]) != kDigits[v >> 4] || UpCaseChar(other[2 * i + 1]) != kDigits[v & 0x0F])
            return false;
    }
    return true;
}

std::string HexText::DecodedBytes() const {
    // The packed form is the decoded result itself; other text has to go through DecodeHexBytes.
    if (IsPacked()) return std::string(Stored());
    return DecodeHexBytes(Stored());
}

std::ostream& HexText::Print(std::ostream& out) const {
    return out << Text();
}

}  // namespace tessolan
