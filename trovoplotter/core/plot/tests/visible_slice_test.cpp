// The visible part of a series, one point beyond each edge, and the plot's column count.
#include <trovoplotter/core/plot/plot_columns.hpp>
#include <trovoplotter/core/plot/visible_slice.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace trovoplotter {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<SeriesPoint> at_times(std::vector<double> times) {
    std::vector<SeriesPoint> points;
    for (double t : times) points.push_back({t, 0.0});
    return points;
}

TEST(VisibleSlice, TakesOnePointBeyondEachEdge) {
    const auto ten = at_times({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto repeated = at_times({0, 1, 1, 1, 2, 3});
    struct Case {
        const char* what;
        const std::vector<SeriesPoint>& points;
        double x0, x1;
        PointRange expected;
    };
    const Case cases[] = {
        {"between points", ten, 2.5, 5.5, {2, 7}},
        {"edges on points", ten, 2, 5, {1, 7}},
        {"everything", ten, -1, 100, {0, 10}},
        {"before all points: the first one", ten, -10, -5, {0, 1}},
        {"after all points: the last one", ten, 20, 30, {9, 10}},
        {"equal times at the left edge all count as visible", repeated, 1, 1.5, {0, 5}},
        {"equal times just left of the edge: only the last of them", repeated, 1.5, 2, {3, 6}},
        {"empty range", ten, 3, 3, {0, 0}},
        {"reversed range", ten, 5, 3, {0, 0}},
        {"NaN bound", ten, nan, 3, {0, 0}},
        {"no points", at_times({}), 0, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visible_slice(c.points, c.x0, c.x1), c.expected) << c.what;
    }
}

TEST(ColumnCount, RoundsDownSaturatesAndIsAtLeastOne) {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    const struct {
        double width;
        std::uint64_t expected;
    } cases[] = {
        {500.0, 500},       {2.7, 2},       {1.0, 1},           {0.9, 1},
        {0.0, 1},           {-5.0, 1},      {-inf, 1},          {nan, 1},
        {0x1p63, 1ULL << 63}, {0x1p64, largest}, {1e30, largest}, {inf, largest},
    };
    for (const auto& c : cases) EXPECT_EQ(column_count(c.width), c.expected) << c.width;
    EXPECT_EQ(column_span(10.0, 20.0, 4), 2.5);
}

}  // namespace
}  // namespace trovoplotter
