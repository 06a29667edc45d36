// Keys, buttons and the plot menu of the plot panel.
#include "plot_panel_controls.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace trovoplotter {
namespace {

// The GLFW backend uses GLFW's key codes as ImGui's key indices; a letter's code is its upper-case
// ASCII code.
constexpr int key_a = 'A';
constexpr int key_b = 'B';
constexpr int key_e = 'E';
constexpr int key_s = 'S';

// Shared by the buttons and the menu, so both show the same text for the same command.
constexpr const char* export_csv_label = "Export CSV\u2026";
constexpr const char* save_png_label = "Save PNG\u2026";

// The result points into `plots`, so it holds only until that vector changes. It is null without
// an id and for an id that no group has, which callers must check.
const PlotGroup* find_group(const std::vector<PlotGroup>& plots, std::optional<PlotId> id) {
    if (!id) return nullptr;
    const auto found =
        std::find_if(plots.begin(), plots.end(), [&](const PlotGroup& g) { return g.id == *id; });
    return found != plots.end() ? &*found : nullptr;
}

}  // namespace

// Writes `command` only when one of its chords is pressed, so a command already set by another
// control survives. The early returns rank the keys: popups and text fields first, then Ctrl
// chords, then the plain keys.
int handle_panel_keys(PlotCursors& cursors, std::optional<double> pointer_time,
                      std::optional<PlotPanelCommand>& command) {
    const ImGuiIO& io = ImGui::GetIO();
    // Without this, typing an "a" into a text field would move cursor A, and the Esc that closes a
    // popup would clear the cursors too.
    if (io.WantTextInput ||
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return 0;
    // Each path with Ctrl held returns from this block, so Ctrl+A and Ctrl+B set no cursor and
    // Ctrl+Page Down does not page.
    if (io.KeyCtrl) {
        // Ctrl+Shift+S is the session's.
        if (io.KeyShift) return 0;
        // The `false` turns key repeat off: holding the chord asks for one export, not one per
        // repeat.
        if (ImGui::IsKeyPressed(key_e, false)) command = PlotPanelCommand::ExportCsv;
        if (ImGui::IsKeyPressed(key_s, false)) command = PlotPanelCommand::SavePng;
        return 0;
    }
    // With the pointer off the plots there is no time to take, so the key leaves the cursor where
    // it was instead of clearing it.
    if (pointer_time && ImGui::IsKeyPressed(key_a, false)) cursors.a = pointer_time;
    if (pointer_time && ImGui::IsKeyPressed(key_b, false)) cursors.b = pointer_time;
    if (ImGui::IsKeyPressedMap(ImGuiKey_Escape, false)) cursors.a = cursors.b = std::nullopt;
    // Paging belongs to whatever has the keyboard: the plots when they were clicked last, or when
    // nothing else (the signal tree) has it.
    const ImGuiWindow* focused = GImGui->NavWindow;
    // True when the panel or a child of it has the focus, when no window has it, or when the
    // window around the panel has it itself. A sibling child window that has the focus meets none
    // of the three and keeps the paging keys.
    const bool paging_here = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) || focused == nullptr ||
                             focused == ImGui::GetCurrentWindow()->RootWindow;
    if (!paging_here) return 0;
    int pages = 0;
    // Key repeat stays on here, so a held key goes on paging. Both keys in one frame cancel out to
    // 0.
    if (ImGui::IsKeyPressedMap(ImGuiKey_PageUp)) --pages;
    if (ImGui::IsKeyPressedMap(ImGuiKey_PageDown)) ++pages;
    return pages;
}

void show_panel_buttons(PlotPanelMemory& memory, const std::string& readout,
                        std::optional<PlotPanelCommand>& command) {
    if (ImGui::SmallButton(export_csv_label)) command = PlotPanelCommand::ExportCsv;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("The plotted series over the visible time range (Ctrl+E)");
    ImGui::SameLine();
    if (ImGui::SmallButton(save_png_label)) command = PlotPanelCommand::SavePng;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("The plots as shown (Ctrl+S)");
    ImGui::SameLine();
    // Small buttons have no vertical frame padding; without the same for the checkbox it would
    // stand taller than the rest of the row.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0.0f));
    ImGui::Checkbox("Keep time range", &memory.keep_time_range);
    ImGui::PopStyleVar();
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Show another log over the same time range, to compare logs");
    ImGui::SameLine();
    // The readout is measured before the hint is drawn, because the hint is what gives way when
    // the row is narrow.
    const float readout_width = readout.empty() ? 0.0f : ImGui::CalcTextSize(readout.c_str()).x;
    // With 400 left in the row, a readout of 120 and a spacing of 8, the room is 272: a hint 280
    // wide is left out.
    const float room =
        ImGui::GetContentRegionAvail().x - readout_width - ImGui::GetStyle().ItemSpacing.x;
    const char* hint = "Cursors: A, B at the pointer; Esc clears";
    if (ImGui::CalcTextSize(hint).x <= room) {
        ImGui::TextDisabled("%s", hint);
        ImGui::SameLine();
    }
    if (!readout.empty()) {
        // Aligns the readout with the right edge. The maximum keeps it from moving back over the
        // controls when the window is too narrow.
        ImGui::SetCursorPosX(
            std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - readout_width));
        ImGui::TextUnformatted(readout.c_str());
    } else {
        // Ends the row that the last SameLine left open; otherwise the next item would be drawn
        // beside the buttons.
        ImGui::NewLine();
    }
}

void show_plot_menu(const std::vector<PlotGroup>& plots, PlotCursors& cursors,
                    const PlotPanelMemory& memory, PlotPanelResult& result) {
    if (!ImGui::BeginPopup(plot_menu_id)) return;
    // Uses the stored `menu_time`, since by the time of the click the pointer is on the menu item.
    // The shortcut texts here are labels only; handle_panel_keys does the work of the keys.
    if (ImGui::MenuItem("Set cursor A here", "A")) cursors.a = cursors.menu_time;
    if (ImGui::MenuItem("Set cursor B here", "B")) cursors.b = cursors.menu_time;
    if (ImGui::MenuItem("Clear cursors", "Esc", false, cursors.a || cursors.b))
        cursors.a = cursors.b = std::nullopt;
    ImGui::Separator();
    if (ImGui::MenuItem(export_csv_label, "Ctrl+E")) result.command = PlotPanelCommand::ExportCsv;
    if (ImGui::MenuItem(save_png_label, "Ctrl+S")) result.command = PlotPanelCommand::SavePng;
    // The group is looked up again in each frame, so a plot removed while the menu is open only
    // makes this section disappear.
    if (const PlotGroup* group = find_group(plots, memory.menu_plot);
        group && !group->series.empty()) {
        ImGui::Separator();
        ImGui::TextDisabled("Draw as steps");
        for (const PlottedSeries& series : group->series) {
            // ImGui identifies a menu item by its label; the colour tells two series of the same
            // name apart.
            ImGui::PushID(static_cast<int>(series.colour));
            const bool steps = series.steps();
            if (ImGui::MenuItem(series.name.c_str(), nullptr, steps)) {
                // Only queues the opposite of the present style. The tick follows once the action
                // has been carried out.
                result.actions.emplace_back(
                    std::in_place_type<SetTraceStyle>,
                    SetTraceStyle{series.key, steps ? TraceStyle::Lines : TraceStyle::Steps});
            }
            ImGui::PopID();
        }
    }
    ImGui::EndPopup();
}

}  // namespace trovoplotter
