// Legend labels: the value held at the hover time (the one the cursor table gives), the unit, the
// value's name, staleness, and series without points.
#include <trovoplotter/core/plot/legend_label.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace trovoplotter {
namespace {

// The default gap is infinite, so a held value goes stale only in a test that passes a gap of its
// own.
PlottedSeries series_of(const char* name, const char* unit, std::vector<SeriesPoint> points,
                        double gap = std::numeric_limits<double>::infinity()) {
    SignalSeries s;
    s.name = name;
    s.unit = unit;
    s.points.assign(points.begin(), points.end());
    s.gap_threshold = gap;
    return s;
}

TEST(LegendLabel, ShowsTheHeldValueAndTheUnit) {
    // The last value is too small for four decimals and prints as -0.0000: the sign survives the
    // rounding.
    const std::vector<SeriesPoint> points = {{1.0, 1500.0}, {2.0, 1234.5}, {3.0, -0.00004}};
    const struct {
        const char* unit;
        std::optional<double> hover;
        std::vector<SeriesPoint> points;
        const char* expected;
    } cases[] = {
        {"rpm", 1.5, points, "EngineSpeed: 1500.0000 [rpm]"},
        {"rpm", 1.9, points,
         "EngineSpeed: 1500.0000 [rpm]"},  // the last sample received, not the nearest
        {"", 2.0, points, "EngineSpeed: 1234.5000"},
        {"s", std::nullopt, points, "EngineSpeed [s]"},
        {"", std::nullopt, points, "EngineSpeed"},
        {"rpm", 0.5, points, "EngineSpeed: \u2014 [rpm]"},  // before the first sample
        {"rpm", 1.5, {}, "EngineSpeed: \u2014 [rpm]"},
        {"rpm", 8.0, points, "EngineSpeed: -0.0000 [rpm]"},
    };
    // The legend must not dim a value merely for being old. Hover time 8.0 is 5 s after the last
    // sample, yet the infinite gap keeps it fresh. A dash for a missing value is not dimmed
    // either.
    for (const auto& c : cases) {
        const LegendLabel label = legend_label(series_of("EngineSpeed", c.unit, c.points), c.hover);
        EXPECT_EQ(label.text, c.expected);
        EXPECT_FALSE(label.dimmed) << c.expected;
    }
}

TEST(LegendLabel, NamesTheValueAndDimsAStaleOne) {
    // With a gap of 1.5 s, hovering at 4.0 finds the sample of 2.0 to be 2 s old, hence stale. At
    // 6.5 the sample of 6.0 is 0.5 s old and the label is fresh again.
    PlottedSeries state = series_of("EngineState", "", {{1.0, 2.0}, {2.0, 3.0}, {6.0, 0.0}}, 1.5);
    state.value_names = {{0, "Off"}, {2, "Running"}, {3, "Stalled"}};
    const struct {
        std::optional<double> hover;
        const char* expected;
        bool dimmed;
    } cases[] = {
        {1.57, "EngineState: 2.0000 Running", false},
        {2.0, "EngineState: 3.0000 Stalled", false},
        {4.0, "EngineState: 3.0000 Stalled (stale)",
         true},  // inside the gap: not the value 2 s later
        {6.5, "EngineState: 0.0000 Off", false},
        {std::nullopt, "EngineState", false},
    };
    // Staleness shows twice, as a suffix in the text and as the dimmed flag, so both are compared.
    for (const auto& c : cases) {
        const LegendLabel label = legend_label(state, c.hover);
        EXPECT_EQ(label.text, c.expected);
        EXPECT_EQ(label.dimmed, c.dimmed) << c.expected;
    }
}

TEST(LegendLabel, SaysWhyASeriesHasNoPoints) {
    PlottedSeries absent = series_of("EngineSpeed", "rpm", {{1.0, 1.0}});
    // The series starts with a point at the hover time, so a label that still read the old points
    // would show a value here. The reason takes the place of both the value and the unit.
    clear_points(absent, SeriesStatus::Absent, "not in demo_no123.asc");
    EXPECT_EQ(legend_label(absent, 1.0).text, "EngineSpeed \u2014 not in demo_no123.asc");
    // An absent series is dimmed even when nothing is hovered, unlike a stale one, which needs a
    // hover time to be judged.
    EXPECT_TRUE(legend_label(absent, std::nullopt).dimmed);

    PlottedSeries computing = series_of("EngineSpeed", "rpm", {});
    // While computing, the label keeps the unit and shows the status in place of a value, even
    // though a hover time is given.
    clear_points(computing, SeriesStatus::Computing);
    EXPECT_EQ(legend_label(computing, 1.0).text, "EngineSpeed [rpm] \u2014 computing\u2026");
}

}  // namespace
}  // namespace trovoplotter
