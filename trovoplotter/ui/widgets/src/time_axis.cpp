// The time axis strip of a link group: the group's x range drawn and moved outside its plots.
#include <widgets/time_axis.hpp>

#include "plot_layout.hpp"
#include "plot_lines.hpp"
#include "plot_ranges.hpp"
#include "plot_state.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace widgets {
namespace {

// Pan, zoom and fit requests, applied to the group's range for its members' next frame.
void handle_gestures(LinkState& link, const PlotTransform& transform, bool hovered, bool held) {
    const ImGuiIO& io = ImGui::GetIO();
    if (held && io.MouseDelta.x != 0.0f) {
        shift_range(link.x0, link.x1, -io.MouseDelta.x / transform.scale_x);
    }
    if (hovered && io.MouseWheel != 0.0f && !io.KeyShift) {
        zoom_range(link.x0, link.x1, transform.plot_x(io.MousePos.x),
                   wheel_zoom_factor(io.MouseWheel));
    }
    if (hovered && io.MouseDoubleClicked[ImGuiMouseButton_Left]) ++link.fit_x_requests;
}

void draw_ticks(ImDrawList* draw, const ImRect& frame, const DataColumns& data, double x0,
                double x1, const AxisMetrics& m) {
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 mark = with_alpha(ImGuiCol_Text, 0.5f);
    draw->PushClipRect(frame.Min, frame.Max, true);
    draw->AddLine(ImVec2(data.left, frame.Min.y + 0.5f), ImVec2(data.right, frame.Min.y + 0.5f),
                  ImGui::GetColorU32(ImGuiCol_Border));
    for (const PlotTick& tick : x_ticks(x0, x1, frame.Min.x, frame.Max.x, data.left, data.right)) {
        const float x = tick_line_x(tick, data.left);
        draw->AddLine(ImVec2(x, frame.Min.y), ImVec2(x, frame.Min.y + m.pad), mark);
        const float label_x = data.left + static_cast<float>(tick.label_lo);
        draw->AddText(ImVec2(label_x, frame.Min.y + m.pad), text, tick.label.c_str());
    }
    draw->PopClipRect();
}

}  // namespace

TimeAxisResult time_axis(const TimeAxisSetup& setup) {
    const AxisMetrics m = axis_metrics();
    TimeAxisResult result;
    result.height = m.axis_height;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return result;

    const float width =
        setup.width > 0.0f ? setup.width : std::max(ImGui::GetContentRegionAvail().x, 16.0f);
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect frame(pos, ImVec2(pos.x + width, pos.y + m.axis_height));
    ImGui::ItemSize(frame);
    if (setup.link_group == 0 || !ImGui::ItemAdd(frame, setup.id)) return result;
    LinkState& link = link_state(plot_context_state(), setup.link_group);
    if (!link.has_range) return result;

    // The widths the members take: the widest of the frame before, or of this frame where a
    // member drawn already asked for more.
    const float left = std::max(link.axis_width_previous, link.axis_width);
    const float right = std::max(link.axis2_width_previous, link.axis2_width);
    const DataColumns data =
        data_columns(frame.Min.x, frame.Max.x, left, right_side_width(false, 0.0f, right, m.pad));
    const PlotTransform transform(PlotBounds{link.x0, link.x1, 0.0, 1.0},
                                  ImVec2(data.left, frame.Min.y), ImVec2(data.right, frame.Max.y));

    bool hovered = false, held = false;
    ImGui::ButtonBehavior(frame, setup.id, &hovered, &held,
                          ImGuiButtonFlags_PressedOnClick);  // left button
    // As for a plot: ImGui 1.86 drops an active id that nothing keeps alive, which would end a
    // drag in the still frames between the press and the first move.
    if (held) ImGui::KeepAliveID(setup.id);
    if (hovered && !ImGui::GetIO().KeyShift) ImGui::SetItemUsingMouseWheel();
    handle_gestures(link, transform, hovered, held);

    result.has_range = true;
    result.x0 = link.x0;
    result.x1 = link.x1;
    result.screen_x0 = data.left;
    result.screen_x1 = data.right;
    draw_ticks(ImGui::GetWindowDrawList(), frame, data, link.x0, link.x1, m);
    return result;
}

float time_axis_height() { return axis_metrics().axis_height; }

}  // namespace widgets
