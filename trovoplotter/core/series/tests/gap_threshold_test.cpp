// The gap threshold: upper median step times ten, total order for odd values, floor and infinity.
#include <trovoplotter/core/series/gap_threshold.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace trovoplotter {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double smallest_normal = 2.2250738585072014e-308;

double threshold_of(const std::vector<double>& times) {
    std::vector<SeriesPoint> points;
    for (double t : times) points.push_back({t, 0.0});
    return compute_gap_threshold(points);
}

TEST(ComputeGapThreshold, TenTimesTheUpperMedianStep) {
    struct Case {
        const char* what;
        std::vector<double> times;
        double expected;
    } const cases[] = {
        {"no points", {}, inf},
        {"one point", {5.0}, inf},
        {"two points", {0.0, 0.1}, 0.1 * 10.0},
        {"odd step count takes the median", {0, 1, 2, 3, 10}, 10},
        {"even step count takes the upper middle", {0, 1, 3}, 20},
        {"upper middle of four unequal steps", {0, 1, 3, 6, 10}, 30},
        {"order of steps does not matter", {0, 7, 8, 9, 10}, 10},
        {"equal times give the floor", {2, 2, 2, 2}, smallest_normal},
        {"mostly equal times give the floor", {0, 0, 0, 5}, smallest_normal},
        {"negative zero step gives the floor, not a signed zero", {0.0, -0.0}, smallest_normal},
        {"negative median step gives the floor", {3, 2, 1, 0}, smallest_normal},
        {"negative steps sort below positive", {0, -1, 4, 9}, 50},
        {"trailing NaN step sorts last", {0, 1, 2, 3, nan}, 10},
        {"NaN steps sort above infinity", {0, 1, nan, 3, 4, 5, 6}, 10},
        {"NaN median gives the floor", {0, nan, 1, 2}, smallest_normal},
        {"infinite median step", {0, inf}, inf},
        {"infinite steps sort below NaN", {0, inf, nan}, smallest_normal},
        {"huge step overflows to infinity", {-1.5e308, 1.5e308}, inf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(threshold_of(c.times), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace trovoplotter
