// The busy sign: a small window above everything, that takes no input.
#include <trovoplotter/ui/busy_sign.hpp>

#include <widgets/spinner.hpp>

#include <imgui.h>

namespace trovoplotter {

void show_busy_sign(const std::string& what) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Sized here rather than fitted to its content: ImGui hides a window that fits itself in the
    // frame it first appears, and the sign is often on screen for that one frame only.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float height = ImGui::GetFrameHeight();
    ImGui::SetNextWindowSize(ImVec2(height + style.ItemSpacing.x + ImGui::CalcTextSize(what.c_str()).x +
                                        style.WindowPadding.x * 2.0f,
                                    height + style.WindowPadding.y * 2.0f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav;
    ImGui::Begin(busy_sign_id, nullptr, flags);
    widgets::spinner("##busy_spinner", ImGui::GetFrameHeight());
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(what.c_str());
    ImGui::End();
}

}  // namespace trovoplotter
