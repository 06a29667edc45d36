// Thinning to two points per column: the plain rule on small fixtures, and the indexed form against
// the plain one over random series, ranges and widths.
#include <trovoplotter/core/testing/point_fixture.hpp>

#include <trovoplotter/core/plot/plot_columns.hpp>
#include <trovoplotter/core/plot/thinning.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>
#include <trovoplotter/core/plot/visible_slice.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <algorithm>
#include <vector>

namespace trovoplotter {
namespace {

using testing::nan;
using testing::inf;
using testing::random_series;
using testing::same_points;

struct PlainCase {
    const char* what;
    std::vector<SeriesPoint> slice;
    double x0;
    double span;
    std::uint64_t columns;
    std::vector<SeriesPoint> expected;
};

TEST(ThinPlain, FollowsTheColumnRule) {
    const std::vector<PlainCase> cases = {
        {"at most two points per column is kept as it is",
         {{0, 5}, {0.1, 1}, {0.2, 7}, {1.5, 2}}, 0.0, 1.0, 2,
         {{0, 5}, {0.1, 1}, {0.2, 7}, {1.5, 2}}},
        {"minimum and maximum in time order, the maximum first when it is earlier",
         {{0.0, 3}, {0.1, 9}, {0.2, 1}, {0.3, 4}, {0.4, 2}}, 0.0, 1.0, 2,
         {{0.1, 9}, {0.2, 1}}},
        {"the point before the range falls into the first column",
         {{-0.5, 8}, {0.2, 1}, {0.4, 2}, {0.6, 3}, {1.2, 4}}, 0.0, 1.0, 2,
         {{-0.5, 8}, {0.2, 1}, {1.2, 4}, {1.2, 4}}},
        {"first of equal values; a single extreme point is given twice",
         {{0.0, 2}, {0.1, 2}, {0.2, 2}, {0.3, 2}, {0.4, 2}}, 0.0, 1.0, 2,
         {{0.0, 2}, {0.0, 2}}},
        {"equal times: the smaller value first even when the larger comes first",
         {{0.5, 9}, {0.5, 1}, {0.5, 5}, {0.5, 4}, {0.5, 3}}, 0.0, 1.0, 2,
         {{0.5, 1}, {0.5, 9}}},
        {"an empty column contributes nothing",
         {{0.1, 1}, {0.15, 1.5}, {0.2, 2}, {2.5, 3}, {2.6, 4}, {2.7, 0}, {2.8, 2}}, 0.0, 1.0, 3,
         {{0.1, 1}, {0.2, 2}, {2.6, 4}, {2.7, 0}}},
        {"points at or beyond the last edge are dropped",
         {{0.1, 1}, {0.2, 2}, {0.3, 3}, {0.4, 4}, {1.0, 9}, {1.1, -9}}, 0.0, 0.5, 2,
         {{0.1, 1}, {0.4, 4}}},
        {"NaN values count only in a column of nothing but NaN",
         {{0.0, nan}, {0.1, 3}, {0.2, nan}, {0.3, 1}, {1.1, nan}, {1.2, nan}}, 0.0, 1.0, 2,
         {{0.1, 3}, {0.3, 1}, {1.1, nan}, {1.1, nan}}},
        {"-0.0 and 0.0 are equal values: the first of them stays",
         {{0.0, -0.0}, {0.1, 0.0}, {0.2, 0.0}, {0.3, -0.0}, {0.4, -0.0}}, 0.0, 1.0, 2,
         {{0.0, -0.0}, {0.0, -0.0}}},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(same_points(thin_plain(c.slice, c.x0, c.span, c.columns), c.expected));
        // The indexed form over the same points, with an index fine enough to be used.
        const ThinningIndex index = build_thinning_index(c.slice, {2, 2});
        EXPECT_TRUE(same_points(thin_indexed(c.slice, index, {0, c.slice.size()}, c.x0, c.span, c.columns),
                                c.expected));
    }
}

double random_width(std::mt19937_64& rng, std::size_t n) {
    std::uniform_int_distribution<int> pick(0, 99);
    const int kind = pick(rng);
    if (kind < 4) return -3.0;
    if (kind < 8) return 0.4;
    if (kind < 12) return 1.0;
    if (kind < 16) return 2.9;
    if (kind < 19) return nan;
    if (kind < 22) return inf;
    if (kind < 25) return 1e300;
    if (kind < 30) return static_cast<double>(n) / 2.0;
    return std::uniform_real_distribution<double>(1.0, static_cast<double>(n) / 3.0 + 2.0)(rng);
}

TEST(ThinIndexed, GivesExactlyThePlainPoints) {
    std::mt19937_64 rng(20240611);
    const ThinningIndexShape shapes[] = {{}, {2, 2}, {3, 2}, {1, 3}, {5, 4}, {64, 8}};
    std::uniform_int_distribution<int> pick(0, 99);
    int thinned = 0;  // views that took the column path, so the comparison is not vacuous
    support::WorkerPool pool(3);
    for (int trial = 0; trial < 1500; ++trial) {
        const std::size_t n = pick(rng) < 10 ? std::uniform_int_distribution<std::size_t>(0, 4)(rng)
                              : pick(rng) < 90 ? std::uniform_int_distribution<std::size_t>(5, 3000)(rng)
                                               : std::uniform_int_distribution<std::size_t>(3000, 60000)(rng);
        const std::vector<SeriesPoint> points = random_series(rng, n);
        const ThinningIndexShape shape = shapes[static_cast<std::size_t>(trial) % std::size(shapes)];
        const ThinningIndex index = build_thinning_index(points, shape);

        // Ranges from well before the data to well after, sometimes on point times exactly.
        const double lo = n == 0 ? 0.0 : points.front().time;
        const double hi = n == 0 ? 1.0 : points.back().time;
        const double extent = hi - lo + 1.0;
        std::uniform_real_distribution<double> where(lo - 0.3 * extent, hi + 0.3 * extent);
        for (int view = 0; view < 6; ++view) {
            double x0 = where(rng);
            double x1 = where(rng);
            if (pick(rng) < 70 && x1 < x0) std::swap(x0, x1);
            if (n > 0 && pick(rng) < 15) x0 = points[std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)].time;
            if (pick(rng) < 10) {
                x0 = lo - 1.0;
                x1 = hi + 1.0;
            }
            const double width = random_width(rng, n);
            const std::uint64_t columns = column_count(width);
            const double span = column_span(x0, x1, columns);
            const PointRange slice = visible_slice(points, x0, x1);
            const std::span<const SeriesPoint> visible(points.data() + slice.begin, slice.size());

            SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n << " x0 " << x0 << " x1 " << x1
                                            << " width " << width << " shape " << shape.base_block << "/"
                                            << shape.fan_out);
            const auto plain = thin_plain(visible, x0, span, columns);
            const auto indexed = thin_indexed(points, index, slice, x0, span, columns);
            ASSERT_TRUE(same_points(indexed, plain));
            // Runs of columns thinned side by side and joined give the same points.
            ASSERT_TRUE(same_points(thin_indexed(points, index, slice, x0, span, columns, pool, 1), plain));
            if (slice.size() / 2 > columns) {
                ASSERT_LE(plain.size(), 2 * columns);
                ++thinned;
            }
        }
    }
    EXPECT_GT(thinned, 2500) << thinned;
}

TEST(ThinIndexed, IgnoresAnIndexBuiltForOtherPoints) {
    // A stale index (the series grew and nobody rebuilt it) must not pick positions from the old
    // points.
    std::mt19937_64 rng(3);
    const ThinningIndex index = build_thinning_index(random_series(rng, 100000));
    const std::vector<SeriesPoint> longer = random_series(rng, 200000);
    const PointRange all{0, longer.size()};
    const double x0 = longer.front().time;
    const double span = (longer.back().time - x0) / 500.0;
    EXPECT_TRUE(same_points(thin_indexed(longer, index, all, x0, span, 500), thin_plain(longer, x0, span, 500)));
}

}  // namespace
}  // namespace trovoplotter
