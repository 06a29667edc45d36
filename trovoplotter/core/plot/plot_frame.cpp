// Per-frame extent of the plotted data and plot height.
#include <trovoplotter/core/plot/plot_frame.hpp>

#include <cmath>
#include <limits>

namespace trovoplotter {

// Computes the time span of all plotted data and the height of each plot. The extent starts
// inverted, at +infinity and -infinity, so the first real time replaces either bound.
DataExtent data_extent(std::span<const PlotGroup> plots) {
    DataExtent extent{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const PlotGroup& group : plots) {
        for (const SignalSeries& series : group.series) {
            if (series.points.empty()) continue;
            extent.first_time = std::fmin(extent.first_time, series.points.front().time);
            extent.last_time = std::fmax(extent.last_time, series.points.back().time);
        }
    }
    return extent;
}

float plot_height(float available_height, std::size_t groups) {
    const float share = available_height / static_cast<float>(groups == 0 ? 1 : groups);
    // Three plots in 600 get 200 each; ten would get 60, so they are raised to 80 and together
    // exceed the available height.
    return std::fmax(share, 80.0f);
}

}  // namespace trovoplotter
