// The plot list: where a picked series goes (by unit), removal and recomputation.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {

// The unit most series carry; ties go to the unit that appeared later. None when empty.
std::optional<std::string> majority_unit(std::span<const SignalSeries> series);

void add_signal_auto(std::vector<PlotGroup>& plots, std::uint64_t& next_plot_id, SignalSeries series);
void remove_signal(std::vector<PlotGroup>& plots, std::uint64_t key);
// Removes every group without series except the first such group, keeping the order.
void prune_empty_groups(std::vector<PlotGroup>& plots);

// Recomputes every series from `data`; a series that cannot be found there keeps its points.
void refresh_series(std::vector<PlotGroup>& plots, const trovo::DataSet& data);

}  // namespace trovoplotter
