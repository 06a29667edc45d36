// The plot's right y axis: a range of its own, fitted to and following the lines drawn against
// it, moved by the gestures over it alone, and lined up across a link group.
#include <widgets/plot.hpp>

#include "plot_test_support.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <vector>

namespace widgets {
namespace {

using namespace plot_test;

// The ramp y = x on the left axis, and on the right one a line falling from 1000 to 500 over the
// same x.
struct TwoAxes {
    Ramp ramp;
    std::vector<PlotPoint> falling;
    TwoAxes() {
        for (int i = 0; i <= 100; ++i) falling.push_back({double(i), 1000.0 - 5.0 * i});
    }
    void add(PlotContent& c) const {
        ramp.add_visible(c);
        c.line("falling", PlotLineStyle{IM_COL32(0, 0, 255, 255), 1},
               std::span<const PlotPoint>(falling));
    }
};

// The right range fitted to the falling line's points in the x range, with the 5% margin.
void expect_y2_fits_visible_falling(const PlotResult& r) {
    ASSERT_TRUE(r.y2);
    const double lo = 1000.0 - 5.0 * std::floor(r.bounds.x1),
                 hi = 1000.0 - 5.0 * std::ceil(r.bounds.x0);
    EXPECT_NEAR(r.y2->y0, lo - 0.05 * (hi - lo), 1e-9);
    EXPECT_NEAR(r.y2->y1, hi + 0.05 * (hi - lo), 1e-9);
}

// The right range's value at screen height `sy`.
double y2_at(const PlotResult& r, float sy) {
    const double f = (double(r.data_max.y) - sy) / (double(r.data_max.y) - r.data_min.y);
    return r.y2->y0 + f * (r.y2->y1 - r.y2->y0);
}

TEST_F(PlotWidget, LinesOnTheRightAxisFitItsRangeAndLeaveTheLeftToTheirOwn) {
    const TwoAxes lines;
    const double hints[] = {0, 100};
    for (const bool y2_axis : {true, false}) {
        SCOPED_TRACE(y2_axis ? "with the right axis" : "without it");
        Observed o;
        PlotBounds seen_y2;
        const auto draw_it = [&, id = ImGuiID(y2_axis ? 1 : 2)] {
            o = draw(
                id,
                [&](PlotContent& c) {
                    lines.add(c);
                    seen_y2 = c.y2_bounds();
                },
                hints, 0, 300,
                [&](PlotSetup& s) {
                    s.y2_axis = y2_axis;
                    s.y_follows_data = true;
                });
        };
        frame(draw_it);
        if (!y2_axis) {
            // The line that asks for the right axis is drawn on the left.
            EXPECT_FALSE(o.result.y2);
            EXPECT_NEAR(o.result.bounds.y0, -50.0, 1e-9);
            EXPECT_NEAR(o.result.bounds.y1, 1050.0, 1e-9);
            continue;
        }
        expect_y_fits_visible_ramp(o.result.bounds);
        expect_y2_fits_visible_falling(o.result);
        frame(draw_it);
        ASSERT_TRUE(o.result.y2);
        EXPECT_EQ(seen_y2, *o.result.y2);
        EXPECT_EQ(o.result.y2->x0, o.result.bounds.x0);

        // Both follow their own lines into a narrower time range.
        move(inside(o.result, 0.7f, 0.5f), draw_it);
        ImGui::GetIO().MouseWheel = 3.0f;
        event(draw_it);
        ASSERT_LT(width_of(o.result.bounds), 60.0);
        expect_y_fits_visible_ramp(o.result.bounds);
        expect_y2_fits_visible_falling(o.result);
    }
}

// A wheel or drag over the right axis moves its range alone and stops it following the data,
// while the left one goes on following; a double click over it fits it and makes it follow again.
TEST_F(PlotWidget, GesturesOverTheRightAxisMoveItsRangeAlone) {
    const TwoAxes lines;
    const double hints[] = {0, 100};
    Observed o;
    const auto draw_it = [&] {
        o = draw(
            3, [&](PlotContent& c) { lines.add(c); }, hints, 0, 300,
            [](PlotSetup& s) {
                s.y2_axis = true;
                s.y_follows_data = true;
            });
    };
    frame(draw_it);
    ImGuiIO& io = ImGui::GetIO();
    const auto right_axis = [&](float fy) {
        return ImVec2(o.result.data_max.x + 5, inside(o.result, 0, fy).y);
    };
    enum Gesture { Wheel, Drag, DoubleClick };
    for (const Gesture gesture : {Wheel, Drag, DoubleClick}) {
        SCOPED_TRACE(gesture == Wheel ? "wheel" : gesture == Drag ? "drag" : "double click");
        const PlotResult before = o.result;
        const ImVec2 start = right_axis(0.3f);
        ImVec2 end = start;
        if (gesture == Wheel) {
            move(start, draw_it);
            io.MouseWheel = 2.0f;
            event(draw_it);
        } else if (gesture == Drag) {
            end = ImVec2(start.x, start.y + 40);
            press(ImGuiMouseButton_Left, start, draw_it);
            move(ImVec2(start.x, start.y + 15), draw_it);
            move(end, draw_it);
            release(ImGuiMouseButton_Left, draw_it);
        } else {
            double_click(start, draw_it);
        }
        ASSERT_TRUE(o.result.y2);
        EXPECT_EQ(o.result.bounds, before.bounds);
        if (gesture == DoubleClick) {
            expect_y2_fits_visible_falling(o.result);
        } else {
            const double zoom = gesture == Wheel ? 0.64 : 1.0;
            EXPECT_NEAR(height_of(*o.result.y2), height_of(*before.y2) * zoom,
                        1e-9 * height_of(*before.y2));
            EXPECT_NEAR(y2_at(o.result, end.y), y2_at(before, start.y),
                        1e-9 * height_of(*before.y2));
        }

        // A narrower time range: the left axis follows its line; the right one only after a fit.
        const PlotBounds y2_taken = *o.result.y2;
        move(inside(o.result, 0.5f, 0.5f), draw_it);
        io.MouseWheel = 1.0f;
        event(draw_it);
        expect_y_fits_visible_ramp(o.result.bounds);
        if (gesture == DoubleClick) {
            expect_y2_fits_visible_falling(o.result);
        } else {
            EXPECT_EQ(o.result.y2->y0, y2_taken.y0);
            EXPECT_EQ(o.result.y2->y1, y2_taken.y1);
        }
    }
}

TEST_F(PlotWidget, ABoxZoomSetsBothYRangesToTheBoxEachInItsOwnScale) {
    const TwoAxes lines;
    const double hints[] = {0, 100};
    Observed o;
    const auto draw_it = [&] {
        o = draw(
            4, [&](PlotContent& c) { lines.add(c); }, hints, 0, 300,
            [](PlotSetup& s) { s.y2_axis = true; });
    };
    frame(draw_it);
    const PlotResult before = o.result;
    const ImVec2 from = inside(before, 0.2f, 0.3f), to = inside(before, 0.6f, 0.7f);
    press(ImGuiMouseButton_Right, from, draw_it);
    move(inside(before, 0.4f, 0.5f), draw_it);
    move(to, draw_it);
    release(ImGuiMouseButton_Right, draw_it);
    ASSERT_TRUE(o.result.y2);
    EXPECT_NEAR(o.result.bounds.y0, at(before, from).y, 1e-9);
    EXPECT_NEAR(o.result.bounds.y1, at(before, to).y, 1e-9);
    EXPECT_NEAR(o.result.y2->y0, y2_at(before, from.y), 1e-9);
    EXPECT_NEAR(o.result.y2->y1, y2_at(before, to.y), 1e-9);
}

// Linked plots share one time axis, so their data areas begin and end at the same x: a member
// without a right axis leaves the room the widest right axis of its group takes.
TEST_F(PlotWidget, LinkedPlotsLineUpOnBothSidesWhenSomeHaveARightAxis) {
    const TwoAxes lines;
    const std::vector<PlotPoint> tiny = {{0, 0.000980}, {100, 0.001020}};  // long tick labels
    bool with_right_axes = true;
    Observed narrow_right, wide_right, without, lone;
    const auto all = [&] {
        const auto right_axis = [&](PlotSetup& s) { s.y2_axis = with_right_axes; };
        narrow_right = draw(
            11, [&](PlotContent& c) { lines.add(c); }, {}, 90, 150, right_axis);
        wide_right = draw(
            12,
            [&](PlotContent& c) {
                lines.ramp.add_visible(c);
                c.line("tiny", PlotLineStyle{IM_COL32_WHITE, 1}, std::span<const PlotPoint>(tiny));
            },
            {}, 90, 150, right_axis);
        without = draw(
            13, [&](PlotContent& c) { lines.ramp.add_visible(c); }, {}, 90, 150);
        lone = draw(
            14, [&](PlotContent& c) { lines.ramp.add_visible(c); }, {}, 0, 150);
    };
    frame(all);
    frame(all);
    for (const Observed* member : {&narrow_right, &without}) {
        EXPECT_EQ(member->result.data_min.x, wide_right.result.data_min.x);
        EXPECT_EQ(member->result.data_max.x, wide_right.result.data_max.x);
    }
    EXPECT_LT(wide_right.result.data_max.x, lone.result.data_max.x - 48);

    // Without right axes in the group, the right edge is where a plot alone has it.
    with_right_axes = false;
    frame(all);
    frame(all);
    for (const Observed* member : {&narrow_right, &wide_right, &without}) {
        EXPECT_EQ(member->result.data_max.x, lone.result.data_max.x);
    }
}

}  // namespace
}  // namespace widgets
