// The decoding modal, an ImGui modal popup opened by the host window.
#include <trovoplotter/ui/decoding_modal.hpp>

#include <widgets/spinner.hpp>

#include <imgui_internal.h>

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

void show_decoding_modal(const std::optional<std::string>& file_name, ImFont* heading_font) {
    if (!file_name) {
        // Closed here rather than from inside the popup, so it is not drawn once more.
        close_if_open(ImGui::GetID(decoding_modal_id));
        return;
    }
    // Opening again while open is a no-op: the popup keeps its place and size.
    if (!ImGui::IsPopupOpen(decoding_modal_id)) ImGui::OpenPopup(decoding_modal_id);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopupModal(decoding_modal_id, nullptr, flags)) return;
    if (heading_font) ImGui::PushFont(heading_font);
    ImGui::TextUnformatted("Decoding...");
    if (heading_font) ImGui::PopFont();
    gap(6.0f);
    ImGui::TextUnformatted(file_name->c_str());
    gap(6.0f);
    widgets::spinner("##spinner", ImGui::GetFrameHeight());
    ImGui::EndPopup();
}

}  // namespace trovoplotter
