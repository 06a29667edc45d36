// The plot widget driven headlessly: fitting, gestures, linking and the content callback.
#include <widgets/plot.hpp>

#include "plot_test_support.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace widgets {
namespace {

using namespace plot_test;

// Draws plots frame by frame in an ImGui context and checks the bounds, data area and flags that
// plot() returns. A drawing lambda overwrites Observed variables on each frame, so a state needed
// for comparison is copied before the next gesture. Gestures set ImGuiIO and redraw through the
// fixture's event(), three frames for each step, so a plot has to carry its range and a running
// gesture from frame to frame under its id. Plots given the same non-zero link group share x and
// keep their own y. Screen positions and expected values are derived from the last result with
// inside() and at().
TEST_F(PlotWidget, FirstFrameFitsXToDataAndHintsAndYToWhatIsVisibleThen) {
    const Ramp ramp;
    struct Case {
        bool windowed;  // the content gives only the points near its x range
        // Hints widen the range of the data and do not shrink it: {50} lies inside 0..100 and
        // changes nothing, while {NaN, 150} skips the NaN and gives 0..150.
        std::vector<double> hints;
        double x0, x1;
    } cases[] = {
        {false, {}, 0, 100},
        {false, {-5, 120}, -5, 120},
        {false, {50}, 0, 100},
        {false, {std::nan(""), 150}, 0, 150},
        {true, {0, 100}, 0, 100},
    };
    // Each case draws under a fresh id, because a plot that was drawn before keeps its range and
    // would not fit again.
    ImGuiID id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plot " << id);
        auto content = [&](PlotContent& p) {
            if (c.windowed)
                ramp.add_visible(p);
            else
                p.line("ramp", IM_COL32_WHITE, std::span<const PlotPoint>(ramp.points));
        };
        Observed o;
        // The id is incremented here and reused unchanged for the later frame below, which
        // therefore meets a plot that already has a range.
        frame([&] { o = draw(++id, content, c.hints); });
        EXPECT_DOUBLE_EQ(o.result.bounds.x0, c.x0);
        EXPECT_DOUBLE_EQ(o.result.bounds.x1, c.x1);
        // The content was asked again for the fitted range, and y spans what it then gave (the
        // points inside that range) with a 5% margin.
        EXPECT_EQ(o.seen.x0, c.x0);
        EXPECT_EQ(o.seen.x1, c.x1);
        EXPECT_EQ(o.calls, 2);
        // The ramp's y runs from 0 to 100 in all the cases, even where hints widen x, so the
        // margin is 0.05 * 100 = 5 on both sides.
        EXPECT_NEAR(o.result.bounds.y0, -5.0, 1e-9);
        EXPECT_NEAR(o.result.bounds.y1, 105.0, 1e-9);
        // Later frames keep the range and call the content once.
        frame([&] { o = draw(id, content, c.hints); });
        EXPECT_EQ(o.calls, 1);
        EXPECT_DOUBLE_EQ(o.result.bounds.x0, c.x0);
    }
}

TEST_F(PlotWidget, ReportsThePointerInPlotCoordinatesOnlyOverTheDataArea) {
    // Bounds set by the content replace the fit, so the expected coordinates follow from 0..10 and
    // 0..100 alone.
    auto fixed = [](PlotContent& c) { c.set_bounds({0, 10, 0, 100}); };
    Observed o;
    frame([&] { o = draw(1, fixed); });
    const PlotResult first = o.result;
    EXPECT_EQ(first.bounds, (PlotBounds{0, 10, 0, 100}));
    // SetUp() parked the pointer at (-1, -1), outside the window, so there is nothing to report
    // yet.
    EXPECT_FALSE(first.pointer);

    // A quarter of 0..10 is 2.5 and half of 0..100 is 50. inside() rounds down to whole points,
    // which the tolerances below allow for.
    ImGui::GetIO().MousePos = inside(first, 0.25f, 0.5f);
    frame([&] { o = draw(1, fixed); });
    ASSERT_TRUE(o.result.pointer);
    EXPECT_NEAR(o.result.pointer->x, 2.5, 0.01);
    EXPECT_NEAR(o.result.pointer->y, 50.0, 0.5);

    ImGui::GetIO().MousePos = ImVec2(first.data_min.x - 10, first.data_min.y + 20);  // over the y axis
    frame([&] { o = draw(1, fixed); });
    EXPECT_FALSE(o.result.pointer);
}

