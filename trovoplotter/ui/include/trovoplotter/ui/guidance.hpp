// Empty states that guide: what the window needs next, and why the signal tree shows nothing.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <string>
#include <string_view>

namespace trovoplotter {

// True when the central area has nothing to plot from and shows the guide instead of the plots.
bool wants_central_guide(const PlotterApp& app);

// In the central area: how to load a DBC, or, with one, how to add a log, or that the selected
// log could not be shown (nothing while a log decodes).
void show_central_guide(const PlotterApp& app);

// Why the tree shows no row: no DBC, no log yet, a log none of whose messages the DBC knows,
// live capture without frames yet, or a filter that matches nothing.
std::string empty_tree_reason(const PlotterApp& app, std::string_view filter_text);

// The reason, drawn wrapped and dim in the tree's area.
void show_empty_tree_guide(const PlotterApp& app, std::string_view filter_text);

}  // namespace trovoplotter
