// The two measurement cursors A and B: what each plotted series reads at them (its held value,
// see held_value.hpp), and the rows of the table under the plots.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {

struct CursorRow {
    std::string series;  // "name [unit]"
    std::string at_a, at_b;  // format_held_value's text
    std::string difference;  // B - A, four decimals, when both have a value
    bool stale_a = false, stale_b = false;
};

// One row per plotted series, in plot and series order; a cursor that is not set, and a series
// without points, read nothing.
std::vector<CursorRow> cursor_rows(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b);

// "Δt = B − A = 1.250 s   1/Δt = 0.8 Hz" with the time's decimals; "1/Δt" left out for Δt 0.
// Empty unless both cursors are set.
std::string cursor_interval(std::optional<double> a, std::optional<double> b, int decimals);

}  // namespace trovoplotter
