// What one plot of the panel draws on one frame: the time range kept on the data, then each
// series' visible, thinned points in pieces on its unit's axis, the first piece carrying the
// series' legend entry.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <widgets/plot.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace trovoplotter {

struct PlotContentStep {
    const PlotGroup& group;
    std::size_t position;                // in the plot list
    std::span<const std::string> units;  // plot_units of the group: left axis, right axis, scaled
    double newest;                       // T, or not finite when nothing is plotted
    std::optional<double> previous_newest;  // P
    bool live;
    std::optional<double> hover_time;  // as read at the start of the frame

    void operator()(widgets::PlotContent& content) const;
};

// What a series of a third or further unit says in its legend: its values are drawn scaled into
// the left axis' range, so that axis does not read them.
inline constexpr const char* scaled_suffix = " (scaled)";

}  // namespace trovoplotter
