// The fork-join pool: every piece runs exactly once per run, runs follow each other cleanly, and a
// failing piece is reported after the others have finished.
#include <support/worker_pool.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(WorkerPool, RunsEveryPieceOnceInEveryRun) {
    for (const std::size_t workers : {0u, 1u, 3u}) {
        support::WorkerPool pool(workers);
        EXPECT_EQ(pool.parallelism(), workers + 1);
        for (const std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
            // Many short runs in a row: a worker that wakes late must not run a piece of the wrong run.
            for (int round = 0; round < 20; ++round) {
                std::vector<std::atomic<int>> calls(count);
                pool.run(count, [&](std::size_t i) { calls[i].fetch_add(1 + round); });
                for (std::size_t i = 0; i < count; ++i) {
                    ASSERT_EQ(calls[i].load(), 1 + round) << workers << " workers, piece " << i << " of " << count;
                }
            }
        }
    }
}

TEST(WorkerPool, RethrowsAFailureAfterEveryPieceHasFinished) {
    support::WorkerPool pool(2);
    std::atomic<int> finished{0};
    EXPECT_THROW(pool.run(50,
                          [&](std::size_t i) {
                              if (i == 3) throw std::runtime_error("piece 3");
                              finished.fetch_add(1);
                          }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 49);
    // The pool stays usable.
    finished = 0;
    pool.run(10, [&](std::size_t) { finished.fetch_add(1); });
    EXPECT_EQ(finished.load(), 10);
}

TEST(WorkerPoolDeathTest, APieceThatRunsItsOwnPoolIsCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out";
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            support::WorkerPool pool(1);
            pool.run(2, [&pool](std::size_t) { pool.run(1, [](std::size_t) {}); });
        },
        "own pool");
#endif
}

}  // namespace
