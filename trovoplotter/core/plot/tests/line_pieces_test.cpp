// Breaking lines at gaps: the effective threshold and where pieces start.
#include <trovoplotter/core/plot/line_pieces.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace trovoplotter {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(EffectiveGapThreshold, IsTheLargerOfGapAndOneAndAHalfColumns) {
    // A 1.0 s column gives 1.5, which beats a gap of 0.1. A NaN on one side is ignored and the
    // other side decides.
    const struct {
        double gap, span, expected;
    } cases[] = {
        {0.1, 0.001, 0.1}, {0.1, 1.0, 1.5}, {nan, 1.0, 1.5}, {0.25, nan, 0.25}, {inf, 2.0, inf},
    };
    for (const auto& c : cases) EXPECT_EQ(effective_gap_threshold(c.gap, c.span), c.expected) << c.gap << " " << c.span;
    // NaN compares unequal to itself, so this case cannot sit in the table above.
    EXPECT_TRUE(std::isnan(effective_gap_threshold(nan, nan)));
}

TEST(BreakIntoPieces, StartsAPieceAfterEveryStepAboveTheThreshold) {
    struct Case {
        const char* what;
        std::vector<double> times;
        double threshold;
        std::vector<PointRange> expected;
    };
    // Ranges are half-open and together cover the points. Times 0, 1, 2.5, 3, 5 have steps 1, 1.5,
    // 0.5 and 2. With threshold 1 the second and fourth are too large, so pieces start at indices
    // 2 and 4.
    const std::vector<Case> cases = {
        {"no points, no pieces", {}, 1.0, {}},
        {"one point, one piece", {5}, 1.0, {{0, 1}}},
        {"a step equal to the threshold does not break", {0, 1, 2}, 1.0, {{0, 3}}},
        {"a larger step breaks before its point", {0, 1, 2.5, 3, 5}, 1.0, {{0, 2}, {2, 4}, {4, 5}}},
        {"a NaN step does not break", {0, nan, 7}, 1.0, {{0, 3}}},
        {"a NaN threshold never breaks", {0, 100}, nan, {{0, 2}}},
        {"a repeated point (thinning) does not break", {0, 0, 0.5, 0.5}, 0.25, {{0, 2}, {2, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<SeriesPoint> points;
        // The values are constant because the breaks depend on the times alone.
        for (double t : c.times) points.push_back({t, 1.0});
        EXPECT_EQ(break_into_pieces(points, c.threshold), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace trovoplotter
