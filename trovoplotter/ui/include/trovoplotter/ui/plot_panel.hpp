// The central plot area: buttons and the time readout above the plots, one plot per group,
// stacked on one linked time axis and scrolling when they do not fit, the measurement cursors A
// and B with their table under the plots.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/plot_list/plot_layout.hpp>
#include <trovoplotter/core/plot_list/plot_list_action.hpp>

#include <imgui.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace trovoplotter {

// The cursors A and B, kept by the window between frames.
struct PlotCursors {
    std::optional<double> a, b;
    std::optional<double> menu_time;  // where the plot menu was opened
};

enum class PlotPanelCommand { ExportCsv, SavePng };

// A plot's y ranges (left axis, right axis) where the user set them.
struct PlotYRanges {
    std::optional<ValueRange> y, y2;
    friend bool operator==(const PlotYRanges&, const PlotYRanges&) = default;
};

// Ranges a restored session gives the plots, taken up once its plots are all computed (a fit to
// the newly shown data would otherwise replace them).
struct RestoredRanges {
    std::optional<ValueRange> time;
    std::map<PlotId, PlotYRanges> y;
};

// What else the window keeps for the panel between frames.
struct PlotPanelMemory {
    bool keep_time_range = false;  // a newly shown log keeps the time range (to compare logs)
    std::uint64_t fitted_generation = 0;  // the shown data the time range was last fitted to
    std::optional<PlotId> scroll_to;      // a plot to bring into view on the next frame
    std::optional<PlotId> menu_plot;      // the plot whose menu is open
    double resolution = 0.0;  // seconds one screen point spanned in the plots last frame
    std::optional<PlotPanelCommand>
        queued_command;             // by the menu or a key, run by the next panel drawn
    bool reset_zoom = false;        // asked for: the next panel drawn fits x and y to the data
    std::uint64_t zoom_resets = 0;  // how often; a part of the plots' content keys
    std::optional<RestoredRanges> restore;
    std::map<PlotId, PlotYRanges>
        user_y;  // the y ranges the user set, by plot, as drawn last frame
};

struct PlotPanelInputs {
    bool live = false;
    std::optional<trovo::DateTime> start_time;  // of the shown log, for the wall-clock readout
    std::uint64_t shown_generation = 0;  // changes with the shown data: y fits again, and x too
    bool layout_pending = false;         // the plots of a restored layout are still to come
};

struct PlotPanelResult {
    std::optional<PlotPanelCommand> command;  // by a button, the plot menu or a key, on this frame
    std::vector<PlotListAction> actions;      // from the plot menu (a series' drawing style)
    double x0 = 0.0, x1 = 0.0;                // the time range as drawn
    ImVec2 plots_min, plots_max;              // the plots on screen, without the buttons and the table
};

// Plots keep at least this height (in points); when they do not all fit, the plot area scrolls.
inline constexpr float min_plot_height = 110.0f;

// Draws into the current ImGui window's remaining region. Reads and rewrites the hover time and
// the newest data time of the previous frame. Keys: A and B place a cursor at the pointer's time,
// Escape clears both, Page Up and Page Down scroll the plots (none while a text field or a popup
// has the keyboard); the export keys are the window's commands, queued in `memory`. Shift and the
// wheel scroll the plots too.
PlotPanelResult show_plot_panel(const std::vector<PlotGroup>& plots,
                                std::optional<double>& hover_time,
                                std::optional<double>& data_end_time, PlotCursors& cursors,
                                PlotPanelMemory& memory, const PlotPanelInputs& inputs);

}  // namespace trovoplotter
