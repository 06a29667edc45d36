// Pan, zoom, box zoom, fit requests and right clicks of the plot widget.
#include "plot_gestures.hpp"

#include "plot_lines.hpp"
#include "plot_ranges.hpp"

#include <algorithm>
#include <cmath>

namespace widgets {
namespace {

// Sets [lo, hi] to the plot range between two screen y values, when that range is usable.
bool take_box_y(const PlotTransform& transform, const ImRect& data, float from, float to,
                double& lo, double& hi) {
    // Screen y grows downwards, so the larger screen value gives the lower end of the range.
    // Clamping ends a box dragged past the data area at its edge.
    const double a = transform.plot_y(std::clamp(std::max(from, to), data.Min.y, data.Max.y));
    const double b = transform.plot_y(std::clamp(std::min(from, to), data.Min.y, data.Max.y));
    if (!usable_range(a, b)) return false;
    lo = a;
    hi = b;
    return true;
}

}  // namespace

// Pans and zooms change the ranges in `state` at once, while a double-click only sets fit flags,
// which plot() carries out after the content has given its lines. Returns true for a right click
// in the data area, on the frame the button is found released.
bool handle_gestures(const Layout& layout, PlotState& state, bool hovered, bool held,
                     bool pressed) {
    ImGuiIO& io = ImGui::GetIO();
    PlotBounds& b = state.bounds;
    PlotYRange& y2 = state.y2;
    const PlotTransform transform(b, layout.data.Min, layout.data.Max);
    const PlotTransform transform2(with_y(b, y2), layout.data.Min, layout.data.Max);
    const PlotRegion under_pointer = hovered ? layout.region_at(io.MousePos) : PlotRegion::None;

    if (pressed) {
        state.drag_button = GImGui->ActiveIdMouseButton;
        // The region is settled at the press, so a drag keeps moving the same axis after the
        // pointer leaves it. The active button can be -1, which must not index the array.
        state.drag_region = layout.region_at(io.MouseClickedPos[std::max(state.drag_button, 0)]);
    }
    if (held && state.drag_button == ImGuiMouseButton_Left) {
        const double dy = io.MouseDelta.y;
        if (state.drag_region == PlotRegion::YAxis) {
            // A press without movement must not end following, because plot() then stops refitting
            // this axis to the data.
            if (dy != 0.0) {
                shift_range(b.y0, b.y1, dy / transform.scale_y);
                state.y_follows = false;
            }
        } else if (state.drag_region == PlotRegion::Y2Axis) {
            if (dy != 0.0) {
                shift_range(y2.y0, y2.y1, dy / transform2.scale_y);
                state.y2_follows = false;
            }
        } else if (io.MouseDelta.x != 0.0f) {
            // Drags that began outside the y axes pan x alone. The sign is turned so that the data
            // goes with the pointer: at 100 pixels per unit, 20 pixels to the right give a shift
            // of -0.2.
            shift_range(b.x0, b.x1, -io.MouseDelta.x / transform.scale_x);
        }
    }
    bool right_click = false;
    // Runs once per right drag: the button is still remembered from the press, and is forgotten
    // just below.
    if (!held && state.drag_button == ImGuiMouseButton_Right) {
        // The box is taken in each direction where it is at least a few points long.
        const ImVec2 from = io.MouseClickedPos[ImGuiMouseButton_Right];
        const ImVec2 to = io.MousePos;
        const float least = 4.0f;
        const ImRect& data = layout.data;
        if (state.drag_region == PlotRegion::Data) {
            if (std::fabs(to.x - from.x) >= least) {
                const double a =
                    transform.plot_x(std::clamp(std::min(from.x, to.x), data.Min.x, data.Max.x));
                const double c =
                    transform.plot_x(std::clamp(std::max(from.x, to.x), data.Min.x, data.Max.x));
                if (usable_range(a, c)) {
                    b.x0 = a;
                    b.x1 = c;
                }
            }
            // Both y axes take the box, each in its own scale.
            if (std::fabs(to.y - from.y) >= least) {
                if (take_box_y(transform, data, from.y, to.y, b.y0, b.y1)) state.y_follows = false;
                if (layout.has_y2 && take_box_y(transform2, data, from.y, to.y, y2.y0, y2.y1)) {
                    state.y2_follows = false;
                }
            }
            // Moving 3 by 2 pixels is still a click; 5 by 1 zooms x and leaves y alone.
            right_click = std::fabs(to.x - from.x) < least && std::fabs(to.y - from.y) < least &&
                          data.Contains(to);
        }
    }
    // Has to come after the release handling above, which needs the remembered button.
    if (!held) state.drag_button = -1;

    if (hovered && io.MouseDoubleClicked[ImGuiMouseButton_Left]) {
        const bool data = under_pointer == PlotRegion::Data;
        state.fit_x |= data || under_pointer == PlotRegion::XAxis;
        // Following is switched back on too, undoing the effect of an earlier pan or zoom on this
        // axis.
        if (data || under_pointer == PlotRegion::YAxis) state.fit_y = state.y_follows = true;
        if (data || under_pointer == PlotRegion::Y2Axis) state.fit_y2 = state.y2_follows = true;
    }
    // Shift and the wheel scroll what holds the plot; the plot leaves them alone.
    if (hovered && io.MouseWheel != 0.0f && !io.KeyShift && under_pointer != PlotRegion::None) {
        const double factor = wheel_zoom_factor(io.MouseWheel);
        if (under_pointer == PlotRegion::YAxis) {
            zoom_range(b.y0, b.y1, transform.plot_y(io.MousePos.y), factor);
            state.y_follows = false;
        } else if (under_pointer == PlotRegion::Y2Axis) {
            zoom_range(y2.y0, y2.y1, transform2.plot_y(io.MousePos.y), factor);
            state.y2_follows = false;
        } else {
            // Over the data area as over the x axis, the wheel zooms x only, about the value under
            // the pointer.
            zoom_range(b.x0, b.x1, transform.plot_x(io.MousePos.x), factor);
        }
    }
    return right_click;
}

}  // namespace widgets
