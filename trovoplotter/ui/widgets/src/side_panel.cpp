// Side and bottom panels with a draggable inner edge, and their sizes in imgui.ini.
#include <widgets/side_panel.hpp>

#include "context_state.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace widgets {
namespace {

constexpr float grip_thickness = 6.0f;  // the draggable strip on the inner edge

struct OpenPanel {
    ImGuiID key;
    ImVec2 origin;  // top-left of the region the panel was placed in
    ImVec2 region;  // that region's size
    float size;     // width or height, already clamped
    float minimum;
    bool bottom;
};

// What the panels of one ImGui context keep: their sizes by panel id, the panels begun and not yet
// ended, and where the pointer held the grip when a drag began.
struct PanelState {
    // A size of 0 stands for none known yet, and readers then use their fallback. Entries of a
    // std::map stay in place as others are added, so read_open can hand out the address of one.
    std::map<ImGuiID, float> sizes;
    // A stack, so panels may nest; each end call takes the panel begun last.
    std::vector<OpenPanel> open;
    float grab_offset = 0.0f;  // pointer distance from the edge when the drag began
};

// The settings callbacks are given their context and use this overload, since it need not be the
// current one.
PanelState& panel_state(ImGuiContext& context) { return context_state<PanelState>(context, "widgets::panel"); }
PanelState& panel_state() { return panel_state(*ImGui::GetCurrentContext()); }

// The fallback counts only when the key is new; an existing entry keeps its value, even 0.
float& stored_size(PanelState& state, ImGuiID key, float fallback) {
    return state.sizes.try_emplace(key, fallback).first->second;
}

// The panel that the matching begin put on the stack.
OpenPanel take_open_panel([[maybe_unused]] bool bottom) {
    std::vector<OpenPanel>& open = panel_state().open;
    assert(!open.empty() && "an end_*_panel without its begin_*_panel");
    assert(open.back().bottom == bottom && "side and bottom panels end in the order they began");
    const OpenPanel panel = open.back();
    open.pop_back();
    return panel;
}

// The minimum wins over the room: clamped(500, 120, 80) gives 120, and a negative room also gives
// the minimum. std::clamp would not allow bounds crossed like that.
float clamped(float size, float minimum, float room) { return std::max(minimum, std::min(size, room)); }

// The strip between panel and the rest; dragging it moves the panel's inner edge with the pointer.
// Returns the new size.
float drag_grip(const OpenPanel& panel, const ImRect& grip) {
    float& grab_offset = panel_state().grab_offset;
    ImGui::SetCursorScreenPos(grip.Min);
    ImGui::InvisibleButton("##panel_grip", grip.GetSize());
    const bool active = ImGui::IsItemActive();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Set only in the frame of the press and kept for the whole drag. Without it the edge would
    // jump to the pointer as soon as the grip is pressed.
    if (ImGui::IsItemActivated()) grab_offset = panel.bottom ? mouse.y - grip.Min.y : mouse.x - grip.Min.x;
    if (active || ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(panel.bottom ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
    }
    const ImU32 colour = ImGui::GetColorU32(active                   ? ImGuiCol_SeparatorActive
                                            : ImGui::IsItemHovered() ? ImGuiCol_SeparatorHovered
                                                                     : ImGuiCol_Separator);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (panel.bottom) {
        const float y = std::floor(grip.GetCenter().y);
        draw->AddLine(ImVec2(grip.Min.x, y), ImVec2(grip.Max.x, y), colour);
    } else {
        const float x = std::floor(grip.GetCenter().x);
        draw->AddLine(ImVec2(x, grip.Min.y), ImVec2(x, grip.Max.y), colour);
    }
    if (!active) return panel.size;
    // Side panel at x 100, 200 wide: the grip starts at 300, a press at 304 stores 4, and moving
    // to 354 gives 354 - 4 - 100 = 250. A bottom panel is measured up from the region's end, and
    // its grip lies above it, hence the extra grip_thickness.
    const float wanted = panel.bottom ? panel.origin.y + panel.region.y - (mouse.y - grab_offset) - grip_thickness
                                      : mouse.x - grab_offset - panel.origin.x;
    const float room = (panel.bottom ? panel.region.y : panel.region.x) - grip_thickness;
    const float size = clamped(wanted, panel.minimum, room);
    if (size != panel.size) ImGui::MarkIniSettingsDirty();
    return size;
}

// A name that is not a hexadecimal key yields null, so the section's lines are skipped. A new key
// starts at 0, which the begin functions replace by their default if no usable Size line follows.
void* read_open(ImGuiContext* context, ImGuiSettingsHandler*, const char* name) {
    ImGuiID key = 0;
    if (std::sscanf(name, "%x", &key) != 1) return nullptr;
    return &stored_size(panel_state(*context), key, 0.0f);
}

void read_line(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    float size = 0.0f;
    // The comparison also turns away NaN, and a line that does not match leaves the entry as it
    // was.
    if (std::sscanf(line, "Size=%f", &size) == 1 && size > 0.0f) *static_cast<float*>(entry) = size;
}

void write_all(ImGuiContext* context, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    for (const auto& [key, size] : panel_state(*context).sizes) {
        // Entries that never got a size are left out, so the default still applies after the next
        // load.
        if (size <= 0.0f) continue;
        out->appendf("[%s][%08X]\nSize=%.0f\n\n", handler->TypeName, key, size);
    }
}

}  // namespace

// Sizes are forgotten on every call, but the handler is added once per context; a second one would
// write each section twice. ImGui drops sections without a handler, so this belongs before the ini
// file is loaded.
void register_panel_settings() {
    panel_state().sizes.clear();
    ImGuiContext& context = *ImGui::GetCurrentContext();
    if (ImGui::FindSettingsHandler("Panel")) return;
    ImGuiSettingsHandler handler;
    handler.TypeName = "Panel";
    handler.TypeHash = ImHashStr("Panel");
    handler.ReadOpenFn = read_open;
    handler.ReadLineFn = read_line;
    handler.WriteAllFn = write_all;
    context.SettingsHandlers.push_back(handler);
}

void begin_side_panel(const char* id, float default_width, float min_width) {
    // The key depends on the ID stack here, in the parent window, so panel_size and set_panel_size
    // must be called under the same stack to find it.
    const ImGuiID key = ImGui::GetID(id);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    PanelState& state = panel_state();
    float& width = stored_size(state, key, default_width);
    if (width <= 0.0f) width = default_width;
    // Only the shown width is cut to the room; the stored one stays. With 400 stored and a region
    // of 306 the panel shows 300, and returns to 400 once there is space.
    const float shown = clamped(width, min_width, region.x - grip_thickness);
    state.open.push_back({key, origin, region, shown, min_width, false});
    ImGui::BeginChild(id, ImVec2(shown, region.y), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_AlwaysUseWindowPadding);
}

void end_side_panel() {
    // The child ends first, so that the grip becomes an item of the parent window.
    ImGui::EndChild();
    const OpenPanel panel = take_open_panel(false);
    const ImVec2 grip_min(panel.origin.x + panel.size, panel.origin.y);
    const ImRect grip(grip_min, ImVec2(grip_min.x + grip_thickness, grip_min.y + panel.region.y));
    // All grips share one label; the panel's key keeps their ids apart.
    ImGui::PushID(static_cast<int>(panel.key));
    const float size = drag_grip(panel, grip);
    ImGui::PopID();
    // This frame's panel is already laid out, so the new size shows from the next begin on.
    if (size != panel.size) stored_size(panel_state(), panel.key, size) = size;
    ImGui::SetCursorScreenPos(ImVec2(grip.Max.x, panel.origin.y));
}

void begin_bottom_panel(const char* id, float default_height, float min_height) {
    const ImGuiID key = ImGui::GetID(id);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    PanelState& state = panel_state();
    float& height = stored_size(state, key, default_height);
    if (height <= 0.0f) height = default_height;
    const float shown = clamped(height, min_height, region.y - grip_thickness);
    state.open.push_back({key, origin, region, shown, min_height, true});
    // The panel is placed at the region's lower end before the content above it is drawn.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + region.y - shown));
    ImGui::BeginChild(id, ImVec2(region.x, shown), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
}

// Puts the cursor back at the region's top-left and returns the space left above the grip: a
// region 600 high with a panel of 150 leaves 600 - 150 - 6 = 444, and never less than 0.
ImVec2 end_bottom_panel() {
    ImGui::EndChild();
    const OpenPanel panel = take_open_panel(true);
    const float top = panel.origin.y + panel.region.y - panel.size;
    const ImRect grip(ImVec2(panel.origin.x, top - grip_thickness), ImVec2(panel.origin.x + panel.region.x, top));
    ImGui::PushID(static_cast<int>(panel.key));
    const float size = drag_grip(panel, grip);
    ImGui::PopID();
    if (size != panel.size) stored_size(panel_state(), panel.key, size) = size;
    ImGui::SetCursorScreenPos(panel.origin);
    return ImVec2(panel.region.x, std::max(0.0f, panel.region.y - panel.size - grip_thickness));
}

// Gives the stored size, which can differ from the one shown when the region is tight.
float panel_size(const char* id, float fallback) {
    const std::map<ImGuiID, float>& sizes = panel_state().sizes;
    const auto found = sizes.find(ImGui::GetID(id));
    return found == sizes.end() || found->second <= 0.0f ? fallback : found->second;
}

// The size is stored unclamped; the next begin fits it to the minimum and the room.
void set_panel_size(const char* id, float size) {
    if (!(size > 0.0f)) return;
    panel_state().sizes[ImGui::GetID(id)] = size;
    ImGui::MarkIniSettingsDirty();
}

}  // namespace widgets
