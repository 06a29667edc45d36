// Legend placement: the corner the lines cross least, counted in screen space, and a corner that
// is kept while no other is freer.
#include "../src/legend_placement.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace widgets {
namespace {

// A 100 x 100 data area showing plot coordinates 0..1 on x and on the left y axis, 0..2 on the
// right one (y up); legends of 30 x 20.
class LegendPlacement : public ::testing::Test {
protected:
    struct Line {
        std::vector<PlotPoint> points;
        int y_axis = 0;
        bool steps = false;
    };
    std::array<std::size_t, 4> crossings(const std::vector<Line>& lines) {
        state.points.clear();
        state.lines.clear();
        for (const Line& line : lines) {
            LineRecord record{0, 0, 0, state.points.size(), line.points.size()};
            record.y_axis = line.y_axis;
            record.steps = line.steps;
            state.lines.push_back(record);
            state.points.insert(state.points.end(), line.points.begin(), line.points.end());
        }
        return legend_corner_crossings(state, left, right, ImVec2(30.0f, 20.0f), data, 2.0f);
    }

    const ImRect data{ImVec2(0.0f, 0.0f), ImVec2(100.0f, 100.0f)};
    const PlotTransform left{PlotBounds{0.0, 1.0, 0.0, 1.0}, data.Min, data.Max};
    const PlotTransform right{PlotBounds{0.0, 1.0, 0.0, 2.0}, data.Min, data.Max};
    PlotContextState state;
};

TEST_F(LegendPlacement, CountsSegmentsAndLonePointsThatPassThroughEachCorner) {
    constexpr double gap = std::numeric_limits<double>::quiet_NaN();
    using Counts = std::array<std::size_t, 4>;  // TopLeft, TopRight, BottomLeft, BottomRight
    struct Case {
        const char* what;
        std::vector<Line> lines;
        Counts expected;
    };
    const std::vector<Case> cases = {
        {"a rising diagonal", {Line{{{0.0, 0.0}, {1.0, 1.0}}}}, {0, 1, 1, 0}},
        {"a line along the top", {Line{{{0.0, 0.95}, {0.5, 0.95}, {1.0, 0.95}}}}, {1, 1, 0, 0}},
        {"a lone point after a gap",
         {Line{{{0.0, 0.5}, {0.1, 0.5}, {gap, 0.0}, {0.9, 0.1}}}},
         {0, 0, 0, 1}},
        {"two lines",
         {Line{{{0.05, 0.05}, {0.1, 0.1}}}, Line{{{0.9, 0.9}, {0.95, 0.95}}}},
         {0, 1, 1, 0}},
        {"nothing", {}, {0, 0, 0, 0}},
        // Above the left axis's range, along the top of the right one's.
        {"a line on the right axis", {Line{{{0.0, 1.9}, {1.0, 1.9}}, 1}}, {1, 1, 0, 0}},
        // Along the bottom, then up the right side: the corner it turns in counts once.
        {"a step", {Line{{{0.05, 0.05}, {0.95, 0.95}}, 0, true}}, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(crossings(c.lines), c.expected) << c.what;
}

TEST(LegendCorner, FewestCrossingsWinsAndThePreviousCornerStaysOnATie) {
    using enum LegendCorner;
    struct Case {
        std::array<std::size_t, 4> crossings;
        std::optional<LegendCorner> previous;
        LegendCorner expected;
    };
    const std::vector<Case> cases = {
        {{3, 1, 2, 5}, std::nullopt, TopRight},
        {{0, 0, 0, 0}, std::nullopt, TopLeft},
        {{1, 0, 0, 0}, BottomRight, BottomRight},  // as free as the freest: no jump
        {{0, 2, 1, 1}, TopRight, TopLeft},         // another corner is freer
    };
    for (const Case& c : cases) EXPECT_EQ(choose_legend_corner(c.crossings, c.previous), c.expected);
}

TEST(LegendCorner, BoxSitsInItsCornerAMarginFromTheEdges) {
    const ImRect data(ImVec2(10.0f, 20.0f), ImVec2(110.0f, 220.0f));
    const ImRect box = legend_box(LegendCorner::BottomRight, ImVec2(30.0f, 40.0f), data, 4.0f);
    EXPECT_FLOAT_EQ(box.Max.x, 106.0f);
    EXPECT_FLOAT_EQ(box.Max.y, 216.0f);
    EXPECT_FLOAT_EQ(box.Min.x, 76.0f);
    const ImRect top_left = legend_box(LegendCorner::TopLeft, ImVec2(30.0f, 40.0f), data, 4.0f);
    EXPECT_FLOAT_EQ(top_left.Min.x, 14.0f);
    EXPECT_FLOAT_EQ(top_left.Min.y, 24.0f);
}

}  // namespace
}  // namespace widgets
