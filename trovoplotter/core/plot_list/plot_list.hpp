// The plot list: where a picked series goes (by unit), removal, recomputation, and the actions of
// the plot list view and the signal tree.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/app/requests.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {

struct PlotterApp;

// The unit most series carry; ties go to the unit that appeared later. None when empty.
std::optional<std::string> majority_unit(std::span<const SignalSeries> series);

void add_signal_auto(std::vector<PlotGroup>& plots, std::uint64_t& next_plot_id, SignalSeries series);
void remove_signal(std::vector<PlotGroup>& plots, std::uint64_t key);
// Removes every group without series except the first such group, keeping the order.
void prune_empty_groups(std::vector<PlotGroup>& plots);

// Plot the signal (or its message's frame delay) named by a signal node id, or unplot it.
void toggle_signal(PlotterApp& app, std::uint64_t node_id);
void toggle_delay(PlotterApp& app, std::uint64_t node_id);

// Recomputes every series from `data`; a series that cannot be found there keeps its points.
void refresh_series(std::vector<PlotGroup>& plots, const trovo::DataSet& data);

void execute_tree_requests(PlotterApp& app, const std::vector<TreeRequest>& requests);
void execute_plot_list_actions(PlotterApp& app, const std::vector<PlotListAction>& actions);

}  // namespace trovoplotter
