#pragma once

#include <cstdint>

#include "text/errors.h"

namespace tessolan {

// Every byte position a read or write touches must be a valid signed 32-bit offset; anything else
// fails as a positioning error before the file is touched.
inline void CheckOffsetRange(int32_t offset, int64_t count) {
    if (offset < 0 || int64_t{offset} + (count > 0 ? count - 1 : 0) > INT32_MAX) throw InOutError(kErrNegativeSeek);
}

}  // namespace tessolan
