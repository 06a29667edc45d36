// Line drawing of the plot widget: clipping in double precision and meshes that stay addressable
// with 16-bit indices however many points a line has.
#include "../src/plot_lines.hpp"

#include "headless_context.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <vector>

namespace widgets {
namespace {

TEST(PlotLines, ClipSegment) {
    const ClipRect clip{0, 0, 100, 50};
    struct Case {
        double ax, ay, bx, by;
        bool kept;
        double t0, t1;
    } cases[] = {
        {10, 10, 90, 40, true, 0, 1},            // inside
        {-100, 25, 100, 25, true, 0.5, 1},       // enters through the left edge
        {50, 25, 50, 125, true, 0, 0.25},        // leaves through the bottom edge
        {-50, -50, 150, 100, true, 1.0 / 3, 2.0 / 3},  // crosses it from the top edge to the bottom
        {-10, -10, -5, 60, false, 0, 0},         // left of it
        {-20, 15, 15, -20, false, 0, 0},         // passes the corner outside
        {40, 60, 40, 60, false, 0, 0},           // a point outside
        {40, 20, 40, 20, true, 0, 1},            // a point inside
        {-1e300, 25, 1e300, 25, true, 0.5, 0.5 + 100 / 2e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " - " << c.bx << "," << c.by);
        double t0 = -1, t1 = -1;
        ASSERT_EQ(clip_segment(c.ax, c.ay, c.bx, c.by, clip, t0, t1), c.kept);
        if (!c.kept) continue;
        EXPECT_NEAR(t0, c.t0, 1e-12);
        EXPECT_NEAR(t1, c.t1, 1e-12);
    }
}

class PlotLineDrawing : public testing::Test {
protected:
    void SetUp() override {
        context_ = widgets::headless::create_headless_context(ImVec2(800, 600));
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // Draws into an otherwise empty window's list and returns that list after rendering.
    const ImDrawList& draw(const std::function<void(ImDrawList*)>& body) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("lines", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int before = list->VtxBuffer.Size;
        body(list);
        drawn_vertices_ = list->VtxBuffer.Size - before;
        ImGui::End();
        ImGui::Render();
        return *list;
    }

    // The data area [100, 700] x [100, 500] shows plot coordinates [0, 1] x [0, 1].
    const PlotTransform transform{PlotBounds{0, 1, 0, 1}, ImVec2(100, 100), ImVec2(700, 500)};
    const ClipRect clip{100, 100, 700, 500};
    std::vector<ImVec2> scratch;
    int drawn_vertices_ = 0;
    ImGuiContext* context_ = nullptr;
};

TEST_F(PlotLineDrawing, ManyPointsStayAddressableWithSixteenBitIndices) {
    std::vector<PlotPoint> zigzag;
    for (int i = 0; i < 100000; ++i) zigzag.push_back({i / 100000.0, (i % 2) ? 0.9 : 0.1});
    const ImDrawList& list = draw([&](ImDrawList* d) {
        draw_plot_line(d, zigzag, transform, clip, IM_COL32_WHITE, 1.5f, scratch);
    });
    ASSERT_GT(list.VtxBuffer.Size, 1 << 16);
    int out_of_range = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
            out_of_range += list.IdxBuffer[static_cast<int>(i)] + cmd.VtxOffset >= static_cast<unsigned>(list.VtxBuffer.Size);
        }
    }
    EXPECT_EQ(out_of_range, 0);
}

TEST_F(PlotLineDrawing, FarAwayPointsAreClippedBeforeTheyBecomeVertices) {
    // A line that spans a trillion data areas and dives far below: only the visible part is meshed.
    const std::vector<PlotPoint> far = {{-1e12, 0.5}, {0.5, 0.5}, {0.6, -1e9}, {1e12, -1e9}};
    draw([&](ImDrawList* d) {
        draw_plot_line(d, far, transform, clip, IM_COL32_WHITE, 1.5f, scratch);
        for (int i = d->VtxBuffer.Size - drawn_vertices_; i < d->VtxBuffer.Size; ++i) {
            const ImVec2 p = d->VtxBuffer[i].pos;
            ASSERT_GE(p.x, clip.min_x - 3);
            ASSERT_LE(p.x, clip.max_x + 3);
            ASSERT_GE(p.y, clip.min_y - 3);
            ASSERT_LE(p.y, clip.max_y + 3);
        }
    });
    EXPECT_GT(drawn_vertices_, 0);
    EXPECT_LT(drawn_vertices_, 64);
}

TEST_F(PlotLineDrawing, SinglePointsAndGaps) {
    const double nan = std::nan("");
    struct Case {
        std::vector<PlotPoint> points;
        bool draws;
    } cases[] = {
        {{}, false},
        {{{0.5, 0.5}}, true},                          // a lone sample is a dot
        {{{2.0, 0.5}}, false},                         // outside
        {{{0.1, 0.1}, {nan, 0.5}, {0.9, 0.9}}, false},  // NaN breaks the line; its halves are single points
        {{{0.1, 0.1}, {0.2, 0.2}, {0.3, nan}, {0.8, 0.8}, {0.9, 0.9}}, true},
    };
    for (const Case& c : cases) {
        draw([&](ImDrawList* d) { draw_plot_line(d, c.points, transform, clip, IM_COL32_WHITE, 1.5f, scratch); });
        EXPECT_EQ(drawn_vertices_ > 0, c.draws) << c.points.size();
    }
}

}  // namespace
}  // namespace widgets
