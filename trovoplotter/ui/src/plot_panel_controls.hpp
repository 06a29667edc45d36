// The plot panel's controls: its keys, the row of buttons above the plots with the time readout at
// its right end, and the menu a right click on a plot opens.
#pragma once

#include <trovoplotter/ui/plot_panel.hpp>

#include <optional>
#include <string>

namespace trovoplotter {

// Keys of the panel; none while a text field or any popup has the keyboard. Returns how many pages
// Page Up (negative) and Page Down ask the plots to scroll, unless another part of the window (the
// signal tree) has the keyboard. Must be called inside the panel's window.
int handle_panel_keys(PlotCursors& cursors, std::optional<double> pointer_time);

// The buttons and the "Keep time range" toggle, and `readout` (the time under the pointer) at the
// right end of the row, outside every plot, so it never covers a legend or data.
void show_panel_buttons(PlotPanelMemory& memory, const std::string& readout,
                        std::optional<PlotPanelCommand>& command);

// The menu of the plot `memory.menu_plot`, opened by a right click: cursors, exports, and steps or
// lines for each of its series.
void show_plot_menu(const std::vector<PlotGroup>& plots, PlotCursors& cursors,
                    const PlotPanelMemory& memory, PlotPanelResult& result);

inline constexpr const char* plot_menu_id = "plot menu";

}  // namespace trovoplotter
