// The value at a time: the sample at or before it, held; stale past the gap threshold; its text.
#include <trovoplotter/core/plot/held_value.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace trovoplotter {
namespace {

SignalSeries series_of(std::vector<SeriesPoint> points, double gap) {
    SignalSeries s;
    s.points.assign(points.begin(), points.end());
    s.gap_threshold = gap;
    return s;
}

TEST(HeldValue, IsTheSampleAtOrBeforeTheTimeAndStalePastTheGapThreshold) {
    // A 10 ms message that stops between 0.03 and 1.0 s; gap threshold 0.1 s.
    const SignalSeries s =
        series_of({{0.0, 1}, {0.01, 2}, {0.02, 3}, {0.02, 4}, {0.03, 5}, {1.0, 6}}, 0.1);
    const struct {
        double time;
        std::optional<HeldValue> expected;
    } cases[] = {
        {-1.0, std::nullopt},                // before the first sample
        {0.0, HeldValue{0.0, 1, false}},     // on a sample
        {0.015, HeldValue{0.01, 2, false}},  // the one before, not the nearer one after
        {0.019, HeldValue{0.01, 2, false}},  // not a value between the two samples either
        {0.02, HeldValue{0.02, 4, false}},   // the last of equal times
        {0.13, HeldValue{0.03, 5, false}},   // exactly the threshold old: not stale
        {0.5, HeldValue{0.03, 5, true}},     // older than the threshold: inside a gap
        {7.0, HeldValue{1.0, 6, true}},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(held_value(s, c.time), c.expected) << c.time;
    EXPECT_EQ(held_value(series_of({}, 1.0), 1.0), std::nullopt);
    // One sample: an infinite threshold, never stale.
    const SignalSeries lone = series_of({{1.0, 3}}, std::numeric_limits<double>::infinity());
    EXPECT_EQ(held_value(lone, 1e9), (HeldValue{1.0, 3, false}));
}

TEST(HeldValue, TextHasFourDecimalsTheValueNameAndStaleness) {
    const std::vector<ValueName> names = {{0, "Off"}, {2, "Running"}};
    EXPECT_EQ(format_held_value(HeldValue{1.0, 2.0, false}, names), "2.0000 Running");
    EXPECT_EQ(format_held_value(HeldValue{1.0, 1234.5, true}, names), "1234.5000 (stale)");
    EXPECT_EQ(format_held_value(HeldValue{1.0, -0.00004, false}, {}), "-0.0000");
    EXPECT_EQ(format_held_value(std::nullopt, names), "\u2014");
}

}  // namespace
}  // namespace trovoplotter
