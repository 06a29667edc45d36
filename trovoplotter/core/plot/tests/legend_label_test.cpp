// Legend labels: the value nearest the hover time, four decimals, the unit suffix; empty plots.
#include <trovoplotter/core/plot/legend_label.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace trovoplotter {
namespace {

TEST(NearestPoint, PicksTheNearerNeighbourAndTheEarlierOnATie) {
    const std::vector<SeriesPoint> points = {{1.0, 10}, {2.0, 20}, {4.0, 40}, {4.0, 41}, {6.0, 60}};
    const struct {
        double time;
        std::optional<std::size_t> expected;
    } cases[] = {
        {1.5, 0},    // exactly halfway: the earlier point
        {1.6, 1},    // nearer the later point
        {1.4, 0},
        {2.0, 1},    // on a point
        {4.0, 2},    // on equal times: the first of them
        {5.0, 3},    // halfway between the last of equal times and the next
        {-7.0, 0},   // before all points: the first
        {99.0, 4},   // after all points: the last
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_point(points, c.time), c.expected) << c.time;
    EXPECT_EQ(nearest_point({}, 1.0), std::nullopt);
}

TEST(LegendLabel, ShowsTheHoveredValueAndTheUnit) {
    const std::vector<SeriesPoint> points = {{1.0, 1500.0}, {2.0, 1234.5}, {3.0, -0.00004}};
    const struct {
        const char* unit;
        std::optional<double> hover;
        std::vector<SeriesPoint> points;
        const char* expected;
    } cases[] = {
        {"rpm", 1.5, points, "EngineSpeed: 1500.0000 [rpm]"},
        {"rpm", 1.9, points, "EngineSpeed: 1234.5000 [rpm]"},
        {"", 1.9, points, "EngineSpeed: 1234.5000"},
        {"s", std::nullopt, points, "EngineSpeed [s]"},
        {"", std::nullopt, points, "EngineSpeed"},
        {"rpm", 1.5, {}, "EngineSpeed [rpm]"},
        {"rpm", 8.0, points, "EngineSpeed: -0.0000 [rpm]"},
    };
    for (const auto& c : cases) EXPECT_EQ(legend_label("EngineSpeed", c.unit, c.points, c.hover), c.expected);
}

TEST(LegendLabel, AddsTheNameOfTheHoveredValue) {
    const std::vector<SeriesPoint> points = {{1.0, 2.0}, {2.0, 5.0}, {3.0, 0.0}};
    const std::vector<ValueName> names = {{0, "Off"}, {2, "Running"}};
    const struct {
        const char* unit;
        std::optional<double> hover;
        const char* expected;
    } cases[] = {
        {"", 1.0, "EngineState: 2.0000 Running"},
        {"", 2.0, "EngineState: 5.0000"},  // a value without a name
        {"", 3.0, "EngineState: 0.0000 Off"},
        {"x", 1.0, "EngineState: 2.0000 [x] Running"},
        {"", std::nullopt, "EngineState"},
    };
    for (const auto& c : cases) EXPECT_EQ(legend_label("EngineState", c.unit, points, c.hover, names), c.expected);
}

}  // namespace
}  // namespace trovoplotter
