// One frame of the window: take over a finished decode, the live step, the menu bar and the
// window's keys, the side panel with its tabs and the plot list, the queued requests, the message
// line over the plot panel (or the guide to what is missing), the status bar, the Help menu's
// windows and the decoding modal.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/app/file_request.hpp>
#include <trovoplotter/ui/file_dialog.hpp>
#include <trovoplotter/ui/view_state.hpp>

#include <imgui.h>

#include <cstddef>
#include <vector>

namespace trovoplotter {

struct FrameInputs {
    FileDialog& dialog;
    RepaintHandle repaint;                 // lets jobs and the live step ask for frames
    std::vector<FileRequest> dropped;      // from files dropped on the window; run before the tab's
    ImFont* heading_font = nullptr;        // for the modal's heading; the current font if null
};

// Draws the whole window between ImGui::NewFrame() and ImGui::Render(); needs no window system,
// so tests drive it with a bare ImGui context.
void run_frame(PlotterApp& app, ViewState& view, FrameInputs inputs);

// Layout sizes, in ImGui's logical points.
inline constexpr float side_panel_width = 200.0f;
inline constexpr float side_panel_min_width = 96.0f;
inline constexpr float plot_list_height = 220.0f;
inline constexpr float plot_list_min_height = 20.0f;

}  // namespace trovoplotter