// Over the data area and the x axes the wheel and a left drag move time only; over the y axis,
// only y. Either way the plot point under the pointer stays under it.
TEST_F(PlotWidget, WheelAndDragMoveTimeOverTheDataAndXAxesAndYOverTheYAxis) {
    const Ramp ramp;
    enum Where { Data, XAxis, YAxis };
    enum Gesture { Wheel, Drag };
    struct Case {
        Where where;
        Gesture gesture;
    } cases[] = {{Data, Wheel}, {XAxis, Wheel}, {YAxis, Wheel}, {Data, Drag}, {XAxis, Drag}, {YAxis, Drag}};
    ImGuiID id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "where " << c.where << ", gesture " << c.gesture);
        Observed o;
        // The init capture takes the new id once, when the lambda is made, so all the frames of a
        // case address one plot and the next case starts with an unused one.
        const auto draw_it = [&, this_id = ++id] { o = draw(this_id, [&](PlotContent& p) { ramp.add_visible(p); }); };
        frame(draw_it);
        const PlotResult before = o.result;
        // The axis cases aim 5 points outside the data area: below its bottom edge for x, left of
        // its left edge for y.
        const ImVec2 pointer = c.where == Data    ? inside(before, 0.3f, 0.7f)
                               : c.where == XAxis ? ImVec2(inside(before, 0.3f, 0).x, before.data_max.y + 5)
                                                  : ImVec2(before.data_min.x - 5, inside(before, 0, 0.7f).y);
        ImVec2 end = pointer;
        if (c.gesture == Wheel) {
            // The pointer settles over its target before the wheel turns, so the turn meets a plot
            // that is already hovered.
            move(pointer, draw_it);
            // frame() clears MouseWheel after rendering, so the three frames of event() see the
            // two turns once, not three times.
            ImGui::GetIO().MouseWheel = 2.0f;
            event(draw_it);
        } else {
            // The drag goes both sideways and down, so a leak into the axis that must stay still
            // would show in the checks below.
            end = ImVec2(pointer.x + 60, pointer.y + 30);
            press(ImGuiMouseButton_Left, pointer, draw_it);
            move(ImVec2(pointer.x + 20, pointer.y + 10), draw_it);
            move(end, draw_it);
            release(ImGuiMouseButton_Left, draw_it);
        }
        const PlotResult after = o.result;
        const bool moves_x = c.where != YAxis;
        // Two turns scale the range to 0.8 * 0.8 = 0.64 of its span, so a span of 100 becomes 64.
        // A drag keeps the span.
        const double zoom = c.gesture == Wheel ? 0.64 : 1.0;
        EXPECT_NEAR(width_of(after.bounds), width_of(before.bounds) * (moves_x ? zoom : 1.0), 1e-9);
        EXPECT_NEAR(height_of(after.bounds), height_of(before.bounds) * (moves_x ? 1.0 : zoom), 1e-9);
        // The same plot point is read before and after: for the wheel `end` is still `pointer`, so
        // this checks the zoom's centre, and for a drag it checks that the point travelled with
        // the pointer.
        const PlotPoint was = at(before, pointer);
        const PlotPoint is = at(after, end);
        if (moves_x) {
            EXPECT_NEAR(is.x, was.x, 1e-9 * width_of(before.bounds));
            // Exact equality, without a tolerance: the other axis must not be recomputed to a
            // nearly equal value.
            EXPECT_EQ(after.bounds.y0, before.bounds.y0);
        } else {
            EXPECT_NEAR(is.y, was.y, 1e-9 * height_of(before.bounds));
            EXPECT_EQ(after.bounds.x0, before.bounds.x0);
        }
        // Parks the pointer outside the window, so the next case's first frame is drawn without a
        // hover.
        ImGui::GetIO().MousePos = ImVec2(-1, -1);
    }
}

