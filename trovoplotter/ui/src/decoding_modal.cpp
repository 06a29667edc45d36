// The decoding modal, an ImGui modal popup opened by the host window.
#include <trovoplotter/ui/decoding_modal.hpp>

#include <widgets/spinner.hpp>

#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace trovoplotter {
namespace {

void close_if_open(ImGuiID id) {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    for (int level = 0; level < context.OpenPopupStack.Size; ++level) {
        if (context.OpenPopupStack[level].PopupId == id) {
            ImGui::ClosePopupToLevel(level, true);
            return;
        }
    }
}

// A vertical gap of exactly `height` between the previous item and the next.
void gap(float height) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + height); }

}  // namespace

bool show_decoding_modal(const std::optional<DecodingProgress>& progress, ImFont* heading_font) {
    if (!progress) {
        // Closed here rather than from inside the popup, so it is not drawn once more.
        close_if_open(ImGui::GetID(decoding_modal_id));
        return false;
    }
    // Opening again while open is a no-op: the popup keeps its place and size.
    if (!ImGui::IsPopupOpen(decoding_modal_id)) ImGui::OpenPopup(decoding_modal_id);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopupModal(decoding_modal_id, nullptr, flags)) return false;
    if (heading_font) ImGui::PushFont(heading_font);
    ImGui::TextUnformatted("Decoding...");
    if (heading_font) ImGui::PopFont();
    gap(6.0f);
    ImGui::TextUnformatted(progress->file_name.c_str());
    gap(6.0f);
    const float bar_width = std::max(ImGui::GetFontSize() * 22.0f, ImGui::CalcTextSize(progress->file_name.c_str()).x);
    const std::string percent = std::to_string(static_cast<int>(progress->fraction * 100.0f)) + " %";
    ImGui::ProgressBar(progress->fraction, ImVec2(bar_width, 0.0f), percent.c_str());
    widgets::spinner("##spinner", ImGui::GetFrameHeight());
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(progress->amount.c_str());
    gap(6.0f);
    const bool cancel = ImGui::Button("Cancel");
    ImGui::EndPopup();
    return cancel;
}

}  // namespace trovoplotter
