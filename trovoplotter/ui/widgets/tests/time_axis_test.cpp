// The time axis strip of a link group: under its members' data areas, and moving their time range
// with the gestures of a plot's x axis.
#include <widgets/time_axis.hpp>

#include "plot_test_support.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <utility>
#include <vector>

namespace widgets {
namespace {

using namespace plot_test;

TEST_F(PlotWidget, TimeAxisStripSitsUnderTheDataAreasAndMovesTheWholeGroup) {
    constexpr ImGuiID group = 90;
    const Ramp ramp;
    const double hints[] = {0, 100};
    const std::vector<PlotPoint> falling = {{0, 1000}, {100, 500}};
    Observed with_right, without;
    TimeAxisResult axis;
    ImRect strip;
    const auto all = [&] {
        with_right = draw(
            1,
            [&](PlotContent& c) {
                ramp.add_visible(c);
                c.line("falling", PlotLineStyle{IM_COL32_WHITE, 1}, std::span(falling));
            },
            hints, group, 150, [](PlotSetup& s) { s.y2_axis = true; });
        without = draw(
            2, [&](PlotContent& c) { ramp.add_visible(c); }, hints, group, 150);
        axis = time_axis({3, group, 0.0f});
        strip = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };

    // Before any member has drawn, the group has no range: the strip keeps its place, draws
    // nothing.
    frame([&] {
        const int vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        axis = time_axis({3, group, 0.0f});
        EXPECT_EQ(ImGui::GetWindowDrawList()->VtxBuffer.Size, vertices);
    });
    EXPECT_FALSE(axis.has_range);
    EXPECT_GT(axis.height, 0.0f);

    frame(all);
    frame(all);
    ASSERT_TRUE(axis.has_range);
    EXPECT_EQ(axis.height, strip.GetHeight());
    EXPECT_EQ(axis.x0, with_right.result.bounds.x0);
    EXPECT_EQ(axis.x1, with_right.result.bounds.x1);
    for (const Observed* member : {&with_right, &without}) {
        EXPECT_EQ(axis.screen_x0, member->result.data_min.x);
        EXPECT_EQ(axis.screen_x1, member->result.data_max.x);
    }
    // The strip's tick labels are a member's bottom x axis labels, at the same x.
    const auto labels_between = [](float top, float bottom) {
        std::vector<std::pair<char, float>> labels;
        for (const DrawnChar& c : drawn_chars(window_draw_list("plots"))) {
            if (c.pos.y >= top && c.pos.y < bottom) labels.emplace_back(c.c, c.pos.x);
        }
        return labels;
    };
    const auto strip_labels = labels_between(strip.Min.y, strip.Max.y);
    EXPECT_FALSE(strip_labels.empty());
    EXPECT_EQ(strip_labels, labels_between(without.result.data_max.y,
                                           without.result.data_max.y + strip.GetHeight()));

    enum Gesture { Drag, Wheel };
    for (const Gesture gesture : {Drag, Wheel}) {
        SCOPED_TRACE(gesture == Drag ? "drag" : "wheel");
        const PlotResult before = without.result;
        // On whole points, as ImGui rounds the pointer.
        const ImVec2 start(std::floor(axis.screen_x0 + 0.3f * (axis.screen_x1 - axis.screen_x0)),
                           std::floor(strip.GetCenter().y));
        ImVec2 end = start;
        if (gesture == Drag) {
            end = ImVec2(start.x + 60, start.y + 5);
            press(ImGuiMouseButton_Left, start, all);
            move(ImVec2(start.x + 25, start.y), all);
            move(end, all);
            release(ImGuiMouseButton_Left, all);
        } else {
            move(start, all);
            ImGui::GetIO().MouseWheel = 2.0f;
            event(all);
        }
        // The time under the pointer stays under it, in every member and the strip.
        const double zoom = gesture == Wheel ? 0.64 : 1.0;
        EXPECT_NEAR(width_of(without.result.bounds), width_of(before.bounds) * zoom, 1e-9);
        EXPECT_NEAR(at(without.result, end).x, at(before, start).x, 1e-9);
        EXPECT_EQ(with_right.result.bounds.x0, without.result.bounds.x0);
        EXPECT_EQ(with_right.result.bounds.x1, without.result.bounds.x1);
        EXPECT_EQ(axis.x0, without.result.bounds.x0);
        EXPECT_EQ(axis.x1, without.result.bounds.x1);
    }

    // A double click fits the time range of every member.
    double_click(ImVec2(axis.screen_x0 + 40, strip.GetCenter().y), all);
    for (const Observed* member : {&with_right, &without}) {
        EXPECT_DOUBLE_EQ(member->result.bounds.x0, 0.0);
        EXPECT_DOUBLE_EQ(member->result.bounds.x1, 100.0);
    }
}

// The strip stands in for the bottom axis while the plots scroll: a member scrolled out of view
// keeps its right axis's room, so the edges of the members in view and of the strip stay put.
TEST_F(PlotWidget, TimeAxisStripAndMembersKeepTheirEdgesWhileTheMembersScroll) {
    constexpr ImGuiID group = 91;
    const Ramp ramp;
    const double hints[] = {0, 100};
    const std::vector<PlotPoint> falling = {{0, 1000}, {100, 500}};
    float scroll = 0;
    float member_width = 0;  // narrowed by the scroll area's scrollbar
    float available = 0;
    Observed with_right, first_without, second_without;
    TimeAxisResult axis;
    const auto all = [&] {
        available = ImGui::GetContentRegionAvail().x;
        ImGui::BeginChild("scrolling", ImVec2(0, 200));
        ImGui::SetScrollY(scroll);
        with_right = draw(
            1,
            [&](PlotContent& c) {
                ramp.add_visible(c);
                c.line("falling", PlotLineStyle{IM_COL32_WHITE, 1}, std::span(falling));
            },
            hints, group, 150, [](PlotSetup& s) { s.y2_axis = true; });
        member_width = ImGui::GetItemRectSize().x;
        first_without = draw(
            2, [&](PlotContent& c) { ramp.add_visible(c); }, hints, group, 150);
        second_without = draw(
            3, [&](PlotContent& c) { ramp.add_visible(c); }, hints, group, 150);
        ImGui::EndChild();
        axis = time_axis({4, group, member_width});
    };
    frame(all);
    frame(all);
    ASSERT_LT(member_width, available);
    const float right_edge = with_right.result.data_max.x;
    ASSERT_EQ(axis.screen_x1, right_edge);

    scroll = 250;  // the member with the right axis leaves the view
    for (int i = 0; i < 3; ++i) frame(all);
    EXPECT_EQ(first_without.result.data_max.x, right_edge);
    EXPECT_EQ(second_without.result.data_max.x, right_edge);
    EXPECT_EQ(axis.screen_x1, right_edge);
}

}  // namespace
}  // namespace widgets
