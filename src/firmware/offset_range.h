#pragma once

#include <cstdint>

#include "text/errors.h"

namespace tessolan {

// A write positions the file afresh before every byte, so every byte position it touches must be a
// valid signed 32-bit offset; anything else fails as a positioning error before the file is touched.
inline void CheckOffsetRange(int32_t offset, int64_t count) {
    if (offset < 0 || int64_t{offset} + (count > 0 ? count - 1 : 0) > INT32_MAX) throw InOutError(kErrNegativeSeek);
}

// A read positions the file once, at its start; from there it reads on, and bytes that are not
// there fail as a read beyond the end (100), not as a positioning error.
inline void CheckReadStart(int32_t offset) {
    if (offset < 0) throw InOutError(kErrNegativeSeek);
}

}  // namespace tessolan
