// The status bar window.
#include <trovoplotter/ui/status_bar.hpp>

#include <trovoplotter/core/app/shown_data.hpp>
#include <trovoplotter/core/app/status_text.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <string>

namespace trovoplotter {

// The height follows the current font and frame padding, so it changes when either does; the bar
// is placed and sized from this one function.
float status_bar_height() { return ImGui::GetFrameHeight(); }

void show_status_bar(const PlotterApp& app, ViewState& view) {
    // A sample pairs the interface's running clock with the total frame count, not with the frames
    // added since the last call, and none is taken without live data.
    if (app.live_data) view.live_rate.sample(ImGui::GetTime(), frame_count(*app.live_data));
    const std::string text = status_text(app, view.live_rate.per_second(), std::chrono::steady_clock::now());

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float height = status_bar_height();
    // The work area leaves out the main menu bar. With WorkPos.y 20, WorkSize.y 780 and a height
    // of 20, the bar starts at y 780 and ends at 800.
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x, viewport->WorkPos.y + viewport->WorkSize.y - height));
    ImGui::SetNextWindowSize(ImVec2(viewport->WorkSize.x, height));
    // Begin reads these three variables and the colour, so they are popped right after it and
    // don't reach the tooltip below. A further push needs the count in PopStyleVar raised.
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

    // The time under the pointer keeps its place at the right; the state of things gives way, cut
    // with an ellipsis (whole in a tooltip) rather than written under it.
    std::string time;
    if (view.hover_time)
        time = pointer_time_text(*view.hover_time, view.hover_resolution, wall_clock_start(app));
    const float time_width = time.empty() ? 0.0f : ImGui::CalcTextSize(time.c_str()).x;
    const float right = ImGui::GetWindowContentRegionMax().x;
    // With right at 1190, a time 100 wide and an item spacing of 8, the state may reach 1190 - 100
    // - 16 = 1074.
    const float text_right =
        time.empty() ? right : right - time_width - 2.0f * ImGui::GetStyle().ItemSpacing.x;
    ImGui::AlignTextToFramePadding();
    const ImVec2 text_min = ImGui::GetCursorScreenPos();
    const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
    // The limits above are relative to the window while drawing takes screen positions, hence the
    // added window position. The maximum keeps the limit from falling left of the text's start
    // when the bar is narrower than the time.
    const float text_max_x = ImGui::GetWindowPos().x + std::max(text_right, ImGui::GetCursorPosX());
    // The clip reaches the bar's bottom, or descenders (g, p, y) are cut off.
    const float bottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), text_min, ImVec2(text_max_x, bottom),
                              text_max_x, text_max_x, text.c_str(), nullptr, &text_size);
    // Drawing into the draw list moves no cursor; this reserves the space, so that SameLine below
    // continues on the same line.
    ImGui::ItemSize(ImVec2(text_max_x - text_min.x, text_size.y));
    if (text_min.x + text_size.x > text_max_x &&
        ImGui::IsMouseHoveringRect(text_min, ImVec2(text_max_x, text_min.y + text_size.y))) {
        // The text goes through "%s" so that a percent sign in it is not read as a format.
        ImGui::SetTooltip("%s", text.c_str());
    }
    if (!time.empty()) {
        ImGui::SameLine(std::max(right - time_width, ImGui::GetCursorPosX()));
        ImGui::TextUnformatted(time.c_str());
    }
    ImGui::End();
}

}  // namespace trovoplotter
