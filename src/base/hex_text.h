#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/hex_text_arena.h"

namespace tessolan {

// A hex byte text of a change (From, To, Current), read like a std::string but kept compact: a text
// of upper-case hex digits with two digits per byte, the form every firmware read gives and most
// patch files use, is stored as the bytes it stands for, in half the memory; any other text (lower
// case, an odd digit, an "embedded:" reference) is stored as written. Short values live inside the
// object; longer ones in a block that copies share, so an embedded block referenced by several
// changes, or a Current equal to its From, is held once. Copies are cheap and independent: a change
// to one copy never shows in another.
class HexText {
public:
    HexText() noexcept = default;
    HexText(std::string_view text) { Assign(text); }  // NOLINT(google-explicit-constructor): stands in for std::string
    HexText(const std::string& text) : HexText(std::string_view(text)) {}
    HexText(const char* text) : HexText(std::string_view(text)) {}
    HexText(const HexText& other) noexcept { CopyFrom(other); }
    HexText(HexText&& other) noexcept { MoveFrom(other); }
    HexText& operator=(const HexText& other) noexcept;
    HexText& operator=(HexText&& other) noexcept;
    HexText& operator=(std::string_view text);
    HexText& operator=(const std::string& text) { return *this = std::string_view(text); }
    HexText& operator=(const char* text) { return *this = std::string_view(text); }
    ~HexText() { Release(); }

    // The text of bytes as two upper-case digits each, without building that text first.
    static HexText FromBytes(std::string_view bytes);

    // Length of the text in characters, as std::string::size() gave it.
    std::size_t size() const noexcept { return IsPacked() ? 2 * std::size_t{Stored().size()} : Stored().size(); }
    bool empty() const noexcept { return (m_meta & kLengthMask) == 0; }
    std::string Text() const;
    operator std::string() const { return Text(); }  // NOLINT(google-explicit-constructor): for printing and copying
    std::string substr(std::size_t pos, std::size_t count = std::string::npos) const;
    HexText& operator+=(std::string_view text);

    // Character i of the text (i < size()), as std::string's [] gave it.
    char operator[](std::size_t i) const noexcept {
        if (!IsPacked()) return Stored()[i];
        const auto byte = static_cast<unsigned char>(Stored()[i / 2]);
        return "0123456789ABCDEF"[i % 2 ? byte & 0x0F : byte >> 4];
    }

    // Stored as the bytes an upper-case text stands for; then Bytes() gives them.
    bool IsPacked() const noexcept { return (m_meta & kPackedBit) != 0; }
    std::string_view Bytes() const noexcept { return IsPacked() ? Stored() : std::string_view{}; }
    // Stored as written otherwise; then Written() gives its characters.
    std::string_view Written() const noexcept { return IsPacked() ? std::string_view{} : Stored(); }

    // The text compared ordinally, as std::string's == did. Each text has one form, so comparing
    // forms and stored characters is enough.
    friend bool operator==(const HexText& a, const HexText& b) noexcept {
        return a.IsPacked() == b.IsPacked() && a.Stored() == b.Stored();
    }
    friend bool operator==(const HexText& a, std::string_view b) noexcept { return a.EqualsText(b); }
    friend bool operator==(const HexText& a, const std::string& b) noexcept { return a.EqualsText(b); }
    friend bool operator==(const HexText& a, const char* b) noexcept { return a.EqualsText(b); }

    // UpperText(a) == UpperText(b): hex digit texts compared without regard to letter case.
    friend bool EqualNoCase(const HexText& a, const HexText& b) noexcept { return EqualIgnoringCase(a, b); }
    // The number of bytes the text stands for, as HexByteCount gives it for its text.
    friend int32_t HexByteCount(const HexText& text) noexcept {
        return static_cast<int32_t>(std::min<std::size_t>(text.size() / 2, INT32_MAX));
    }
    // The bytes the text stands for, as DecodeHexBytes gives them for its text (ConversionError for
    // the first pair that is not two hex digits).
    friend std::string DecodeHexBytes(const HexText& text) { return text.DecodedBytes(); }
    friend std::ostream& operator<<(std::ostream& out, const HexText& text) { return text.Print(out); }

private:
    // Shared storage of a long text: a count of the copies that use it, then the characters.
    struct Block {
        Block(uint32_t capacity, HexTextArena::Region* owner) noexcept : Refs(1), Capacity(capacity), Owner(owner) {}
        std::atomic<uint32_t> Refs;
        uint32_t Capacity;
        HexTextArena::Region* Owner;  // null when the block came from operator new
        char* Data() noexcept { return reinterpret_cast<char*>(this + 1); }
    };
    static Block* NewBlock(uint32_t capacity);
    static void FreeBlock(Block* block) noexcept;
    static constexpr uint32_t kSmall = 12;  // characters kept inside the object
    static constexpr uint32_t kLengthMask = (uint32_t{1} << 30) - 1;
    static constexpr uint32_t kPackedBit = uint32_t{1} << 30;
    static constexpr uint32_t kHeapBit = uint32_t{1} << 31;

    bool IsHeap() const noexcept { return (m_meta & kHeapBit) != 0; }
    Block* GetBlock() const noexcept;
    void SetBlock(Block* block) noexcept;
    char* Data() noexcept { return IsHeap() ? GetBlock()->Data() : m_storage; }
    std::string_view Stored() const noexcept {
        return {IsHeap() ? GetBlock()->Data() : m_storage, m_meta & kLengthMask};
    }
    void SetLength(uint32_t length, bool packed) noexcept;
    void Assign(std::string_view text);
    // Room for length characters of the given form, not shared with any copy; keeps nothing.
    char* Prepare(uint32_t length, bool packed);
    // Makes the stored characters writable by this copy alone with room for capacity of them.
    char* Reserve(uint32_t capacity);
    void Release() noexcept;
    void CopyFrom(const HexText& other) noexcept;
    void MoveFrom(HexText& other) noexcept;
    bool EqualsText(std::string_view text) const noexcept;
    bool Overlaps(std::string_view text) const noexcept;
    static bool EqualIgnoringCase(const HexText& a, const HexText& b) noexcept;
    std::string DecodedBytes() const;
    std::ostream& Print(std::ostream& out) const;

    // The characters, or the block's address in the first eight bytes.
    alignas(8) char m_storage[kSmall] = {};
    uint32_t m_meta = 0;  // length in stored characters, and the form and storage bits
};

}  // namespace tessolan
