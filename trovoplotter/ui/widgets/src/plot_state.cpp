// Per-context storage of the plot widget.
#include "plot_state.hpp"

#include "context_state.hpp"

namespace widgets {

// Finds the widget's state for the current context, and on a link group's first use in a frame
// moves what it gathered to the "previous" fields.
PlotContextState& plot_context_state() { return context_state<PlotContextState>("widgets::plot"); }

LinkState& link_state(PlotContextState& state, ImGuiID group) {
    LinkState& link = state.links[group];
    const int frame = ImGui::GetFrameCount();
    if (link.frame != frame) {
        // Only a cursor from the frame just before counts, so a group not used for a while shows
        // no stale one; the widths carry over any gap.
        link.cursor_previous = link.frame == frame - 1 ? link.cursor : std::nullopt;
        link.cursor.reset();
        link.axis_width_previous = link.axis_width;
        link.axis_width = 0.0f;
        link.axis2_width_previous = link.axis2_width;
        link.axis2_width = 0.0f;
        link.frame = frame;
    }
    return link;
}

}  // namespace widgets
