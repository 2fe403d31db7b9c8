#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessolan {

// Calls work(index, state) for every index below count, spread over up to `threads` threads (this
// one included). Each thread makes its own State once and passes it to every call it makes, so a
// reused buffer needs no lock. Indexes are handed out in rising order; which thread takes which is
// not fixed, so work must write only what belongs to its index. The first exception thrown stops
// the handing out and is rethrown here once every thread is done.
template <typename State, typename Work>
void ParallelFor(std::size_t count, unsigned threads, Work work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto run = [&] {
        State state{};
        for (;;) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count || failed.load(std::memory_order_relaxed)) return;
            try {
                work(i, state);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    {
        std::vector<std::jthread> pool;
        const std::size_t wanted = threads > 1 ? std::min<std::size_t>(threads, count) : 1;
        try {
            for (std::size_t t = 1; t < wanted; ++t) pool.emplace_back(run);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started and this one do all the work.
        }
        run();
    }  // the pool is joined here
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tessolan
