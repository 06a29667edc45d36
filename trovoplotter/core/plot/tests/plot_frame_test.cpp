// The per-frame extent of all plotted data, and the stacked plot height.
#include <trovoplotter/core/plot/plot_frame.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace trovoplotter {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

SignalSeries series_of(std::vector<SeriesPoint> points) {
    SignalSeries s;
    s.points.assign(points.begin(), points.end());
    return s;
}

TEST(DataExtent, SpansTheFirstAndLastPointsOfAllGroups) {
    // The usable first times are 4 and 2, the usable last times 9 and 20, which gives [2, 20]. The
    // start and the end come from different groups, so no single group can supply the result.
    std::vector<PlotGroup> plots(3);
    plots[0].series.push_back(series_of({{4, 1}, {9, 1}}));
    plots[0].series.push_back(series_of({}));
    plots[1].series.push_back(series_of({{nan, 1}, {20, 1}}));  // a NaN first time is ignored
    plots[2].series.push_back(series_of({{2, 1}, {3, 0}, {nan, 1}}));  // and so is a NaN last time
    const DataExtent extent = data_extent(plots);
    EXPECT_EQ(extent.first_time, 2.0);
    EXPECT_EQ(extent.last_time, 20.0);
}

TEST(DataExtent, IsInfiniteWithoutPoints) {
    std::vector<PlotGroup> plots(2);
    plots[1].series.push_back(series_of({}));
    // A list without groups and groups without points must give the same result.
    for (const auto& list : {std::vector<PlotGroup>{}, plots}) {
        const DataExtent extent = data_extent(list);
        // Plus and minus infinity are the neutral starts of a minimum and a maximum: the first
        // real time replaces them. A caller can recognise the empty extent by first_time >
        // last_time.
        EXPECT_EQ(extent.first_time, inf);
        EXPECT_EQ(extent.last_time, -inf);
    }
}

TEST(PlotHeight, SharesTheRegionWithAFloorOf80) {
    struct Case {
        float available;
        std::size_t groups;
        float expected;
    };
    // Ten groups in 300 would get 30 each and are raised to 80, so the stack may be taller than
    // the region. Zero groups also give the floor.
    const Case cases[] = {
        {300.0f, 3, 100.0f},
        {300.0f, 10, 80.0f},
        {1000.0f, 3, 1000.0f / 3.0f},  // single precision: 333.33334, not the double's 333.3333333
        {50.0f, 1, 80.0f},
        {0.0f, 0, 80.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot_height(c.available, c.groups), c.expected) << c.available << " / " << c.groups;
    }
}

}  // namespace
}  // namespace trovoplotter
