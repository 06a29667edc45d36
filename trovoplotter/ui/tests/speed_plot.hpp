// A plot for the window's tests: Speed = time, every 0.5 s from 0 to 10 s, in plot 1; and the
// same as the plot of a shown log.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>

#include <limits>
#include <memory>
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

// The plot of a shown log: an empty data set is shown and counts as the plot's source, so the
// window's commands that need a shown log act on it and the series is not computed again.
inline void show_speed_plot_of_a_log(PlotterApp& app) {
    app.plots.push_back(speed_plot());
    app.active_data = std::make_shared<const trovo::DataSet>();
    app.plotted_from.log = app.active_data;
}

}  // namespace trovoplotter::testing
