/*
 * Runs ParallelFor with several thread counts to check how indexes and per-thread states are
 * handed out, and that an exception thrown in the callback reaches the caller.
 */
#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace tessolan {
namespace {

TEST(ParallelForTest, EveryIndexOnceWithOneStatePerThread) {
    for (unsigned threads : {0u, 1u, 4u}) {
        std::vector<std::atomic<int>> calls(1000);
        std::atomic<int> states{0};
        struct Counted {
            int Uses = 0;
        };
        ParallelFor<Counted>(calls.size(), threads, [&](std::size_t i, Counted& state) {
            // Counts a state at its first use only, so the total is the number of states that were
            // given work.
            if (state.Uses++ == 0) ++states;
            ++calls[i];
        });
        for (const auto& c : calls) EXPECT_EQ(c.load(), 1) << threads << " threads";
        EXPECT_LE(states.load(), static_cast<int>(std::max(threads, 1u)));
    }
    ParallelFor<int>(0, 4, [](std::size_t, int&) { FAIL() << "called with nothing to do"; });
}

TEST(ParallelForTest, FailureRethrownAndNoIndexHandedOutAfterIt) {
    for (unsigned threads : {1u, 4u}) {
        std::atomic<int> after{0};
        EXPECT_THROW(ParallelFor<int>(1000, threads,
                                      [&](std::size_t i, int&) {
                                          if (i == 10) throw std::runtime_error("broken");
                                          if (i > 10) ++after;
                                      }),
                     std::runtime_error);
        // With four threads, others may already hold indexes above 10 when the throw comes, so
        // zero can be demanded of one thread only.
        if (threads == 1) {
            EXPECT_EQ(after.load(), 0);
        }
    }
}

}  // namespace
}  // namespace tessolan
