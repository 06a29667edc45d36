// A display-less ImGui context for the plot tests: a built font atlas, no renderer, no ini file,
// and vertex offsets on as the GL3 renderer has them, so one draw list may pass 64k vertices.
#pragma once

#include <imgui.h>

namespace widgets::headless {

inline ImGuiContext* create_headless_context(ImVec2 display_size) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display_size;
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    return context;
}

}  // namespace widgets::headless
