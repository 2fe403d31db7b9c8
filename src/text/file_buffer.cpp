#include "text/file_buffer.h"

namespace tessolan {

char* FileBuffer::Resize(std::size_t size) {
    if (size > m_capacity) {
        // The old contents need not survive, so both are never held at once.
        m_data.reset();
        m_capacity = 0;
        m_size = 0;
        m_data = std::make_unique_for_overwrite<char[]>(size);
        m_capacity = size;
    }
    m_size = size;
    return m_data.get();
}

}  // namespace tessolan
