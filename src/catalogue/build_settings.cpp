#include "catalogue/build_settings.h"

#include <algorithm>
#include <thread>

namespace tessolan {

unsigned BuildThreads(unsigned wanted) {
    // More threads than this gain nothing: reading then waits for the disk or the memory bus.
    constexpr unsigned kMaxThreads = 8;
    if (wanted == 0) wanted = std::max(1u, std::thread::hardware_concurrency());
    return std::min(wanted, kMaxThreads);
}

}  // namespace tessolan