TEST_F(PlotWidget, LinkedPlotsShareTheXRangeOfAPanButNotTheYRange) {
    const Ramp ramp;
    // These points end at x = 40 while the ramp goes on to 100, so the checks can tell a range
    // taken from the group from one fitted to the plot's own data.
    std::vector<PlotPoint> other = {{0, -1}, {40, 1}};
    auto a_content = [&](PlotContent& c) { c.line("a", IM_COL32_WHITE, std::span<const PlotPoint>(other)); };
    auto b_content = [&](PlotContent& c) { ramp.add_visible(c); };
    Observed a, b, lone;
    // Draw order matters: `a` comes first and so gives group 77 its range before `b` joins. Link
    // group 0 leaves `lone` unlinked.
    auto all = [&] {
        a = draw(1, a_content, {}, 77, 200);
        b = draw(2, b_content, {}, 77, 200);
        lone = draw(3, b_content, {}, 0, 100);
    };
    frame(all);
    // The first member fits; a new member takes the group's x range and fits only y.
    EXPECT_DOUBLE_EQ(a.result.bounds.x1, 40.0);
    EXPECT_EQ(b.result.bounds.x0, a.result.bounds.x0);
    EXPECT_EQ(b.result.bounds.x1, a.result.bounds.x1);
    // add_visible() gives one point beyond the range, x = 41, but that point does not count for
    // the fit: 40 + 0.05 * 40 = 42.
    EXPECT_NEAR(b.result.bounds.y1, 42.0, 1e-9);  // ramp points up to x = 41 are given, 5% margin
    const PlotBounds a_before = a.result.bounds;
    const PlotBounds b_before = b.result.bounds;
    const PlotBounds lone_before = lone.result.bounds;

    // Drag the second plot 100 points to the right and 30 down, in two moves: time only.
    const ImVec2 start = inside(b.result, 0.5f, 0.5f);
    press(ImGuiMouseButton_Left, start, all);
    move(ImVec2(start.x + 40, start.y), all);
    move(ImVec2(start.x + 100, start.y + 30), all);
    release(ImGuiMouseButton_Left, all);
    // Dragging right brings earlier x into view, hence the minus sign. On a data area W points
    // wide, 100 points are worth 100 * 40 / W in x.
    const double shift = -100.0 * width_of(a_before) / (b.result.data_max.x - b.result.data_min.x);
    EXPECT_NEAR(b.result.bounds.x0, a_before.x0 + shift, 1e-9);
    // `a` is drawn before `b`, so its result in a given frame is finished before `b` is drawn. The
    // still frames after each event let both arrive at the same range.
    EXPECT_NEAR(a.result.bounds.x0, b.result.bounds.x0, 1e-12);
    EXPECT_NEAR(a.result.bounds.x1, b.result.bounds.x1, 1e-12);
    // The drag also went 30 points down, which must leave y alone in the dragged plot as well as
    // in the linked one.
    EXPECT_EQ(b.result.bounds.y0, b_before.y0);
    EXPECT_EQ(a.result.bounds.y0, a_before.y0);
    EXPECT_EQ(a.result.bounds.y1, a_before.y1);
    EXPECT_EQ(lone.result.bounds, lone_before);
}

TEST_F(PlotWidget, LinkedPlotsLineUpTheirDataAreasBehindTheWidestYAxis) {
    const std::vector<PlotPoint> narrow = {{0, 0}, {10, 100}};
    const std::vector<PlotPoint> wide = {{0, 0.000980}, {10, 0.001020}};  // long tick labels
    // The returned callback refers to the caller's vector without copying it, so the vector has to
    // outlive the draws. The vectors passed here are locals of the test.
    auto line = [](const std::vector<PlotPoint>& points) {
        return [&points](PlotContent& c) { c.line("", IM_COL32_WHITE, std::span<const PlotPoint>(points)); };
    };
    Observed a, b, lone;
    bool with_wide = true;
    auto all = [&] {
        a = draw(41, line(narrow), {}, 79, 150);
        if (with_wide) b = draw(42, line(wide), {}, 79, 150);
        lone = draw(43, line(narrow), {}, 0, 150);
    };
    // Two frames are needed: `a` is laid out before `b` in the first one and can leave room for
    // the wider labels of `b` in the second.
    frame(all);
    frame(all);
    EXPECT_EQ(a.result.data_min.x, b.result.data_min.x);
    // `lone` shows the same data as `a` without a group, so its left edge tells how little room
    // the short labels need by themselves.
    EXPECT_GT(a.result.data_min.x, lone.result.data_min.x);

    // Without its widest member the group narrows again.
    with_wide = false;
    // Again two frames, so that the group can notice that `b` is no longer drawn and give up the
    // width kept for it.
    frame(all);
    frame(all);
    EXPECT_EQ(a.result.data_min.x, lone.result.data_min.x);
}

