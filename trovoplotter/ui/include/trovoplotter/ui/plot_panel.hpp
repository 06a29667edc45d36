// The central plot area: one plot per group, stacked, on one linked time axis.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>

#include <optional>
#include <vector>

namespace trovoplotter {

// Draws into the current ImGui window's remaining region. Reads and rewrites the hover time and
// the newest data time of the previous frame.
void show_plot_panel(const std::vector<PlotGroup>& plots, std::optional<double>& hover_time,
                     std::optional<double>& data_end_time, bool live);

}  // namespace trovoplotter
