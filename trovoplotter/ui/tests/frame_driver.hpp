// Drives the frame loop without a window: a bare ImGui context with a built font atlas, frames
// run by the test, and the pointer set on ImGuiIO (ImGui 1.86 has no input queue).
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/decoding_modal.hpp>
#include <trovoplotter/ui/file_dialog.hpp>
#include <trovoplotter/ui/frame_loop.hpp>
#include <widgets/side_panel.hpp>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace trovoplotter::testing {

// Answers each dialog with the next queued answer (nothing = cancelled) and records the filters.
class FakeDialog : public FileDialog {
public:
    std::optional<std::filesystem::path> open(std::string_view filter_name, std::string_view extension) override {
        filters.emplace_back(std::string(filter_name), std::string(extension));
        if (answers.empty()) return std::nullopt;
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> save(std::string_view filter_name, std::string_view extension,
                                              std::string_view suggested_name) override {
        saves.push_back(std::string(filter_name) + "|" + std::string(extension) + "|" + std::string(suggested_name));
        return open(filter_name, extension);
    }
    std::deque<std::optional<std::filesystem::path>> answers;
    std::vector<std::string> saves;  // "filter|extension|suggested name" per save dialog
    std::vector<std::pair<std::string, std::string>> filters;
};

class FrameDriver {
public:
    FrameDriver() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1200.0f, 800.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.KeyMap[ImGuiKey_Escape] = 27;  // a backend would map its keys; the tests press Escape
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        widgets::register_panel_settings();
    }
    ~FrameDriver() { ImGui::DestroyContext(context_); }
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void frame(std::vector<FileRequest> dropped = {}) {
        ImGui::NewFrame();
        run_frame(app, view, FrameInputs{dialog, repaint, std::move(dropped), nullptr});
        ImGui::Render();
    }

    void move_to(ImVec2 position) {
        ImGui::GetIO().MousePos = position;
        frame();
    }

    // Press and release over `position`; the click takes effect in the last of these frames.
    void click(ImVec2 position) {
        move_to(position);
        ImGui::GetIO().MouseDown[0] = true;
        frame();
        ImGui::GetIO().MouseDown[0] = false;
        frame();
    }

    // The child window whose name contains "/<name>_".
    static ImGuiWindow* window(const char* name) {
        const std::string part = std::string("/") + name + "_";
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (std::strstr(w->Name, part.c_str())) return w;
        }
        return nullptr;
    }

    // Whether the window was drawn in the last frame.
    static bool drawn(const char* name) {
        const ImGuiWindow* w = window(name);
        return w && w->Active;
    }

    static bool modal_open() {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        for (const ImGuiPopupData& popup : g.OpenPopupStack) {
            if (popup.Window && std::strstr(popup.Window->Name, decoding_modal_id)) return true;
        }
        return false;
    }

    // Finds where an item of `window_name` is by moving the pointer over the window until ImGui
    // reports the item hovered; the items are found wherever the layout puts them.
    ImVec2 locate(const char* window_name, ImGuiID item) {
        const ImGuiWindow* w = window(window_name);
        EXPECT_NE(w, nullptr) << window_name;
        if (!w) return {};
        const ImRect area = w->InnerRect;
        for (float y = area.Min.y + 2.0f; y < area.Max.y; y += 3.0f) {
            for (float x = area.Min.x + 2.0f; x < area.Max.x && x < area.Min.x + 160.0f; x += 12.0f) {
                move_to(ImVec2(x, y));
                if (ImGui::GetCurrentContext()->HoveredId == item) return ImVec2(x, y);
            }
        }
        ADD_FAILURE() << "item not found in " << window_name;
        return {};
    }

    // Ids of items as the views create them.
    static ImGuiID id_in(const char* window_name, const char* label) {
        ImGuiWindow* w = window(window_name);
        return w ? ImHashStr(label, 0, w->ID) : 0;
    }
    static ImGuiID file_entry_id(int position) {
        ImGuiWindow* w = window("file_list");
        if (!w) return 0;
        const ImGuiID row = ImHashData(&position, sizeof(position), w->ID);
        return ImHashStr("##entry", 0, row);
    }

    void click_item(const char* window_name, ImGuiID item) { click(locate(window_name, item)); }
    void click_label(const char* window_name, const char* label) { click_item(window_name, id_in(window_name, label)); }

    // Runs frames until the pending job is gone, as the window would while the spinner turns.
    void frames_until_job_done() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (app.pending_job && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frame();
        }
        ASSERT_FALSE(app.pending_job) << "the decode job never delivered";
    }

    PlotterApp app;
    ViewState view;
    FakeDialog dialog;
    RepaintHandle repaint;

private:
    ImGuiContext* context_;
};

}  // namespace trovoplotter::testing
