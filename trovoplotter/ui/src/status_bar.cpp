// The status bar window.
#include <trovoplotter/ui/status_bar.hpp>

#include <trovoplotter/core/app/shown_data.hpp>
#include <trovoplotter/core/app/status_text.hpp>

#include <imgui.h>

#include <chrono>
#include <string>

namespace trovoplotter {

float status_bar_height() { return ImGui::GetFrameHeight(); }

void show_status_bar(const PlotterApp& app, ViewState& view) {
    if (app.live_data) view.live_rate.sample(ImGui::GetTime(), frame_count(*app.live_data));
    const std::string text = status_text(app, view.live_rate.per_second(), std::chrono::steady_clock::now());

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float height = status_bar_height();
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x, viewport->WorkPos.y + viewport->WorkSize.y - height));
    ImGui::SetNextWindowSize(ImVec2(viewport->WorkSize.x, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_MenuBarBg));
    ImGui::Begin("##status_bar", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.c_str());
    if (view.hover_time) {
        const std::string time = pointer_time_text(*view.hover_time, view.hover_resolution, wall_clock_start(app));
        const float width = ImGui::CalcTextSize(time.c_str()).x;
        ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - width, ImGui::GetCursorPosX()));
        ImGui::TextUnformatted(time.c_str());
    }
    ImGui::End();
}

}  // namespace trovoplotter
