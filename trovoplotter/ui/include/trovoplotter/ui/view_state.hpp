// What the window remembers beside the record: which side panel tab is shown, which panels and
// windows are open, whether the menu asked to quit, the filter text, the panel sizes, the time
// under the pointer, the plots' time range and the newest plotted time of the previous frame, the
// live frame rate, the cursors and the rest of the plot panel's memory, the frames view, the
// signal definitions and session requests queued, a PNG on its way to a file, and the memory the
// tree views rebuild their node lists in. The window (or a test's driver) owns it; the model never
// sees it.
#pragma once

#include <trovoplotter/core/app/file_request.hpp>
#include <trovoplotter/core/app/session_request.hpp>
#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/frames/row_frames.hpp>
#include <trovoplotter/core/live/frame_rate.hpp>
#include <trovoplotter/ui/frames_view.hpp>
#include <trovoplotter/ui/plot_panel.hpp>
#include <widgets/tree_view.hpp>

#include <imgui.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {

enum class SidePanelTab { Signals = 0, Files = 1 };

// A region of the frame just drawn, to be read back from the GL buffer and saved by the window.
struct PngCapture {
    std::filesystem::path path;
    ImVec2 min, max;  // in points
};

// The side panel's width and the plot list's height, in points.
struct PanelSizes {
    std::optional<float> side_panel_width, plot_list_height;
};

struct ViewState {
    SidePanelTab tab = SidePanelTab::Signals;
    bool plot_list_shown = true;   // the plot list under the side panel's tabs
    bool shortcuts_shown = false;  // the window that lists the keyboard shortcuts
    bool about_shown = false;
    bool quit_requested = false;            // by the menu; the window closes after this frame
    std::string filter_text;                // the Signals tab's filter field
    std::optional<double> hover_time;       // written by the plot panel, read by it on the next frame
    std::optional<double> data_end_time;    // the same
    double hover_resolution = 0.0;          // seconds one screen point spans in the plots
    std::optional<TimeRange> visible_range;  // the plots' time range as drawn; none without plots
    FrameRate live_rate;
    PlotCursors cursors;
    PlotPanelMemory plot_panel;
    FramesViewState frames;
    // Queued by the frames view while drawing, executed with the other requests of the next frame.
    std::vector<SignalDefinitionRequest> signal_definitions;
    // Queued by the menu and the keys, executed with the other requests of the same frame.
    std::vector<SessionRequest> session_requests;
    PanelSizes panel_sizes;         // as drawn on the last frame
    PanelSizes panel_sizes_to_set;  // taken on the next frame (a restored session's)
    // Named in the save dialog; captured from the next frame, which no longer shows the menu.
    std::optional<std::filesystem::path> png_to_save;
    std::optional<PngCapture> png_capture;  // set by the frame loop, taken by the window after rendering
    // Rebuilt every frame; kept here so their memory is reused (tens of thousands of nodes for a
    // large database would otherwise be fresh allocations and page faults on every frame).
    widgets::TreeView signal_tree;
    widgets::TreeView plot_list_tree;
};

}  // namespace trovoplotter
