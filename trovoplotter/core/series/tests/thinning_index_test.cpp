// The thinning index: ranges and runs of blocks answered like a scan of the points, and its size.
#include <trovoplotter/core/testing/point_fixture.hpp>

#include <trovoplotter/core/series/thinning_index.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

namespace trovoplotter {
namespace {

using testing::nan;
using testing::random_series;
using testing::same_points;

TEST(ThinningIndex, AnswersRangesLikeAScan) {
    std::mt19937_64 rng(7);
    const ThinningIndexShape shapes[] = {{}, {2, 2}, {3, 3}, {1, 2}, {4, 5}};
    for (int trial = 0; trial < 300; ++trial) {
        const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 5000)(rng);
        const std::vector<SeriesPoint> points = random_series(rng, n);
        const ThinningIndex index = build_thinning_index(points, shapes[static_cast<std::size_t>(trial) % std::size(shapes)]);
        for (int query = 0; query < 50; ++query) {
            std::size_t begin = std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
            std::size_t end = std::uniform_int_distribution<std::size_t>(begin + 1, n)(rng);
            if (query == 0) {
                begin = 0;
                end = n;
            }
            const RangeExtremes fast = range_extremes(index, points, begin, end);
            const RangeExtremes slow = range_extremes_scan(points, begin, end);
            ASSERT_TRUE(same_points({fast.min, fast.max}, {slow.min, slow.max}))
                << "trial " << trial << " [" << begin << ", " << end << ")";
        }
    }
}

// Every run of whole finest blocks, folded from the index's levels, against the scan of its
// points; runs that start on a coarser block's edge reach the levels' edges with nothing left.
TEST(ThinningIndex, FoldsRunsOfWholeBlocksLikeTheirPoints) {
    std::mt19937_64 rng(5);
    const ThinningIndexShape shapes[] = {{4, 2}, {2, 3}, {1, 2}, {64, 16}};
    for (const ThinningIndexShape shape : shapes) {
        const std::vector<SeriesPoint> points = random_series(rng, 40 * shape.base_block + 3);
        const ThinningIndex index = build_thinning_index(points, shape);
        const std::size_t blocks = index.levels.front().blocks.size();
        for (std::size_t first = 0; first <= blocks; ++first) {
            for (std::size_t end = first; end <= blocks; ++end) {
                const RangeExtremes start(SeriesPoint{-1.0, first % 3 == 0 ? nan : 0.5});
                const RangeExtremes fast = fold_blocks(start, index, first, end);
                RangeExtremes slow = start;
                for (std::size_t i = first * shape.base_block; i < end * shape.base_block; ++i) slow.take(points[i]);
                ASSERT_TRUE(same_points({fast.min, fast.max}, {slow.min, slow.max}))
                    << "base " << shape.base_block << ", blocks [" << first << ", " << end << ")";
            }
        }
    }
}

// The vector pass over a run of points must pick what taking them one by one picks, whether the
// run comes after the fold or before it; the fold itself may hold NaN.
TEST(ThinningIndex, FoldsRunsOfPointsLikeOneByOne) {
    std::mt19937_64 rng(11);
    const auto one_by_one = [](RangeExtremes fold, const SeriesPoint* begin, const SeriesPoint* end) {
        for (const SeriesPoint* p = begin; p < end; ++p) fold.take(*p);
        return fold;
    };
    for (int trial = 0; trial < 3000; ++trial) {
        const std::size_t n = std::uniform_int_distribution<std::size_t>(2, 200)(rng);
        const std::vector<SeriesPoint> points = random_series(rng, n);
        const std::size_t split = std::uniform_int_distribution<std::size_t>(1, n - 1)(rng);
        const SeriesPoint* const begin = points.data();
        const SeriesPoint* const middle = begin + split;
        const SeriesPoint* const end = begin + n;
        const SeriesPoint start = trial % 4 == 0 ? SeriesPoint{-100.0, nan} : points.front();

        const RangeExtremes after = fold_points(RangeExtremes(start), middle, end);
        const RangeExtremes expected_after = one_by_one(RangeExtremes(start), middle, end);
        ASSERT_TRUE(same_points({after.min, after.max}, {expected_after.min, expected_after.max}))
            << "after, trial " << trial;

        const RangeExtremes later = one_by_one(RangeExtremes(start), middle, end);
        const RangeExtremes before = fold_points_before(begin, middle, later);
        // As if the run came first, then the fold's start point, then the rest.
        RangeExtremes expected_before = one_by_one(RangeExtremes(*begin), begin + 1, middle);
        expected_before.take(start);
        expected_before = one_by_one(expected_before, middle, end);
        ASSERT_TRUE(same_points({before.min, before.max}, {expected_before.min, expected_before.max}))
            << "before, trial " << trial;
    }
}

TEST(ThinningIndex, IsSmallAndIgnoredWhenBuiltForOtherPoints) {
    std::mt19937_64 rng(3);
    std::vector<SeriesPoint> points = random_series(rng, 100000);
    const ThinningIndex index = build_thinning_index(points);
    EXPECT_LT(index.memory_bytes(), points.size() * sizeof(SeriesPoint) * 5 / 100);
    EXPECT_FALSE(index.levels.empty());

    // A stale index (the series grew and nobody rebuilt it) must not pick positions from the old
    // points.
    const std::vector<SeriesPoint> longer = random_series(rng, 200000);
    EXPECT_FALSE(index.covers(longer));
    const RangeExtremes fast = range_extremes(index, longer, 0, longer.size());
    const RangeExtremes slow = range_extremes_scan(longer, 0, longer.size());
    EXPECT_TRUE(same_points({fast.min, fast.max}, {slow.min, slow.max}));
    EXPECT_TRUE(build_thinning_index({}).levels.empty());
}

}  // namespace
}  // namespace trovoplotter
