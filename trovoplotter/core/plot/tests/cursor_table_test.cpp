// The cursor table's rows (held values, staleness, value names, series without points) and its
// interval line.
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

TEST(CursorTable, RowsPerSeriesWithNamesStalenessAndTheDifference) {
    // The gap of 5 s keeps the last sample, at 2.0, fresh at both cursors. Value 7 is left out of
    // the names below, so its text is the bare number.
    SignalSeries state = series_of("EngineState", "", {{0.0, 0}, {1.0, 2}, {2.0, 7}}, 5.0);
    state.value_names = {{0, "Off"}, {2, "Running"}};
    const SignalSeries speed = series_of("Speed", "km/h", {{0.0, 10}, {0.1, 20.5}}, 1.0);
    std::vector<PlotGroup> plots(2);
    plots[0].series = {state};
    plots[1].series = {speed};

    // A at 1.5 holds the 2 received at 1.0 and B at 2.5 holds the 7 received at 2.0. The
    // difference is B minus A: 7 - 2 = 5.
    const std::vector<CursorRow> rows = cursor_rows(plots, 1.5, 2.5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].series, "EngineState");
    EXPECT_EQ(rows[0].at_a, "2.0000 Running");
    EXPECT_EQ(rows[0].at_b, "7.0000");
    EXPECT_EQ(rows[0].difference, "5.0000");
    EXPECT_EQ(rows[1].series, "Speed [km/h]");
    // The last speed sample, at 0.1, is 1.4 s old at A and 2.4 s old at B, both past the gap of
    // 1.0 s. A stale value is still shown, with a mark.
    EXPECT_EQ(rows[1].at_a, "20.5000 (stale)");
    EXPECT_TRUE(rows[1].stale_a);
    EXPECT_EQ(rows[1].at_b, "20.5000 (stale)");

    // Only A set, and a cursor before all points.
    const std::vector<CursorRow> only_a = cursor_rows(plots, -1.0, std::nullopt);
    // A lies before the first sample and B is not set. Both read as a dash, and without two values
    // there is no difference.
    EXPECT_EQ(only_a[0].at_a, "\u2014");
    EXPECT_EQ(only_a[0].at_b, "\u2014");
    EXPECT_EQ(only_a[0].difference, "");
    EXPECT_TRUE(cursor_rows({}, 1.0, 2.0).empty());

    // A series the shown log lacks keeps its row and reads nothing.
    PlottedSeries absent(speed);
    // With its points still there, the series would read 10 at A = 0.05, so the dash below comes
    // from clearing them.
    clear_points(absent, SeriesStatus::Absent, "not in b.asc");
    plots[1].series = {absent};
    const std::vector<CursorRow> with_absent = cursor_rows(plots, 0.05, 1.0);
    EXPECT_EQ(with_absent[1].series, "Speed [km/h]");
    EXPECT_EQ(with_absent[1].at_a, "\u2014");
    EXPECT_EQ(with_absent[1].difference, "");
}

TEST(CursorTable, IntervalBetweenTheCursors) {
    // The third argument sets the decimals of the interval, while the frequency is printed without
    // padding: 1 / 1.25 = 0.8.
    EXPECT_EQ(cursor_interval(1.0, 2.25, 3), "\u0394t = B \u2212 A = 1.250 s   1/\u0394t = 0.8 Hz");
    EXPECT_EQ(cursor_interval(2.0, 1.5, 1), "\u0394t = B \u2212 A = -0.5 s   1/\u0394t = -2 Hz");
    // A zero interval has no finite reciprocal, so the frequency part is dropped.
    EXPECT_EQ(cursor_interval(2.0, 2.0, 0), "\u0394t = B \u2212 A = 0 s");
    EXPECT_EQ(cursor_interval(std::nullopt, 2.0, 3), "");
    EXPECT_EQ(cursor_interval(1.0, std::nullopt, 3), "");
}

}  // namespace
}  // namespace trovoplotter
