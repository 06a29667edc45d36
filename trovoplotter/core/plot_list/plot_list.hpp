// The plot list: where a picked series goes (by unit), removal, and what a plot is called.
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
std::optional<std::string> majority_unit(std::span<const PlottedSeries> series);

// The units of the series in the order they first appear: the first is the plot's left axis, the
// second its right axis, and any further one is scaled into the left axis' range.
std::vector<std::string> plot_units(std::span<const PlottedSeries> series);

// The name of the plot at 0-based `position` with these series: "Plot n [unit]" with n = position
// + 1, "Plot n [rpm, °C]" for a plot of several units (in plot_units' order), or "Plot n [empty]"
// without series.
std::string plot_label(std::size_t position, std::span<const PlottedSeries> series);

// Places the series: into the first plot without series, else into the first plot of fewer than
// five series whose majority unit is the series' unit, else into a new plot at the end, which
// takes its id from `next_plot_id`. The series gets the first palette colour no plotted series
// has.
void add_signal_auto(std::vector<PlotGroup>& plots, PlotId& next_plot_id, PlottedSeries series);
// Removes the first series with this key, then every plot without series but the first.
void remove_signal(std::vector<PlotGroup>& plots, SeriesKey key);
bool is_plotted(const std::vector<PlotGroup>& plots, SeriesKey key);
// The plotted series with this key, if any.
PlottedSeries* find_plotted(std::vector<PlotGroup>& plots, SeriesKey key);
// Removes every group without series except the first such group, keeping the order.
void prune_empty_groups(std::vector<PlotGroup>& plots);

// Recomputes every series from `data` on the spot. A series `data` lacks stays in its plot without
// points, absent for the reason `absence`: points of other data are never kept.
void refresh_series(std::vector<PlotGroup>& plots, const trovo::DataSet& data,
                    const std::string& absence = "not in the data shown");

// The smallest palette colour that no plotted series has.
std::size_t free_colour(const std::vector<PlotGroup>& plots);

}  // namespace trovoplotter
