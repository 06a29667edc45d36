// What the plot widget remembers between frames, per ImGui context: each plot's ranges and drag
// state under its id, and each link group's shared x range and cursor. Freed with the context.
#pragma once

#include <widgets/plot.hpp>

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace widgets {

enum class PlotRegion { None, Data, XAxis, YAxis, Y2Axis };

// A y range of its own, for the right axis.
struct PlotYRange {
    double y0 = 0.0;
    double y1 = 1.0;
};

// `bounds` with its y range replaced by `y`.
inline PlotBounds with_y(const PlotBounds& bounds, const PlotYRange& y) {
    return PlotBounds{bounds.x0, bounds.x1, y.y0, y.y1};
}

struct PlotState {
    PlotBounds bounds;
    PlotYRange y2;
    bool initialised = false;
    bool fit_x = false;
    bool fit_y = false;
    bool fit_y2 = false;
    bool y_follows = true;             // false once the user has moved y
    bool y2_follows = true;            // ... and the same for the right axis
    bool had_y2 = false;               // the right axis was shown on the last frame
    std::uint64_t link_fits_seen = 0;  // LinkState::fit_x_requests taken up
    std::uint64_t content_key = 0;
    int drag_button = -1;  // the button of the gesture in progress
    PlotRegion drag_region = PlotRegion::None;
};

struct LinkState {
    double x0 = 0.0;
    double x1 = 1.0;
    bool has_range = false;
    std::optional<double> cursor;           // set this frame by the member under the pointer
    std::optional<double> cursor_previous;  // from the previous frame, for members drawn earlier
    float axis_width = 0.0f;                // the widest y axis the members drawn this frame need
    float axis_width_previous = 0.0f;       // ... and on the frame before, which all members take
    float axis2_width = 0.0f;               // the same for the right y axes; 0 while none has one
    float axis2_width_previous = 0.0f;
    std::uint64_t fit_x_requests = 0;  // each one makes every member fit x on its next frame
    int frame = -1;
};

struct LineRecord {
    std::size_t name_begin = 0;
    std::size_t name_size = 0;
    ImU32 colour = 0;
    std::size_t first = 0;  // in PlotContextState::points
    std::size_t count = 0;
    int y_axis = 0;  // 0 or 1, as drawn: 1 only when the plot has the right axis
    bool steps = false;
    bool markers = false;
    bool dimmed = false;
};

struct PlotContextState {
    std::unordered_map<ImGuiID, PlotState> plots;
    std::unordered_map<ImGuiID, LinkState> links;
    // Scratch for one plot call, kept to avoid allocating on every frame.
    std::vector<PlotPoint> points;
    std::string names;
    std::vector<LineRecord> lines;
    std::vector<ImVec2> run;
    std::vector<PlotPoint> corners;  // a step line's points with its corners
};

// The state of the current ImGui context, created on first use.
PlotContextState& plot_context_state();

// The link group's state, with its cursor moved to "previous" when a new frame has begun.
LinkState& link_state(PlotContextState& state, ImGuiID group);

}  // namespace widgets
