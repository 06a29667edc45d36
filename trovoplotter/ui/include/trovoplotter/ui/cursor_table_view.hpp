// The cursor table under the plots: per plotted series its value at A, at B and the difference,
// then Δt = B − A with 1/Δt.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>

#include <optional>
#include <span>

namespace trovoplotter {

// The height the table needs in points, at most `available / 3`; 0 while no cursor is set.
float cursor_table_height(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b,
                          float available);

// Draws it at the cursor position in the current window, `height` points high (scrolls beyond).
// `decimals`: of the times shown.
void show_cursor_table(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b,
                       int decimals, float height);

}  // namespace trovoplotter
