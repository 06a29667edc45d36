// The "Signals" tab: the filter field and the filtered signal tree, or why the tree is empty.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/tree/tree_request.hpp>
#include <widgets/tree_view.hpp>

#include <string>
#include <vector>

namespace trovoplotter {

// Draws the filter field and, in a scroll area, the tree of `app` (its nodes built in `view`):
// a click on a signal, or Enter on the selected one, toggles its plot; plotted signals carry the
// colour of their series, and every signal its unit. Queues what the user asked for.
void show_signals_tab(const PlotterApp& app, std::string& filter_text, widgets::TreeView& view,
                      std::vector<TreeRequest>& requests);

}  // namespace trovoplotter
