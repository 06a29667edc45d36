// The central plot area: buttons above the plots, one plot per group, stacked, on one linked time
// axis, the measurement cursors A and B with their table under the plots, and the time readout.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace trovoplotter {

// The cursors A and B, kept by the window between frames.
struct PlotCursors {
    std::optional<double> a, b;
    std::optional<double> menu_time;  // where the plot menu was opened
};

enum class PlotPanelCommand { ExportCsv, SavePng };

struct PlotPanelInputs {
    bool live = false;
    std::optional<trovo::DateTime> start_time;  // of the shown log, for the wall-clock readout
    std::uint64_t data_key = 0;                 // another value when another data set is shown: y fits again
};

struct PlotPanelResult {
    std::optional<PlotPanelCommand> command;  // by a button, the plot menu or a key, on this frame
    double x0 = 0.0, x1 = 0.0;                // the time range as drawn
    ImVec2 plots_min, plots_max;              // the plots on screen, without the buttons and the table
};

// Draws into the current ImGui window's remaining region. Reads and rewrites the hover time and
// the newest data time of the previous frame. Keys: A and B place a cursor at the pointer's time,
// Escape clears both, Ctrl+E and Ctrl+S ask for the exports (none while a text field or a popup
// has the keyboard).
PlotPanelResult show_plot_panel(const std::vector<PlotGroup>& plots, std::optional<double>& hover_time,
                                std::optional<double>& data_end_time, PlotCursors& cursors,
                                const PlotPanelInputs& inputs);

}  // namespace trovoplotter
