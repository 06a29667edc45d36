// Cursor readings: the point at or before the cursor, stale past the gap threshold, value names,
// and the table's rows and interval line.
#include <trovoplotter/core/plot/cursor_table.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trovoplotter {
namespace {

SignalSeries series_of(std::string name, std::string unit, std::vector<SeriesPoint> points, double gap) {
    SignalSeries s;
    s.name = std::move(name);
    s.unit = std::move(unit);
    s.points.assign(points.begin(), points.end());
    s.gap_threshold = gap;
    return s;
}

TEST(CursorTable, ReadsThePointAtOrBeforeTheCursorAndMarksItStalePastTheGapThreshold) {
    // A 10 ms message that stops between 0.03 and 1.0 s; gap threshold 0.1 s.
    const SignalSeries s = series_of("Speed", "km/h", {{0.0, 1}, {0.01, 2}, {0.02, 3}, {0.02, 4}, {0.03, 5}, {1.0, 6}}, 0.1);
    const struct {
        double time;
        std::optional<CursorReading> expected;
    } cases[] = {
        {-1.0, std::nullopt},                  // before the first point
        {0.0, CursorReading{0.0, 1, false}},   // on a point
        {0.015, CursorReading{0.01, 2, false}},  // the one before, not the nearer one after
        {0.02, CursorReading{0.02, 4, false}},   // the last of equal times
        {0.13, CursorReading{0.03, 5, false}},   // exactly the threshold old: not stale
        {0.5, CursorReading{0.03, 5, true}},     // older than the threshold
        {7.0, CursorReading{1.0, 6, true}},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_at(s, c.time), c.expected) << c.time;
    EXPECT_EQ(read_at(series_of("x", "", {}, 1.0), 1.0), std::nullopt);
    // One point: an infinite threshold, never stale.
    const SignalSeries lone = series_of("x", "", {{1.0, 3}}, std::numeric_limits<double>::infinity());
    EXPECT_EQ(read_at(lone, 1e9), (CursorReading{1.0, 3, false}));
}

TEST(CursorTable, RowsPerSeriesWithNamesStalenessAndTheDifference) {
    SignalSeries state = series_of("EngineState", "", {{0.0, 0}, {1.0, 2}, {2.0, 7}}, 5.0);
    state.value_names = {{0, "Off"}, {2, "Running"}};
    const SignalSeries speed = series_of("Speed", "km/h", {{0.0, 10}, {0.1, 20.5}}, 1.0);
    std::vector<PlotGroup> plots(2);
    plots[0].series = {state};
    plots[1].series = {speed};

    const std::vector<CursorRow> rows = cursor_rows(plots, 1.5, 2.5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].series, "EngineState");
    EXPECT_EQ(rows[0].at_a, "2.0000 Running");
    EXPECT_EQ(rows[0].at_b, "7.0000");
    EXPECT_EQ(rows[0].difference, "5.0000");
    EXPECT_EQ(rows[1].series, "Speed [km/h]");
    EXPECT_EQ(rows[1].at_a, "20.5000 (stale)");
    EXPECT_TRUE(rows[1].stale_a);
    EXPECT_EQ(rows[1].at_b, "20.5000 (stale)");

    // Only A set, and a cursor before all points.
    const std::vector<CursorRow> only_a = cursor_rows(plots, -1.0, std::nullopt);
    EXPECT_EQ(only_a[0].at_a, "-");
    EXPECT_EQ(only_a[0].at_b, "-");
    EXPECT_EQ(only_a[0].difference, "");
    EXPECT_TRUE(cursor_rows({}, 1.0, 2.0).empty());
}

TEST(CursorTable, IntervalBetweenTheCursors) {
    EXPECT_EQ(cursor_interval(1.0, 2.25, 3), "\u0394t = B \u2212 A = 1.250 s   1/\u0394t = 0.8 Hz");
    EXPECT_EQ(cursor_interval(2.0, 1.5, 1), "\u0394t = B \u2212 A = -0.5 s   1/\u0394t = -2 Hz");
    EXPECT_EQ(cursor_interval(2.0, 2.0, 0), "\u0394t = B \u2212 A = 0 s");
    EXPECT_EQ(cursor_interval(std::nullopt, 2.0, 3), "");
    EXPECT_EQ(cursor_interval(1.0, std::nullopt, 3), "");
}

}  // namespace
}  // namespace trovoplotter
