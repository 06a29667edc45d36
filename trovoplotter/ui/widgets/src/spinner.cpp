// The busy spinner.
#include <widgets/spinner.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace widgets {

// Keeps no state: the angle comes from ImGui's clock, so all spinners of a context turn in step.
void spinner(const char* id, float diameter) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const ImVec2 position = window->DC.CursorPos;
    const ImRect bounds(position, ImVec2(position.x + diameter, position.y + diameter));
    // Claims the space even if the item turns out to be clipped, so the layout stays put.
    ImGui::ItemSize(bounds);
    if (!ImGui::ItemAdd(bounds, window->GetID(id))) return;

    constexpr float pi = 3.14159265358979f;
    const float thickness = std::fmax(2.0f, diameter * 0.12f);
    // The stroke straddles its path: for diameter 40, radius 15.2 plus half of 4.8 reaches 17.6,
    // inside 20.
    const float radius = diameter * 0.5f - thickness;
    const ImVec2 centre(position.x + diameter * 0.5f, position.y + diameter * 0.5f);
    // Three quarters of a circle, one turn per second.
    const float start = static_cast<float>(std::fmod(ImGui::GetTime(), 1.0)) * 2.0f * pi;
    window->DrawList->PathClear();
    window->DrawList->PathArcTo(centre, radius, start, start + 1.5f * pi, 24);
    window->DrawList->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, thickness);
}

}  // namespace widgets
