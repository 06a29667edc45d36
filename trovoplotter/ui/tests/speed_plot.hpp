// A plot for the window's tests: Speed = time, every 0.5 s from 0 to 10 s, in plot 1.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>

#include <limits>
#include <utility>

namespace trovoplotter::testing {

inline PlotGroup speed_plot() {
    SignalSeries s;
    s.name = "Speed";
    s.message = "VehicleSpeed";
    s.unit = "km/h";
    s.key = SeriesKey::values_of(NodeId::signal(0x1A0, 0));
    for (int i = 0; i <= 20; ++i) s.points.push_back({i * 0.5, i * 0.5});
    s.gap_threshold = std::numeric_limits<double>::infinity();
    s.thinning = build_thinning_index(s.points);
    PlotGroup group;
    group.id = PlotId{1};
    group.series.push_back(std::move(s));
    return group;
}

}  // namespace trovoplotter::testing
