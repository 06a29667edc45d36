// The session keys and dropped session files.
#include <trovoplotter/ui/session_keys.hpp>

#include <trovoplotter/core/session/session.hpp>

#include <imgui.h>

#include <algorithm>

namespace trovoplotter {
namespace {

// The GLFW backend uses GLFW's key codes as ImGui's key indices; a letter's is its ASCII code.
constexpr int key_o = 'O';
constexpr int key_s = 'S';

}  // namespace

void queue_session_keys(std::vector<SessionRequest>& requests) {
    const ImGuiIO& io = ImGui::GetIO();
    // Text fields have no use for these chords, so they work while one is being edited.
    if (!io.KeyCtrl || !io.KeyShift || io.KeyAlt || io.KeySuper ||
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    if (ImGui::IsKeyPressed(key_s, false))
        requests.push_back({SessionRequest::Kind::Save, std::nullopt});
    if (ImGui::IsKeyPressed(key_o, false))
        requests.push_back({SessionRequest::Kind::Open, std::nullopt});
}

void queue_dropped_sessions(std::vector<std::filesystem::path>& paths,
                            std::vector<SessionRequest>& requests) {
    for (const std::filesystem::path& path : paths) {
        if (names_session(path)) requests.push_back({SessionRequest::Kind::Open, path});
    }
    std::erase_if(paths, [](const std::filesystem::path& path) { return names_session(path); });
}

}  // namespace trovoplotter
