// Line drawing of the plot widget: clipping in double precision, traces that stay one continuous
// shape at any density, and meshes that stay addressable with 16-bit indices however many points
// a line has.
#include "../src/plot_lines.hpp"

#include "headless_context.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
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
    // A line that sweeps back and forth across the plot: every segment is a stroke of its own.
    std::vector<PlotPoint> sweeps;
    for (int i = 0; i < 20000; ++i) sweeps.push_back({(i % 2) ? 0.9 : 0.1, i / 20000.0});
    const ImDrawList& list = draw([&](ImDrawList* d) {
        draw_plot_line(d, sweeps, transform, clip, IM_COL32_WHITE, 1.5f, scratch);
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

TEST(PlotLines, StepCornersHoldEachValueUntilTheNextPoint) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<PlotPoint> points, expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"one point", {{1, 2}}, {{1, 2}}},
        {"up, then down", {{0, 0}, {1, 5}, {3, 2}}, {{0, 0}, {1, 0}, {1, 5}, {3, 5}, {3, 2}}},
        {"no corner across a break",
         {{0, 0}, {1, nan}, {2, 4}, {3, 1}},
         {{0, 0}, {1, nan}, {2, 4}, {3, 4}, {3, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<PlotPoint> out = {{-1, -1}};  // appended to, not replaced
        append_step_corners(c.points, out);
        ASSERT_EQ(out.size(), c.expected.size() + 1) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(out[i + 1].x, c.expected[i].x) << c.what << ", point " << i;
            EXPECT_EQ(std::isnan(out[i + 1].y), std::isnan(c.expected[i].y))
                << c.what << ", point " << i;
            if (!std::isnan(c.expected[i].y)) {
                EXPECT_EQ(out[i + 1].y, c.expected[i].y) << c.what << ", point " << i;
            }
        }
    }
}

// The discs drawn for `points`: each drawn vertex belongs to the disc of the nearest expected
// centre, and every expected centre has a disc of the expected radius.
TEST_F(PlotLineDrawing, LonePointsAreDotsAndMarkersSitOnEveryPoint) {
    const double nan = std::nan("");
    const float width = 1.5f;
    const float lone = lone_point_radius(width), marker = marker_radius(width);
    ASSERT_GE(lone, 3.0f);
    struct Disc {
        PlotPoint at;
        float radius;
    };
    struct Case {
        const char* what;
        std::vector<PlotPoint> points;
        bool markers;
        std::vector<Disc> discs;
    } cases[] = {
        {"nothing", {}, false, {}},
        {"a lone sample", {{0.5, 0.5}}, false, {{{0.5, 0.5}, lone}}},
        {"a lone sample outside", {{2.0, 0.5}}, false, {}},
        {"a lone sample on the border", {{0.0, 0.5}}, false, {{{0.0, 0.5}, lone}}},
        {"points between breaks",
         {{0.1, 0.1}, {nan, 0.5}, {0.9, 0.9}},
         false,
         {{{0.1, 0.1}, lone}, {{0.9, 0.9}, lone}}},
        {"runs of two points",
         {{0.1, 0.1}, {0.2, 0.2}, {0.3, nan}, {0.8, 0.8}, {0.9, 0.9}},
         false,
         {}},
        {"markers",
         {{0.1, 0.1}, {0.5, 0.8}, {nan, 0}, {0.9, 0.2}},
         true,
         {{{0.1, 0.1}, marker}, {{0.5, 0.8}, marker}, {{0.9, 0.2}, lone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImDrawList& list = draw([&](ImDrawList* d) {
            draw_line_points(d, c.points, transform, clip, IM_COL32_WHITE, width, c.markers);
        });
        std::vector<float> farthest(c.discs.size(), 0.0f);
        for (int i = list.VtxBuffer.Size - drawn_vertices_; i < list.VtxBuffer.Size; ++i) {
            const ImVec2 p = list.VtxBuffer[i].pos;
            std::size_t nearest = c.discs.size();
            float distance = 1e9f;
            for (std::size_t k = 0; k < c.discs.size(); ++k) {
                const float dx = p.x - float(transform.screen_x(c.discs[k].at.x));
                const float dy = p.y - float(transform.screen_y(c.discs[k].at.y));
                if (std::hypot(dx, dy) < distance) {
                    distance = std::hypot(dx, dy);
                    nearest = k;
                }
            }
            ASSERT_LT(nearest, c.discs.size()) << "a vertex at " << p.x << ", " << p.y;
            ASSERT_LE(distance, c.discs[nearest].radius + 1.0f)
                << "a vertex at " << p.x << ", " << p.y;
            farthest[nearest] = std::max(farthest[nearest], distance);
        }
        for (std::size_t k = 0; k < c.discs.size(); ++k)
            EXPECT_GE(farthest[k], c.discs[k].radius - 0.5f) << "disc " << k;
    }
}

// The triangles drawn entirely in one colour (a trace's opaque core, not its fading fringe), filed
// in square cells so that a point is tested against the few that can hold it.
class OpaqueCoverage {
public:
    OpaqueCoverage(const ImDrawList& list, ImU32 colour) {
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            for (unsigned i = cmd.IdxOffset; i + 2 < cmd.IdxOffset + cmd.ElemCount; i += 3) {
                Triangle t;
                bool opaque = true;
                for (int k = 0; k < 3; ++k) {
                    const ImDrawVert& v = list.VtxBuffer[static_cast<int>(list.IdxBuffer[static_cast<int>(i) + k] + cmd.VtxOffset)];
                    t.p[k] = v.pos;
                    opaque = opaque && v.col == colour;
                }
                if (!opaque) continue;
                const int index = static_cast<int>(triangles_.size());
                triangles_.push_back(t);
                const auto [x0, x1] = std::minmax({t.p[0].x, t.p[1].x, t.p[2].x});
                const auto [y0, y1] = std::minmax({t.p[0].y, t.p[1].y, t.p[2].y});
                for (int cx = cell(x0); cx <= cell(x1); ++cx)
                    for (int cy = cell(y0); cy <= cell(y1); ++cy) cells_[key(cx, cy)].push_back(index);
            }
        }
    }

    bool covers(ImVec2 q) const {
        const auto found = cells_.find(key(cell(q.x), cell(q.y)));
        if (found == cells_.end()) return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [&](int i) { return triangles_[static_cast<std::size_t>(i)].contains(q); });
    }

private:
    struct Triangle {
        ImVec2 p[3];
        bool contains(ImVec2 q) const {
            const auto side = [&](ImVec2 a, ImVec2 b) {
                return (double(b.x) - a.x) * (double(q.y) - a.y) - (double(b.y) - a.y) * (double(q.x) - a.x);
            };
            const double s0 = side(p[0], p[1]), s1 = side(p[1], p[2]), s2 = side(p[2], p[0]);
            const double eps = 1e-6;
            return (s0 >= -eps && s1 >= -eps && s2 >= -eps) || (s0 <= eps && s1 <= eps && s2 <= eps);
        }
    };
    static constexpr float cell_size = 4.0f;
    static int cell(float v) { return static_cast<int>(std::floor(v / cell_size)); }
    static std::int64_t key(int cx, int cy) { return (std::int64_t(cx) << 32) ^ std::uint32_t(cy); }

    std::vector<Triangle> triangles_;
    std::unordered_map<std::int64_t, std::vector<int>> cells_;
};

// The shapes that broke the old polyline into dots and dashes, and their neighbours in density:
// whatever the points, the trace's opaque core must cover the whole path from point to point, with
// some of the line's width around it, so that it reads as one unbroken line.
TEST_F(PlotLineDrawing, TracesCoverTheirWholePathAtAnyDensity) {
    std::uint32_t seed = 7;
    const auto random = [&seed] {  // in [0, 1)
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    // Two points per column, the smaller and the larger value in either order, as min/max
    // thinning hands them over; columns `span` screen points wide.
    const auto thinned = [&](double span, const std::function<std::pair<double, double>(int)>& range) {
        std::vector<PlotPoint> points;
        for (int j = 0; (j + 1) * span < 590; ++j) {
            const auto [lo, hi] = range(j);
            double t0 = j * span + random() * span, t1 = j * span + random() * span;
            if (t0 > t1) std::swap(t0, t1);
            const bool low_first = random() < 0.5;
            points.push_back({t0, low_first ? lo : hi});
            points.push_back({t1, low_first ? hi : lo});
        }
        return points;
    };
    const auto sampled = [](double step, int count, const std::function<double(int)>& value) {
        std::vector<PlotPoint> points;
        for (int i = 0; i < count; ++i) points.push_back({5 + i * step, value(i)});
        return points;
    };
    struct Case {
        std::string name;
        std::vector<PlotPoint> points;  // in screen points, x from the data area's left edge, y up
    } cases[] = {
        {"noisy wave, thinned to columns of one point",
         thinned(1.0, [&](int j) {
             const double centre = 200 + 150 * std::sin(j / 20.0);
             return std::pair(centre - 30 * random(), centre + 30 * random());
         })},
        {"noisy wave, thinned to columns of 1.37 points",
         thinned(1.37, [&](int j) {
             const double centre = 200 + 150 * std::sin(j / 9.0);
             return std::pair(centre - 5 * random(), centre + 5 * random());
         })},
        {"a 0/1 signal toggling on every frame, thinned", thinned(1.0, [](int) { return std::pair(50.0, 350.0); })},
        {"frame delays: a flat band with rare spikes",
         thinned(1.0, [&](int j) { return std::pair(100.0, j % 97 == 0 ? 390.0 : 101.0 + random()); })},
        {"a steep wave, two points a screen point apart",
         sampled(0.5, 1150, [](int i) { return 200 + 190 * std::sin(i / 15.0); })},
        {"a steep wave, a point every 1.7 screen points",
         sampled(1.7, 340, [](int i) { return 200 + 190 * std::sin(i / 4.0); })},
        {"steps between two levels", sampled(0.8, 700, [](int i) { return (i / 37) % 2 ? 320.0 : 80.0; })},
        {"sparse zigzag", sampled(40, 15, [](int i) { return i % 2 ? 350.0 : 50.0; })},
        {"sweeps back and forth", [] {
             std::vector<PlotPoint> points;
             for (int i = 0; i < 60; ++i) points.push_back({i % 2 ? 580.0 : 10.0, 20 + 6.0 * i});
             return points;
         }()},
    };
    const ImU32 colour = IM_COL32(20, 200, 60, 255);
    // One plot coordinate per screen point.
    const PlotTransform pixels{PlotBounds{0, 600, 0, 400}, ImVec2(100, 100), ImVec2(700, 500)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImDrawList& list = draw([&](ImDrawList* d) {
            draw_plot_line(d, c.points, pixels, clip, colour, 1.5f, scratch);
        });
        const OpaqueCoverage coverage(list, colour);
        int uncovered = 0;
        testing::Message first_uncovered;
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
            const ImVec2 a(float(pixels.screen_x(c.points[i].x)), float(pixels.screen_y(c.points[i].y)));
            const ImVec2 b(float(pixels.screen_x(c.points[i + 1].x)), float(pixels.screen_y(c.points[i + 1].y)));
            const int steps = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 0.25f);
            for (int k = 0; k <= steps; ++k) {
                const float t = float(k) / float(steps);
                const ImVec2 q(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
                for (const ImVec2 offset : {ImVec2(0, 0), ImVec2(0.2f, 0), ImVec2(-0.2f, 0), ImVec2(0, 0.2f), ImVec2(0, -0.2f)}) {
                    const ImVec2 at(q.x + offset.x, q.y + offset.y);
                    if (coverage.covers(at)) continue;
                    if (uncovered++ == 0)
                        first_uncovered << "(" << at.x << ", " << at.y << ") between points " << i << " and " << i + 1;
                }
            }
        }
        EXPECT_EQ(uncovered, 0) << "first at " << first_uncovered;
    }
}

// A sample-and-hold line is the line through its corners: it covers the corner and not the
// diagonal between its points.
TEST_F(PlotLineDrawing, StepsAreTracedThroughTheirCorners) {
    const std::vector<PlotPoint> given = {{0.1, 0.2}, {0.5, 0.8}, {0.9, 0.3}};
    std::vector<PlotPoint> corners;
    append_step_corners(given, corners);
    const ImU32 colour = IM_COL32(200, 40, 40, 255);
    const ImDrawList& list = draw(
        [&](ImDrawList* d) { draw_plot_line(d, corners, transform, clip, colour, 1.5f, scratch); });
    const OpaqueCoverage coverage(list, colour);
    const auto screen = [&](double x, double y) {
        return ImVec2(float(transform.screen_x(x)), float(transform.screen_y(y)));
    };
    EXPECT_TRUE(coverage.covers(screen(0.5, 0.2)));   // the first corner
    EXPECT_TRUE(coverage.covers(screen(0.3, 0.2)));   // holding the first value
    EXPECT_TRUE(coverage.covers(screen(0.9, 0.8)));   // the second corner
    EXPECT_TRUE(coverage.covers(screen(0.9, 0.5)));   // stepping down
    EXPECT_FALSE(coverage.covers(screen(0.3, 0.5)));  // where a straight line would pass
}

}  // namespace
}  // namespace widgets
