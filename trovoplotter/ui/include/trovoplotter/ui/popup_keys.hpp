// Escape closes the popup it is pressed in. ImGui 1.86 does that only with keyboard navigation on,
// which this window does not use.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace trovoplotter {

// Call between BeginPopup* and EndPopup.
inline void close_popup_on_escape() {
    if (ImGui::IsKeyPressedMap(ImGuiKey_Escape, false)) ImGui::CloseCurrentPopup();
}

}  // namespace trovoplotter
