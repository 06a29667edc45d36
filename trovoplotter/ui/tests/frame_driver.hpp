// Drives the frame loop without a window: a bare ImGui context with a built font atlas, frames
// run by the test, and input either set on ImGuiIO directly or queued as the window queues GLFW's
// events and handed over a frame at a time by the same queue.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/decoding_modal.hpp>
#include <trovoplotter/ui/file_dialog.hpp>
#include <trovoplotter/ui/frame_loop.hpp>
#include <trovoplotter/ui/input_queue.hpp>
#include <widgets/side_panel.hpp>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>  // the key codes the window queues

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace trovoplotter::testing {

// Answers each dialog with the next queued answer (nothing = cancelled) and records the filters.
class FakeDialog : public FileDialog {
public:
    std::optional<std::filesystem::path> open(std::span<const FileFilter> offered) override {
        filters.emplace_back(offered.begin(), offered.end());
        return next_answer();
    }
    std::optional<std::filesystem::path> save(std::string_view filter_name, std::string_view extension,
                                              std::string_view suggested_name) override {
        saves.push_back(std::string(filter_name) + "|" + std::string(extension) + "|" + std::string(suggested_name));
        return next_answer();
    }
    std::optional<std::filesystem::path> next_answer() {
        if (answers.empty()) return std::nullopt;
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::filesystem::path>> answers;
    std::vector<std::vector<FileFilter>> filters;  // per open dialog
    std::vector<std::string> saves;                // "filter|extension|suggested name" per save dialog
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
        input_waiting = input.apply_next_frame(ImGui::GetIO());
        ImGui::NewFrame();
        run_frame(app, view, FrameInputs{dialog, repaint, std::move(dropped), nullptr});
        ImGui::Render();
    }

    // The characters the last frame put on screen, in drawing order, read back from the draw
    // lists (every window, popups and tooltips included). Blanks draw nothing, so they are absent:
    // compare with on_screen("...").
    static std::string screen_text() {
        const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
        std::map<std::pair<float, float>, const ImFontGlyph*> by_corner;
        for (const ImFontGlyph& glyph : font->Glyphs) {
            if (glyph.Visible) by_corner.emplace(std::pair(glyph.U0, glyph.V0), &glyph);
        }
        std::string text;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int list = 0; data && list < data->CmdListsCount; ++list) {
            const ImVector<ImDrawVert>& vertices = data->CmdLists[list]->VtxBuffer;
            // A glyph is a quad whose first corner has the glyph's top-left texture coordinates
            // and whose third has its bottom-right ones.
            for (int i = 0; i + 2 < vertices.Size; ++i) {
                const auto found = by_corner.find(std::pair(vertices[i].uv.x, vertices[i].uv.y));
                if (found == by_corner.end()) continue;
                const ImFontGlyph& glyph = *found->second;
                if (vertices[i + 2].uv.x != glyph.U1 || vertices[i + 2].uv.y != glyph.V1) continue;
                if (glyph.Codepoint < 0x80) text += static_cast<char>(glyph.Codepoint);
                i += 3;
            }
            text += '\n';
        }
        return text;
    }

    // `text` as screen_text() finds it.
    static std::string on_screen(std::string_view text) {
        std::string kept;
        for (const char c : text) {
            if (c != ' ') kept += c;
        }
        return kept;
    }

    // A popup that sizes itself to its content is drawn from its second frame: two frames.
    std::string frame_text() {
        frame();
        frame();
        return screen_text();
    }

    void move_to(ImVec2 position) {
        ImGui::GetIO().MousePos = position;
        frame();
    }

    // Press and release over `position`; the click takes effect in the last of these frames.
    void click(ImVec2 position, int button = 0) {
        move_to(position);
        ImGui::GetIO().MouseDown[button] = true;
        frame();
        ImGui::GetIO().MouseDown[button] = false;
        frame();
    }

    // Input arriving together between two frames, as the window's callbacks queue it: frames run,
    // as the window draws them, until the queue has handed everything over.
    void frames_until_input_taken() {
        for (int frames = 0; frames < 1000; ++frames) {
            frame();
            if (!input_waiting) return;
        }
        ADD_FAILURE() << "queued input never drained";
    }

    // A key pressed and released between two frames, inside the press and release of `mods`.
    void tap_key(int key, ImGuiKeyModFlags mods = ImGuiKeyModFlags_None) {
        queue_modifiers(mods, true);
        input.push(KeyEvent{key, true, mods});
        input.push(KeyEvent{key, false, mods});
        queue_modifiers(mods, false);
        frames_until_input_taken();
    }

    // The pointer moved to `position`, pressed and released there, all between two frames.
    void tap_click(ImVec2 position, int button = 0) {
        input.push(PointerMoveEvent{position});
        input.push(MouseButtonEvent{button, true});
        input.push(MouseButtonEvent{button, false});
        frames_until_input_taken();
    }

    // Presses (or releases, in the opposite order) the left key of each modifier in `mods`.
    void queue_modifiers(ImGuiKeyModFlags mods, bool down) {
        static constexpr std::pair<ImGuiKeyModFlags, int> keys[] = {
            {ImGuiKeyModFlags_Ctrl, GLFW_KEY_LEFT_CONTROL},
            {ImGuiKeyModFlags_Shift, GLFW_KEY_LEFT_SHIFT},
            {ImGuiKeyModFlags_Alt, GLFW_KEY_LEFT_ALT},
            {ImGuiKeyModFlags_Super, GLFW_KEY_LEFT_SUPER},
        };
        ImGuiKeyModFlags held = down ? ImGuiKeyModFlags_None : mods;
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            const auto& [flag, key] = keys[down ? i : std::size(keys) - 1 - i];
            if (!(mods & flag)) continue;
            held = down ? held | flag : held & ~flag;
            input.push(KeyEvent{key, down, held});
        }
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
    // Only the first `reach` points of each row are searched.
    ImVec2 locate(const char* window_name, ImGuiID item, float reach = 160.0f) {
        const ImGuiWindow* w = window(window_name);
        EXPECT_NE(w, nullptr) << window_name;
        if (!w) return {};
        return locate_in(w, item, reach);
    }

    // The same inside the innermost open popup (the decoding modal, a context menu).
    ImVec2 locate_in_popup(const char* label, float reach = 400.0f) {
        // A popup that sizes itself to its content takes its size in its second frame.
        frame();
        frame();
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        ImGuiWindow* w = g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
        EXPECT_NE(w, nullptr) << "no popup open";
        if (!w) return {};
        return locate_in(w, ImHashStr(label, 0, w->ID), reach);
    }

    ImVec2 locate_in(const ImGuiWindow* w, ImGuiID item, float reach) {
        const ImRect area = w->InnerRect;
        for (float y = area.Min.y + 2.0f; y < area.Max.y; y += 3.0f) {
            for (float x = area.Min.x + 2.0f; x < area.Max.x && x < area.Min.x + reach; x += 12.0f) {
                move_to(ImVec2(x, y));
                if (ImGui::GetCurrentContext()->HoveredId == item) return ImVec2(x, y);
            }
        }
        ADD_FAILURE() << "item not found in " << w->Name;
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

    // A button of the message line's row `row`.
    static ImGuiID message_button(int row, const char* label) {
        ImGuiWindow* w = window("central");
        return w ? ImHashStr(label, 0, ImHashData(&row, sizeof row, w->ID)) : 0;
    }

    void click_item(const char* window_name, ImGuiID item, float reach = 160.0f) {
        click(locate(window_name, item, reach));
    }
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
    InputQueue input;            // handed over at the start of every frame
    bool input_waiting = false;  // whether the last frame left queued input for the next

private:
    ImGuiContext* context_;
};

}  // namespace trovoplotter::testing
