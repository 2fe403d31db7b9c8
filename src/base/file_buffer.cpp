#include "base/file_buffer.h"

#include <new>

#include "base/bulk_memory.h"

namespace tessolan {

namespace {

// A buffer up to this size is ordinary memory; a larger one is taken in whole large pages, which
// the next larger files fit into as well. Patch files are rarely that large: a large page is all in
// memory once touched, which for a smaller file would cost more than the faults it saves.
constexpr std::size_t kSmallBuffer = kBulkUnit;

}  // namespace

char* FileBuffer::Resize(std::size_t size) {
    if (size > m_capacity) {
        // The old contents need not survive, so both are never held at once.
        Free();
        if (size <= kSmallBuffer) {
            m_data = static_cast<char*>(::operator new(size));
            m_capacity = size;
        } else {
            const std::size_t capacity = (size + kBulkUnit - 1) / kBulkUnit * kBulkUnit;
            m_data = static_cast<char*>(AllocateBulk(capacity));
            m_capacity = capacity;
            m_bulk = true;
        }
    }
    m_size = size;
    return m_data;
}

void FileBuffer::Free() noexcept {
    if (m_bulk) {
        FreeBulk(m_data, m_capacity);
    } else {
        ::operator delete(m_data);
    }
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_bulk = false;
}

}  // namespace tessolan
