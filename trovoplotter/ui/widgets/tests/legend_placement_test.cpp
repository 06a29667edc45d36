// Legend placement: the corner the lines cross least, counted in screen space, and a corner that
// is kept while no other is freer.
#include "../src/legend_placement.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace widgets {
namespace {

// A 100 x 100 data area showing plot coordinates 0..1 on both axes (y up); legends of 30 x 20.
class LegendPlacement : public ::testing::Test {
protected:
    std::array<std::size_t, 4> crossings(const std::vector<std::vector<PlotPoint>>& lines) {
        state.points.clear();
        state.lines.clear();
        for (const auto& line : lines) {
            state.lines.push_back(LineRecord{0, 0, 0, state.points.size(), line.size()});
            state.points.insert(state.points.end(), line.begin(), line.end());
        }
        return legend_corner_crossings(state, transform, ImVec2(30.0f, 20.0f), data, 2.0f);
    }

    const ImRect data{ImVec2(0.0f, 0.0f), ImVec2(100.0f, 100.0f)};
    const PlotTransform transform{PlotBounds{0.0, 1.0, 0.0, 1.0}, data.Min, data.Max};
    PlotContextState state;
};

TEST_F(LegendPlacement, CountsSegmentsAndLonePointsThatPassThroughEachCorner) {
    constexpr double gap = std::numeric_limits<double>::quiet_NaN();
    using Counts = std::array<std::size_t, 4>;  // TopLeft, TopRight, BottomLeft, BottomRight
    struct Case {
        const char* what;
        std::vector<std::vector<PlotPoint>> lines;
        Counts expected;
    };
    const std::vector<Case> cases = {
        {"a rising diagonal", {{{0.0, 0.0}, {1.0, 1.0}}}, {0, 1, 1, 0}},
        {"a line along the top", {{{0.0, 0.95}, {0.5, 0.95}, {1.0, 0.95}}}, {1, 1, 0, 0}},
        {"a lone point after a gap", {{{0.0, 0.5}, {0.1, 0.5}, {gap, 0.0}, {0.9, 0.1}}}, {0, 0, 0, 1}},
        {"two lines", {{{0.05, 0.05}, {0.1, 0.1}}, {{0.9, 0.9}, {0.95, 0.95}}}, {0, 1, 1, 0}},
        {"nothing", {}, {0, 0, 0, 0}},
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
