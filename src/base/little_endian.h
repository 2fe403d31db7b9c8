#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessolan {

// The little-endian numbers and byte runs of the program's own files (the journal, the history).

inline void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void PutU64(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads little-endian numbers, length-prefixed texts and byte runs, refusing to run past the end.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}
    bool U8(uint8_t& value) { return Narrow(1, value); }
    bool U32(uint32_t& value) { return Narrow(4, value); }
    bool U64(uint64_t& value) { return Number(8, value); }
    bool I64(int64_t& value) { return Narrow(8, value); }
    bool Bytes(std::size_t count, std::string& out) {
        if (Left() < count) return false;
        out.assign(m_bytes.substr(m_pos, count));
        m_pos += count;
        return true;
    }
    // A u32 length, then that many bytes.
    bool Text(std::string& out) {
        uint32_t size = 0;
        return U32(size) && Bytes(size, out);
    }
    std::size_t Left() const { return m_bytes.size() - m_pos; }

private:
    template <class T>
    bool Narrow(std::size_t size, T& value) {
        uint64_t wide = 0;
        if (!Number(size, wide)) return false;
        value = static_cast<T>(wide);
        return true;
    }
    bool Number(std::size_t size, uint64_t& value) {
        if (Left() < size) return false;
        value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<uint64_t>(static_cast<unsigned char>(m_bytes[m_pos + i])) << (8 * i);
        m_pos += size;
        return true;
    }
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

}  // namespace tessolan