TEST_F(PlotWidget, RightDragZoomsToTheBoxInEveryLinkedPlotAndDoubleClickFitsAgain) {
    const Ramp ramp;
    const double hints[] = {0, 100};
    std::vector<PlotPoint> other = {{0, -1}, {100, 1}};
    Observed o, linked;
    auto draw_it = [&] {
        linked = draw(4, [&](PlotContent& c) { c.line("a", IM_COL32_WHITE, std::span<const PlotPoint>(other)); },
                      hints, 78, 200);
        o = draw(5, [&](PlotContent& c) { ramp.add_visible(c); }, hints, 78, 300);
    };
    frame(draw_it);
    // A copy, because `o` is overwritten on each frame and the later checks compare with the
    // fitted state.
    const PlotResult fitted = o.result;
    const PlotBounds linked_fitted = linked.result.bounds;

    // The box is drawn while the button is held, then applied on release.
    const int vertices_before = ImGui::GetDrawData()->TotalVtxCount;
    press(ImGuiMouseButton_Right, inside(fitted, 0.2f, 0.3f), draw_it);
    move(inside(fitted, 0.4f, 0.5f), draw_it);
    move(inside(fitted, 0.6f, 0.7f), draw_it);
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, vertices_before);
    EXPECT_EQ(o.result.bounds, fitted.bounds);
    release(ImGuiMouseButton_Right, draw_it);
    // inside() rounds to whole points, so the corners are converted back from where the pointer
    // really was instead of being taken as exactly 20 and 60. Fractions count from the bottom,
    // which makes the first corner the lower y.
    const PlotPoint from = at(fitted, inside(fitted, 0.2f, 0.3f));
    const PlotPoint to = at(fitted, inside(fitted, 0.6f, 0.7f));
    EXPECT_NEAR(o.result.bounds.x0, from.x, 1e-12 * 100);
    EXPECT_NEAR(o.result.bounds.x1, to.x, 1e-12 * 100);
    EXPECT_NEAR(o.result.bounds.y0, from.y, 1e-12 * 100);
    EXPECT_NEAR(o.result.bounds.y1, to.y, 1e-12 * 100);
    // The other plot takes the time range and keeps its own y.
    EXPECT_NEAR(linked.result.bounds.x0, from.x, 1e-12 * 100);
    EXPECT_NEAR(linked.result.bounds.x1, to.x, 1e-12 * 100);
    EXPECT_EQ(linked.result.bounds.y0, linked_fitted.y0);
    EXPECT_EQ(linked.result.bounds.y1, linked_fitted.y1);

    // Double click on the bottom x axis fits x only; in the data area it fits both.
    const PlotBounds zoomed = o.result.bounds;
    // The click lands 5 points below the data area, on the x axis. It restores 0..100 there, and y
    // must keep the zoomed range.
    double_click(ImVec2(inside(o.result, 0.5f, 0).x, o.result.data_max.y + 5), draw_it);
    EXPECT_DOUBLE_EQ(o.result.bounds.x0, 0.0);
    EXPECT_DOUBLE_EQ(o.result.bounds.x1, 100.0);
    EXPECT_EQ(o.result.bounds.y0, zoomed.y0);
    double_click(inside(o.result, 0.5f, 0.5f), draw_it);
    EXPECT_EQ(o.result.bounds, fitted.bounds);
}

