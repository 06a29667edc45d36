// How a plot draws its lines' styles: steps that turn at their corners, markers on the given
// points, and lone samples as dots that stay whole on the border of the data area.
#include <widgets/plot.hpp>

#include "plot_test_support.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace widgets {
namespace {

using namespace plot_test;

bool same_colour(ImU32 a, ImU32 b) { return (a & ~IM_COL32_A_MASK) == (b & ~IM_COL32_A_MASK); }

// How many vertices of `colour` (at any opacity) the plot window drew within `radius` of `at`.
int vertices_near(ImVec2 at, float radius, ImU32 colour) {
    const ImDrawList& list = window_draw_list("plots");
    int count = 0;
    for (const ImDrawVert& v : list.VtxBuffer) {
        if (same_colour(v.col, colour) && std::hypot(v.pos.x - at.x, v.pos.y - at.y) <= radius)
            ++count;
    }
    return count;
}

TEST_F(PlotWidget, StepLinesTurnAtTheirCornersAndMarkersSitOnTheGivenPointsOnly) {
    const ImU32 colour = IM_COL32(250, 120, 10, 255);
    const std::vector<PlotPoint> points = {{1, 1}, {5, 9}, {9, 3}};
    const PlotPoint corners[] = {{5, 1}, {9, 9}};
    bool markers = false;
    Observed o;
    const auto draw_it = [&] {
        o = draw(1, [&](PlotContent& c) {
            c.set_bounds({0, 10, 0, 10});
            c.line("", PlotLineStyle{.colour = colour, .steps = true, .markers = markers},
                   std::span(points));
        });
    };
    frame(draw_it);
    frame(draw_it);  // the first frame fitted y
    ASSERT_EQ(o.result.bounds, (PlotBounds{0, 10, 0, 10}));
    std::vector<int> at_corners, at_points;
    for (const PlotPoint& p : corners) {
        at_corners.push_back(vertices_near(screen_of(o.result, p), 4, colour));
        EXPECT_GT(vertices_near(screen_of(o.result, p), 2, colour), 0)
            << "no turn at " << p.x << ", " << p.y;
    }
    for (const PlotPoint& p : points)
        at_points.push_back(vertices_near(screen_of(o.result, p), 4, colour));

    markers = true;
    frame(draw_it);
    for (std::size_t i = 0; i < std::size(corners); ++i) {
        EXPECT_EQ(vertices_near(screen_of(o.result, corners[i]), 4, colour), at_corners[i])
            << "corner " << i;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_GT(vertices_near(screen_of(o.result, points[i]), 4, colour), at_points[i])
            << "point " << i;
    }
}

// A lone sample is a dot of at least 3 points' radius, and the whole of it shows even where the
// sample lies on the border of the data area: the dot reaches across to both sides of it.
TEST_F(PlotWidget, ALoneSampleOnTheBorderIsAWholeDotAcrossIt) {
    const double nan = std::nan("");
    const ImU32 colour = IM_COL32(10, 220, 30, 255);
    struct Case {
        const char* what;
        std::vector<PlotPoint> points;
        PlotPoint sample;
    } cases[] = {
        {"left", {{0, 5}}, {0, 5}},
        {"right", {{10, 5}}, {10, 5}},
        {"top, between breaks", {{nan, 1}, {5, 10}, {6, nan}}, {5, 10}},
        {"bottom", {{5, 0}}, {5, 0}},
        {"bottom right corner", {{10, 0}}, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Observed o;
        const auto draw_it = [&] {
            o = draw(2, [&](PlotContent& p) {
                p.set_bounds({0, 10, 0, 10});
                p.line("", colour, std::span<const PlotPoint>(c.points));
            });
        };
        frame(draw_it);
        frame(draw_it);
        ASSERT_EQ(o.result.bounds, (PlotBounds{0, 10, 0, 10}));
        // The extent of the dot's opaque vertices that its draw command's clip rectangle shows.
        const ImDrawList& list = window_draw_list("plots");
        ImVec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
                const ImDrawVert& v = list.VtxBuffer[int(list.IdxBuffer[int(i)] + cmd.VtxOffset)];
                const ImVec4& clip = cmd.ClipRect;
                if (v.col != colour || v.pos.x < clip.x || v.pos.x > clip.z || v.pos.y < clip.y ||
                    v.pos.y > clip.w) {
                    continue;
                }
                lo = ImVec2(std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y));
                hi = ImVec2(std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y));
            }
        }
        // The opaque core ends half a point inside the radius, where the anti-aliased edge begins,
        // and its polygon's sides cut a little further in.
        const ImVec2 centre = screen_of(o.result, c.sample);
        const float reach = 2.2f;
        EXPECT_LE(lo.x, centre.x - reach);
        EXPECT_GE(hi.x, centre.x + reach);
        EXPECT_LE(lo.y, centre.y - reach);
        EXPECT_GE(hi.y, centre.y + reach);
    }
}

}  // namespace
}  // namespace widgets
