// The plot list: where a picked series goes (by unit), removal and recomputation.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {

// The unit most series carry; ties go to the unit that appeared later. None when empty.
std::optional<std::string> majority_unit(std::span<const SignalSeries> series);

// The name of the plot at 0-based `position` with these series: "Plot n [unit]" with n = position
// + 1 and the majority unit, or "Plot n [empty]" without series.
std::string plot_label(std::size_t position, std::span<const SignalSeries> series);

// Places the series: into the first plot without series, else into the first plot of fewer than
// five series whose majority unit is the series' unit, else into a new plot at the end, which
// takes its id from `next_plot_id`.
void add_signal_auto(std::vector<PlotGroup>& plots, PlotId& next_plot_id, SignalSeries series);
// Removes the first series with this key, then every plot without series but the first.
void remove_signal(std::vector<PlotGroup>& plots, SeriesKey key);
bool is_plotted(const std::vector<PlotGroup>& plots, SeriesKey key);
// Removes every group without series except the first such group, keeping the order.
void prune_empty_groups(std::vector<PlotGroup>& plots);

// Recomputes every series from `data`; a series that cannot be found there keeps its points.
void refresh_series(std::vector<PlotGroup>& plots, const trovo::DataSet& data);

}  // namespace trovoplotter
