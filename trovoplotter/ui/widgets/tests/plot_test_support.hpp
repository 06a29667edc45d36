// The plot widget driven headlessly: an ImGui context with a built font atlas and no renderer, the
// pointer set directly in ImGuiIO between frames; plots drawn with a setup made for each test, and
// the text the frame drew read back from its draw lists.
#pragma once

#include <widgets/plot.hpp>

#include "headless_context.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace widgets::plot_test {

class PlotWidget : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = widgets::headless::create_headless_context(ImVec2(1000, 700));
        ImGui::GetIO().MousePos = ImVec2(-1, -1);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // One frame with `body` inside a window that covers the display.
    void frame(const std::function<void()>& body) {
        ImGuiIO& io = ImGui::GetIO();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("plots", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        body();
        ImGui::End();
        ImGui::Render();
        io.MouseWheel = 0.0f;
    }

    // Input arrives as the window receives it: each event is drawn in one frame, followed by the
    // still frames the application draws to let ImGui settle. ImGui lets go of an active widget
    // that is not kept alive within two frames, so a gesture must survive these.
    static constexpr int settle_frames = 2;
    void event(const std::function<void()>& body) {
        for (int i = 0; i <= settle_frames; ++i) frame(body);
    }
    void press(int button, ImVec2 at, const std::function<void()>& body) {
        ImGui::GetIO().MousePos = at;
        event(body);
        ImGui::GetIO().MouseDown[button] = true;
        event(body);
    }
    void move(ImVec2 to, const std::function<void()>& body) {
        ImGui::GetIO().MousePos = to;
        event(body);
    }
    void release(int button, const std::function<void()>& body) {
        ImGui::GetIO().MouseDown[button] = false;
        event(body);
    }
    // Two clicks as a quick hand makes them: each press and each release arrives in a frame of
    // its own with no still frames between, then the window settles.
    void double_click(ImVec2 at, const std::function<void()>& body) {
        move(at, body);
        for (bool down : {true, false, true, false}) {
            ImGui::GetIO().MouseDown[ImGuiMouseButton_Left] = down;
            frame(body);
        }
        event(body);
    }

    ImGuiContext* context_ = nullptr;
};

// Points y = x for x = 0..100; like a real caller, only those near the current x range are given.
struct Ramp {
    std::vector<PlotPoint> points;
    Ramp() {
        for (int i = 0; i <= 100; ++i) points.push_back({double(i), double(i)});
    }
    void add_visible(PlotContent& c) const {
        const PlotBounds b = c.bounds();
        std::vector<PlotPoint> visible;
        for (const PlotPoint& p : points)
            if (p.x >= b.x0 - 1 && p.x <= b.x1 + 1) visible.push_back(p);
        c.line("ramp", IM_COL32(255, 0, 0, 255), visible);
    }
};

struct Observed {
    PlotResult result;
    PlotBounds seen;  // bounds handed to the last content call
    int calls = 0;
};

inline Observed draw(ImGuiID id, const std::function<void(PlotContent&)>& content,
                     std::span<const double> hints = {}, ImGuiID link = 0, float height = 300,
                     const std::function<void(PlotSetup&)>& more = {}) {
    PlotSetup setup;
    setup.id = id;
    setup.height = height;
    setup.link_group = link;
    setup.fit_x_hints = hints;
    if (more) more(setup);
    Observed o;
    o.result = plot(setup, [&](PlotContent& c) {
        ++o.calls;
        content(c);
        o.seen = c.bounds();
    });
    return o;
}

inline double width_of(const PlotBounds& b) { return b.x1 - b.x0; }
inline double height_of(const PlotBounds& b) { return b.y1 - b.y0; }

// Plot coordinates of a screen point for the drawn result.
inline PlotPoint at(const PlotResult& r, ImVec2 screen) {
    const double fx = (double(screen.x) - r.data_min.x) / (double(r.data_max.x) - r.data_min.x);
    const double fy = (double(r.data_max.y) - screen.y) / (double(r.data_max.y) - r.data_min.y);
    return {r.bounds.x0 + fx * width_of(r.bounds), r.bounds.y0 + fy * height_of(r.bounds)};
}

// The screen point of plot coordinates for the drawn result.
inline ImVec2 screen_of(const PlotResult& r, PlotPoint p) {
    const double fx = (p.x - r.bounds.x0) / width_of(r.bounds);
    const double fy = (p.y - r.bounds.y0) / height_of(r.bounds);
    return ImVec2(static_cast<float>(r.data_min.x + fx * (double(r.data_max.x) - r.data_min.x)),
                  static_cast<float>(r.data_max.y - fy * (double(r.data_max.y) - r.data_min.y)));
}

// y spans what is visible of the ramp (y = x at whole x) with the 5% margin of a fit.
inline void expect_y_fits_visible_ramp(const PlotBounds& b) {
    const double lo = std::ceil(b.x0), hi = std::floor(b.x1);
    EXPECT_NEAR(b.y0, lo - 0.05 * (hi - lo), 1e-9);
    EXPECT_NEAR(b.y1, hi + 0.05 * (hi - lo), 1e-9);
}

// A screen point at fractions of the data area, on whole points as ImGui rounds the pointer.
inline ImVec2 inside(const PlotResult& r, float fx, float fy) {
    return ImVec2(std::floor(r.data_min.x + fx * (r.data_max.x - r.data_min.x)),
                  std::floor(r.data_max.y - fy * (r.data_max.y - r.data_min.y)));
}

// A character drawn on the last frame: where its glyph's quad starts, and its colour.
struct DrawnChar {
    char c = 0;
    ImVec2 pos;
    ImU32 colour = 0;
};

// The characters `list` draws, in drawing order, read back from their glyph quads: a quad whose
// first vertex has a glyph's top-left texture coordinates and whose third has its bottom-right
// ones. Blanks draw nothing, so they are absent.
inline std::vector<DrawnChar> drawn_chars(const ImDrawList& list) {
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    std::map<std::pair<float, float>, const ImFontGlyph*> by_corner;
    for (const ImFontGlyph& glyph : font->Glyphs) {
        if (glyph.Visible) by_corner.emplace(std::pair(glyph.U0, glyph.V0), &glyph);
    }
    std::vector<DrawnChar> chars;
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 2 < v.Size; ++i) {
        const auto found = by_corner.find(std::pair(v[i].uv.x, v[i].uv.y));
        if (found == by_corner.end()) continue;
        const ImFontGlyph& glyph = *found->second;
        if (v[i + 2].uv.x != glyph.U1 || v[i + 2].uv.y != glyph.V1 || glyph.Codepoint >= 0x80)
            continue;
        chars.push_back({static_cast<char>(glyph.Codepoint), v[i].pos, v[i].col});
        i += 3;
    }
    return chars;
}

// The text `list` draws, only in `colour` if one is given.
inline std::string drawn_text(const ImDrawList& list, std::optional<ImU32> colour = std::nullopt) {
    std::string text;
    for (const DrawnChar& c : drawn_chars(list)) {
        if (!colour || c.colour == *colour) text += c.c;
    }
    return text;
}

// The draw list of the window `name` as the last frame left it.
inline const ImDrawList& window_draw_list(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    EXPECT_NE(window, nullptr) << name;
    return *window->DrawList;
}

}  // namespace widgets::plot_test
