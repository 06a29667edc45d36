// Legend texts: a series' name, its value at the time under the pointer, its unit, and why a
// series without points has none.
#pragma once

#include <trovoplotter/core/plot_list/plotted_series.hpp>

#include <optional>
#include <string>

namespace trovoplotter {

struct LegendLabel {
    std::string text;
    bool dimmed = false;  // a stale value, or a series without points
};

// "name: value [unit] Name" with the value held at the hover time (see held_value), four
// decimals, the value's name if the DBC gives one and "(stale)" when stale (then dimmed); an em
// dash before the first sample. "name [unit]" without a hover time. No brackets for an empty unit.
// A series without points says why: "name — not in drive.asc", "name [unit] — computing…".
LegendLabel legend_label(const PlottedSeries& series, std::optional<double> hover_time);

}  // namespace trovoplotter