TEST_F(PlotWidget, YFollowsTheVisibleDataUntilTheUserMovesItAndAgainAfterAFitOrNewContent) {
    const Ramp ramp;
    const double hints[] = {0, 100};
    std::uint64_t content_key = 1;
    Observed o;
    // `content_key` is read anew on each draw, so incrementing it in a case below is enough to
    // announce new content on the next frame.
    auto draw_it = [&] {
        o = draw(21, [&](PlotContent& c) { ramp.add_visible(c); }, hints, 0, 300, [&](PlotSetup& s) {
            s.y_follows_data = true;
            s.content_key = content_key;
        });
    };
    frame(draw_it);
    ImGuiIO& io = ImGui::GetIO();
    const auto wheel = [&](ImVec2 at, float turns) {
        move(at, draw_it);
        io.MouseWheel = turns;
        event(draw_it);
    };
    // The positions are functions because they are worked out from the latest result, and the left
    // edge of the data area can move when the y labels change.
    const auto data_point = [&] { return inside(o.result, 0.3f, 0.5f); };
    const auto y_axis_point = [&] { return ImVec2(o.result.data_min.x - 5, inside(o.result, 0, 0.5f).y); };

    wheel(data_point(), 3.0f);  // time only: y follows
    ASSERT_LT(width_of(o.result.bounds), 60.0);
    // For example, three turns at x = 30 take 0..100 to about 14.6..65.8. The whole points inside
    // are 15..65, so y spans 12.5..67.5 with a margin of 2.5.
    expect_y_fits_visible_ramp(o.result.bounds);

    // The cases run in order on one plot and build on each other: `take_y` needs a y that follows
    // the data, which `follow_again` of the case before restores.
    struct Case {
        const char* how_y_is_taken;
        std::function<void()> take_y;
        const char* how_it_follows_again;
        std::function<void()> follow_again;
    } cases[] = {
        {"wheel over the y axis", [&] { wheel(y_axis_point(), -1.0f); },
         "double click in the data area", [&] { double_click(data_point(), draw_it); }},
        {"drag over the y axis",
         [&] {
             press(ImGuiMouseButton_Left, y_axis_point(), draw_it);
             move(ImVec2(y_axis_point().x, y_axis_point().y + 40), draw_it);
             release(ImGuiMouseButton_Left, draw_it);
         },
         "new content",
         [&] {
             ++content_key;
             event(draw_it);
         }},
        {"box zoom",
         [&] {
             // The box is cut from both axes, so it fixes y as well as x and counts as the user
             // taking y.
             press(ImGuiMouseButton_Right, inside(o.result, 0.2f, 0.2f), draw_it);
             move(inside(o.result, 0.9f, 0.5f), draw_it);
             release(ImGuiMouseButton_Right, draw_it);
         },
         "new content",
         [&] {
             ++content_key;
             event(draw_it);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how_y_is_taken);
        c.take_y();
        EXPECT_TRUE(o.result.y_set);
        const PlotBounds taken = o.result.bounds;
        // Zooming x changes which points are visible. A y that still followed them would move, so
        // its exact equality shows that it is held.
        wheel(data_point(), 1.0f);
        EXPECT_LT(width_of(o.result.bounds), width_of(taken));
        EXPECT_EQ(o.result.bounds.y0, taken.y0);
        EXPECT_EQ(o.result.bounds.y1, taken.y1);

        SCOPED_TRACE(c.how_it_follows_again);
        c.follow_again();
        EXPECT_FALSE(o.result.y_set);
        expect_y_fits_visible_ramp(o.result.bounds);
        // A further zoom tells lasting following from a single fit: y has to adapt again to the
        // narrower x range.
        wheel(data_point(), 1.0f);
        expect_y_fits_visible_ramp(o.result.bounds);
    }
}

// Ranges given by the caller (a restored view) act as the user's own: x for the whole link group,
// y held against the data it would otherwise follow, and ranges the plot cannot show ignored.
TEST_F(PlotWidget, RangesSetByTheCallerActAsTheUsersOwn) {
    const Ramp ramp;
    const double hints[] = {0, 100};
    // Read by reference on each draw of `a`: an engaged optional requests a range in that frame,
    // an empty one requests nothing.
    std::optional<PlotRange> set_x, set_y;
    Observed a, b;
    auto draw_both = [&] {
        const auto content = [&](PlotContent& c) { ramp.add_visible(c); };
        a = draw(31, content, hints, 7, 200, [&](PlotSetup& s) {
            s.y_follows_data = true;
            s.set_x = set_x;
            s.set_y = set_y;
        });
        // `b` is given no ranges of its own, so it can get the new x solely through link group 7.
        b = draw(32, content, hints, 7, 200, [&](PlotSetup& s) { s.y_follows_data = true; });
    };
    frame(draw_both);
    EXPECT_FALSE(a.result.y_set);

    set_x = PlotRange{20, 40};
    set_y = PlotRange{-1, 1};
    frame(draw_both);
    // The request lasts for one frame. The next frame is drawn without it, to show that the plot
    // keeps the ranges.
    set_x.reset();
    set_y.reset();
    frame(draw_both);
    for (const Observed* o : {&a, &b}) {
        EXPECT_DOUBLE_EQ(o->result.bounds.x0, 20);
        EXPECT_DOUBLE_EQ(o->result.bounds.x1, 40);
    }
    // Following the data over x 20..40 would give y 19..41, so -1..1 proves that the caller's
    // range won. `b` has to show 19..41.
    EXPECT_EQ(a.result.bounds.y0, -1);
    EXPECT_EQ(a.result.bounds.y1, 1);
    EXPECT_TRUE(a.result.y_set);
    EXPECT_FALSE(b.result.y_set);
    expect_y_fits_visible_ramp(b.result.bounds);

    // A range without width and one with a NaN end. Neither can be shown, so 20..40 and -1..1 must
    // stay.
    set_x = PlotRange{5, 5};
    set_y = PlotRange{3, std::nan("")};
    frame(draw_both);
    EXPECT_DOUBLE_EQ(a.result.bounds.x0, 20);
    EXPECT_EQ(a.result.bounds.y1, 1);
}

TEST_F(PlotWidget, ARightClickOverTheDataIsReportedOnceAndARightDragIsNot) {
    // The content keeps the bounds, so a box zoom changes nothing for the next case.
    auto fixed = [](PlotContent& c) { c.set_bounds({0, 10, 0, 100}); };
    // One entry for each frame drawn, since `o` keeps just the last of the three frames of an
    // event and a flag raised for one frame would be lost.
    std::vector<bool> reported;
    Observed o;
    auto draw_it = [&] {
        o = draw(31, fixed);
        reported.push_back(o.result.right_clicked);
    };
    frame(draw_it);
    const PlotResult r = o.result;
    struct Case {
        // A shift of 2 by 1 points between press and release still counts as a click. A fifth of
        // the data width is a drag, and a click over the y axis is not reported.
        ImVec2 from, to;
        bool reported;
    } cases[] = {
        {inside(r, 0.5f, 0.5f), inside(r, 0.5f, 0.5f), true},
        {inside(r, 0.5f, 0.5f), ImVec2(inside(r, 0.5f, 0.5f).x + 2, inside(r, 0.5f, 0.5f).y + 1), true},
        {inside(r, 0.5f, 0.5f), inside(r, 0.7f, 0.5f), false},   // a box zoom
        {ImVec2(r.data_min.x - 5, inside(r, 0, 0.5f).y), ImVec2(r.data_min.x - 5, inside(r, 0, 0.5f).y), false},
    };
    for (const Case& c : cases) {
        press(ImGuiMouseButton_Right, c.from, draw_it);
        move(c.to, draw_it);
        // Cleared after the press and the move, so the list holds exactly the three frames of the
        // release.
        reported.clear();
        release(ImGuiMouseButton_Right, draw_it);
        EXPECT_EQ(std::count(reported.begin(), reported.end(), true), c.reported ? 1 : 0);
        EXPECT_EQ(reported.front(), c.reported);  // on the frame of the release
    }
}

TEST_F(PlotWidget, BoundsSetByTheContentApplyAtOnceAndUnusableOnesAreIgnored) {
    const double nan = std::nan("");
    const PlotBounds good{2, 3, -1, 1};
    // In order: no width, reversed, a NaN end, an infinite end.
    const PlotBounds bad[] = {{5, 5, 0, 1}, {6, 5, 0, 1}, {0, 1, nan, 1}, {0, INFINITY, 0, 1}};
    for (const PlotBounds& b : bad) {
        Observed o;
        frame([&] {
            o = draw(9, [&](PlotContent& c) {
                c.set_bounds(good);
                // Set after the good bounds in the same callback, so accepting them would
                // overwrite the good ones. `seen` is read right after this call, before plot()
                // returns.
                c.set_bounds(b);
            });
        });
        EXPECT_EQ(o.seen, good);
        EXPECT_EQ(o.result.bounds, good);
    }
}

// fit_x fits x as a first frame does, also in a member of a group that has a range (a zoomed one,
// or one that joins it), and the group takes the fitted range.
TEST_F(PlotWidget, FitXOnRequestFitsAsOnTheFirstFrameAndTheGroupTakesTheRange) {
    const Ramp ramp;  // x 0..100
    const std::vector<PlotPoint> short_line = {{0, -1}, {40, 1}};
    const std::vector<PlotPoint> early_line = {{-50, 0}, {10, 1}};
    const auto line = [](const std::vector<PlotPoint>& points) {
        return [&points](PlotContent& c) {
            c.line("", IM_COL32_WHITE, std::span<const PlotPoint>(points));
        };
    };
    ImGuiID fitting = 0;  // the plot that asks for a fit
    bool with_joining = false;
    Observed a, b, joining;
    auto all = [&] {
        // Captures `fitting` by reference and the id by value, so changing one variable selects
        // which plot asks for a fit on the next frame.
        const auto fit_if = [&fitting](ImGuiID id) {
            return [&fitting, id](PlotSetup& s) { s.fit_x = fitting == id; };
        };
        a = draw(51, line(short_line), {}, 80, 150, fit_if(51));
        b = draw(52, line(ramp.points), {}, 80, 150, fit_if(52));
        if (with_joining) joining = draw(53, line(early_line), {}, 80, 150, fit_if(53));
    };
    frame(all);
    ASSERT_DOUBLE_EQ(b.result.bounds.x1, 40.0);  // b joined the range a fitted
    // Zooms the group through `a`: three turns take the width from 40 to about 20.5, so the fit of
    // `b` below starts from a narrowed range.
    move(inside(a.result, 0.5f, 0.5f), all);
    ImGui::GetIO().MouseWheel = 3.0f;
    event(all);
    ASSERT_LT(width_of(b.result.bounds), 30.0);

    struct Case {
        const char* what;
        ImGuiID id;
        double x0, x1;
    } cases[] = {
        {"a zoomed member", 52, 0, 100},
        {"a member joining the group", 53, -50, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fitting = c.id;
        // Once it has joined, the third plot stays in the group. Its case starts from the 0..100
        // that the case before left behind.
        with_joining = with_joining || c.id == 53;
        frame(all);
        // The request must last one frame, or the frames of event() below would fit again instead
        // of showing that the range is kept.
        fitting = 0;
        const Observed& fitted = c.id == 52 ? b : joining;
        EXPECT_EQ(fitted.calls, 2);  // asked again for the fitted range
        EXPECT_DOUBLE_EQ(fitted.result.bounds.x0, c.x0);
        EXPECT_DOUBLE_EQ(fitted.result.bounds.x1, c.x1);
        // `a` is drawn ahead of the plot that fitted, so the group is compared after further
        // frames.
        event(all);
        for (const Observed* member : {&a, &b}) {
            EXPECT_DOUBLE_EQ(member->result.bounds.x0, c.x0);
            EXPECT_DOUBLE_EQ(member->result.bounds.x1, c.x1);
        }
    }
}

// With Shift held the wheel belongs to what holds the plot (ImGui scrolls it sideways) and the
// plot keeps its range; without Shift the plot zooms and the window around it stays put.
TEST_F(PlotWidget, ShiftAndTheWheelScrollTheWindowAroundThePlotInsteadOfZooming) {
    const Ramp ramp;
    Observed o;
    ImVec2 scroll;
    auto draw_it = [&] {
        ImGui::BeginChild("scrolled", ImVec2(600, 400), false,
                          ImGuiWindowFlags_HorizontalScrollbar);
        o = draw(
            61, [&](PlotContent& c) { ramp.add_visible(c); }, {}, 0, 300);
        // The content is larger than the 600 by 400 child in both directions, so an unwanted
        // vertical scroll would be possible and would show.
        ImGui::Dummy(ImVec2(2000, 2000));  // room to scroll either way
        // Read between BeginChild() and EndChild(), because ImGui reports the scroll of the
        // current window.
        scroll = ImVec2(ImGui::GetScrollX(), ImGui::GetScrollY());
        ImGui::EndChild();
    };
    struct Case {
        bool shift;
    } cases[] = {{false}, {true}};
    ImGuiIO& io = ImGui::GetIO();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift ? "with Shift" : "without Shift");
        frame(draw_it);
        const PlotBounds before = o.result.bounds;
        const ImVec2 scroll_before = scroll;
        io.KeyShift = c.shift;
        move(inside(o.result, 0.5f, 0.5f), draw_it);
        // A negative turn zooms the plot out without Shift and scrolls to the right with it. The
        // still frames of event() give ImGui time to apply the scroll before it is read.
        io.MouseWheel = -1.0f;
        event(draw_it);
        // Released before the checks, so the next case does not start with the key held.
        io.KeyShift = false;
        // Both comparisons are tied to `shift`: exactly one of range and horizontal scroll may
        // change in each case.
        EXPECT_EQ(o.result.bounds == before, c.shift);
        EXPECT_EQ(scroll.x > scroll_before.x, c.shift);
        EXPECT_EQ(scroll.y, scroll_before.y);
    }
}

}  // namespace
}  // namespace widgets
