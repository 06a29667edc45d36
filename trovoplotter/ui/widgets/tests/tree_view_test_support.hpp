// A display-less ImGui for tests: a context with a built font atlas and no renderer, frames
// driven by the test, and pointer and key gestures spread over the frames they take.
#pragma once

#include <imgui.h>

#include <functional>
#include <utility>

namespace widgets::testing {

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
};

class HeadlessImGui {
public:
    HeadlessImGui() { start(); }
    ~HeadlessImGui() { ImGui::DestroyContext(context_); }
    // A new context, no widget memory left from before, with one frame drawn so the window exists.
    void reset() {
        ImGui::DestroyContext(context_);
        start();
        frame();
    }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    // What every frame draws inside a full-screen window without decorations.
    void set_content(std::function<void()> content) { content_ = std::move(content); }

    void frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test window", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        if (content_) content_();
        ImGui::End();
        ImGui::Render();
        ImGui::GetIO().DeltaTime = frame_time;
    }

    void move_to(ImVec2 position) {
        ImGui::GetIO().MousePos = position;
        frame();
    }

    // Press and release in two frames, then a pause so the next click is no double-click.
    void click(ImVec2 position, Modifiers modifiers = {}, int button = 0) {
        set_modifiers(modifiers);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = position;
        io.MouseDown[button] = true;
        frame();
        io.MouseDown[button] = false;
        frame();
        set_modifiers({});
        pause();
    }

    void double_click(ImVec2 position) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = position;
        for (int i = 0; i < 2; ++i) {
            io.MouseDown[0] = true;
            frame();
            io.MouseDown[0] = false;
            frame();
        }
        pause();
    }

    // Press at `from`, move to `to` in a few steps, release there.
    void drag(ImVec2 from, ImVec2 to, int steps = 4) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = from;
        io.MouseDown[0] = true;
        frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            io.MousePos = ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            frame();
        }
        io.MouseDown[0] = false;
        frame();
        pause();
    }

    void key(ImGuiKey key, Modifiers modifiers = {}) {
        set_modifiers(modifiers);
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[key] = true;
        frame();
        io.KeysDown[key] = false;
        frame();
        set_modifiers({});
    }

    void pause() {
        ImGui::GetIO().DeltaTime = 1.0f;
        frame();
    }

private:
    static constexpr float frame_time = 1.0f / 60.0f;

    void start() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = frame_time;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        io.MousePos = ImVec2(-1000.0f, -1000.0f);
    }

    static void set_modifiers(Modifiers modifiers) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = modifiers.ctrl;
        io.KeyShift = modifiers.shift;
    }

    ImGuiContext* context_ = nullptr;
    std::function<void()> content_;
};

}  // namespace widgets::testing
