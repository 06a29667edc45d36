// Per-context storage of the plot widget, released by a shutdown hook of the context.
#include "plot_state.hpp"

#include <imgui_internal.h>

#include <memory>

namespace widgets {
namespace {

std::unordered_map<ImGuiContext*, std::unique_ptr<PlotContextState>>& registry() {
    static std::unordered_map<ImGuiContext*, std::unique_ptr<PlotContextState>> states;
    return states;
}

void forget_context(ImGuiContext* context, ImGuiContextHook*) { registry().erase(context); }

}  // namespace

PlotContextState& plot_context_state() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    auto& slot = registry()[context];
    if (!slot) {
        slot = std::make_unique<PlotContextState>();
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_Shutdown;
        hook.Callback = &forget_context;
        ImGui::AddContextHook(context, &hook);
    }
    return *slot;
}

LinkState& link_state(PlotContextState& state, ImGuiID group) {
    LinkState& link = state.links[group];
    const int frame = ImGui::GetFrameCount();
    if (link.frame != frame) {
        link.cursor_previous = link.frame == frame - 1 ? link.cursor : std::nullopt;
        link.cursor.reset();
        link.axis_width_previous = link.axis_width;
        link.axis_width = 0.0f;
        link.frame = frame;
    }
    return link;
}

}  // namespace widgets
