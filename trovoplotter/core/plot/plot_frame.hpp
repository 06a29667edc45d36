// What the plot panel computes once per frame before drawing any plot: the time extent of all
// plotted data and the height of each stacked plot.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>

#include <cstddef>
#include <span>

namespace trovoplotter {

struct DataExtent {
    double first_time = 0.0;  // smallest first-point time; +infinity when no series has points
    double last_time = 0.0;   // largest last-point time (T); -infinity when no series has points
};

// Over every series of every group that has at least one point; NaN times never become the
// smallest or largest.
DataExtent data_extent(std::span<const PlotGroup> plots);

// max(available height / groups, 80) points, in single precision. No groups count as one.
float plot_height(float available_height, std::size_t groups);

}  // namespace trovoplotter
