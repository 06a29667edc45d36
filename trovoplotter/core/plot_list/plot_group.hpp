// One plot of the stack: its series, and an id that is never reused.
#pragma once

#include <trovoplotter/core/plot_list/plotted_series.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <vector>

namespace trovoplotter {

struct PlotGroup {
    std::vector<PlottedSeries> series;
    PlotId id;
};

}  // namespace trovoplotter
