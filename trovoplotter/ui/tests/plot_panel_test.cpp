// The plot panel driven headlessly: an ImGui context with a built font atlas and no renderer. The
// panel's shared time range is observed through a probe plot in the same link group.
#include <trovoplotter/ui/plot_panel.hpp>

#include <trovoplotter/core/series/thinning_index.hpp>
#include <widgets/plot.hpp>

#include "../widgets/tests/headless_context.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

constexpr const char* hint = "Click a signal in the tree to plot it.";

SignalSeries series_between(double first, double last, double step, std::string name = "Speed") {
    SignalSeries s;
    s.name = std::move(name);
    s.unit = "km/h";
    for (double t = first; t <= last + step / 2; t += step) s.points.push_back({t, std::sin(t)});
    s.gap_threshold = std::numeric_limits<double>::infinity();
    s.thinning = build_thinning_index(s.points);
    return s;
}

PlotGroup group_of(std::uint64_t id, std::vector<PlottedSeries> series) {
    PlotGroup g;
    g.id = PlotId{id};
    g.series = std::move(series);
    return g;
}

class PlotPanel : public testing::Test {
protected:
    void SetUp() override {
        context_ = widgets::headless::create_headless_context(ImVec2(1000, 700));
        ImGui::GetIO().MousePos = ImVec2(-1, -1);
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // One frame: `before` and `after` run in a small probe window around the panel's window, which
    // covers the display and holds only the panel.
    void frame(const std::function<void()>& before = {}, const std::function<void()>& after = {}) {
        ImGuiIO& io = ImGui::GetIO();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("central", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
        link_group_ = ImGui::GetID("plot panel time axis");
        ImGui::End();
        probe(before);
        ImGui::Begin("central");
        PlotPanelInputs inputs;
        inputs.live = live;
        inputs.shown_generation = shown_generation;
        show_plot_panel(plots, hover_time, data_end_time, cursors, memory, inputs);
        last_item_size_ = ImGui::GetItemRectSize();
        ImGui::End();
        probe(after);
        ImGui::Render();
    }

    // The panel's current time range, as its link group holds it.
    widgets::PlotBounds read_range() {
        widgets::PlotBounds seen;
        frame({}, [&] { seen = probe_plot(nullptr); });
        return seen;
    }
    // Sets the panel's time range through its link group, as a pan in any of its plots would.
    void set_range(double x0, double x1) {
        const widgets::PlotBounds wanted{x0, x1, 0, 1};
        frame([&] { probe_plot(&wanted); });
    }

    std::vector<PlotGroup> plots;
    std::optional<double> hover_time;
    std::optional<double> data_end_time;
    bool live = false;
    std::uint64_t shown_generation = 0;
    PlotCursors cursors;
    PlotPanelMemory memory;
    ImVec2 last_item_size_;

private:
    void probe(const std::function<void()>& body) {
        if (!body) return;
        ImGui::SetNextWindowPos(ImVec2(0, 600));
        ImGui::SetNextWindowSize(ImVec2(400, 100));
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs);
        body();
        ImGui::End();
    }
    widgets::PlotBounds probe_plot(const widgets::PlotBounds* set) {
        widgets::PlotSetup setup;
        setup.id = ImGui::GetID("probe plot");
        setup.height = 80;
        setup.link_group = link_group_;
        widgets::PlotBounds seen;
        widgets::plot(setup, [&](widgets::PlotContent& c) {
            if (set) c.set_bounds(*set);
            seen = c.bounds();
        });
        return seen;
    }

    ImGuiContext* context_ = nullptr;
    ImGuiID link_group_ = 0;
};

TEST_F(PlotPanel, EmptyListShowsOnlyTheHintAndKeepsTheTimes) {
    hover_time = 3.0;
    data_end_time = 7.0;
    frame();
    frame();
    EXPECT_EQ(last_item_size_.x, ImGui::CalcTextSize(hint).x);
    EXPECT_EQ(hover_time, 3.0);
    EXPECT_EQ(data_end_time, 7.0);
}

TEST_F(PlotPanel, NewestTimeIsWrittenBackWhenAnySeriesHasPoints) {
    struct Case {
        std::vector<PlotGroup> plots;
        std::optional<double> expected;
    };
    SignalSeries with_nan = series_between(0, 5, 1);
    with_nan.points.push_back({std::nan(""), 1.0});
    const Case cases[] = {
        {{group_of(1, {series_between(0, 10, 0.5)}), group_of(2, {series_between(3, 12.5, 0.5)})}, 12.5},
        {{group_of(1, {}), group_of(2, {SignalSeries{}})}, 7.0},  // nothing plotted: left as it was
        {{group_of(1, {with_nan, series_between(0, 4, 1)})}, 4.0},  // a NaN last time does not count
    };
    for (const Case& c : cases) {
        plots = c.plots;
        data_end_time = 7.0;
        frame();
        EXPECT_EQ(data_end_time, c.expected);
    }
}

TEST_F(PlotPanel, AutoFitSpansTheDataOfAllPlots) {
    plots = {group_of(1, {series_between(4, 10, 0.5)}), group_of(2, {series_between(20, 60, 0.5)})};
    frame();
    const widgets::PlotBounds range = read_range();
    EXPECT_EQ(range.x0, 4.0);
    EXPECT_EQ(range.x1, 60.0);
}

TEST_F(PlotPanel, TimeRangeStaysOnTheData) {
    struct Case {
        double x0, x1;          // the range a gesture left
        double previous_newest;  // data_end_time before the frame
        double newest;           // T
        bool live;
        double expect0, expect1;
    } cases[] = {
        {-100, 200, 60, 60, false, 0, 60},  // zoomed out beyond the data
        {-5, 5, 60, 60, false, 0, 10},      // panned before 0
        {60, 70, 60, 60, false, 50, 60},    // panned beyond the newest time
        {10, 20, 60, 60, false, 10, 20},    // inside: unchanged
        {50, 60, 60, 61, true, 51, 61},     // live, at the newest data: follows it
        {50, 60, 60, 61, false, 50, 60},    // not live: stays
        {40, 50, 60, 61, true, 40, 50},     // live, panned back: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.x0 << ", " << c.x1 << "] T=" << c.newest << (c.live ? " live" : ""));
        plots = {group_of(5, {series_between(0, c.newest, 0.25)})};
        live = c.live;
        data_end_time = c.previous_newest;
        set_range(c.x0, c.x1);
        data_end_time = c.previous_newest;
        const widgets::PlotBounds range = read_range();
        EXPECT_DOUBLE_EQ(range.x0, c.expect0);
        EXPECT_DOUBLE_EQ(range.x1, c.expect1);
    }
}

TEST_F(PlotPanel, HoverTimeFollowsThePointerInAnyPlotAndClearsOutside) {
    plots = {group_of(1, {series_between(0, 60, 0.5)}), group_of(2, {series_between(0, 60, 0.5, "Torque")})};
    frame();
    ImGuiIO& io = ImGui::GetIO();
    // The time under the pointer, read back after a frame with the pointer at (x, y).
    auto time_at = [&](float x, float y) {
        io.MousePos = ImVec2(x, y);
        frame();
        return hover_time;
    };
    const auto upper_a = time_at(300, 150), upper_b = time_at(700, 150);
    const auto lower_a = time_at(300, 500), lower_b = time_at(700, 500);
    ASSERT_TRUE(upper_a && upper_b && lower_a && lower_b);
    // Linked plots: the same screen x means the same time in either plot.
    EXPECT_DOUBLE_EQ(*upper_a, *lower_a);
    EXPECT_DOUBLE_EQ(*upper_b, *lower_b);
    // Time is linear in x over the fitted range [0, 60], whose left edge lies right of the y axis.
    const double per_point = (*upper_b - *upper_a) / 400.0;
    ASSERT_GT(per_point, 0.0);
    const double left_edge = 300.0 - *upper_a / per_point;
    const double right_edge = 300.0 + (60.0 - *upper_a) / per_point;
    EXPECT_GE(left_edge, 48.0);
    EXPECT_LE(right_edge, 1000.0);
    EXPECT_GT(right_edge - left_edge, 800.0);

    EXPECT_FALSE(time_at(20, 350));  // over the y axes
    hover_time = 5.0;
    EXPECT_FALSE(time_at(-1, -1));   // no pointer: cleared
}

// The child window of the panel whose name contains "/<name>_".
ImGuiWindow* child_window(const char* name) {
    const std::string part = std::string("/") + name + "_";
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (std::strstr(w->Name, part.c_str())) return w;
    }
    return nullptr;
}

TEST_F(PlotPanel, PlotsThatDoNotFitScrollWithTheCursorTableInView) {
    for (std::uint64_t id = 0; id < 14; ++id)
        plots.push_back(group_of(id, {series_between(0, 60, 0.5)}));
    cursors.a = 10.0;
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_PageDown] = 300;
    frame();
    frame();
    ImGuiWindow* scroll = child_window("plots_scroll");
    ASSERT_NE(scroll, nullptr) << "14 plots do not fit 700 points at a readable height";
    EXPECT_GE(scroll->ContentSize.y, 14 * min_plot_height);
    EXPECT_GT(scroll->ScrollMax.y, 0.0f);
    ImGuiWindow* table = child_window("cursor_table");
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->Pos.y + table->Size.y, io.DisplaySize.y + 0.5f)
        << "the table keeps its place under the plots";
    EXPECT_GE(table->Pos.y, scroll->Pos.y + scroll->Size.y);

    // Page Down, pressed and released within one frame's input, scrolls by most of a page.
    io.KeysDown[300] = true;
    frame();
    io.KeysDown[300] = false;
    frame();
    EXPECT_GT(scroll->Scroll.y, scroll->Size.y * 0.5f);

    // A plot chosen in the plot list comes into view.
    memory.scroll_to = PlotId{0};
    frame();
    frame();
    EXPECT_EQ(scroll->Scroll.y, 0.0f);
    memory.scroll_to = PlotId{13};
    frame();
    frame();
    EXPECT_EQ(scroll->Scroll.y, scroll->ScrollMax.y);
    EXPECT_FALSE(memory.scroll_to);

    // A few plots fit: no scrolling.
    plots.resize(3);
    frame();
    frame();
    EXPECT_FALSE(child_window("plots_scroll")->Active);
}

TEST_F(PlotPanel, ANewlyShownLogIsShownWholeUnlessTheRangeIsKept) {
    plots = {group_of(1, {series_between(0, 60, 0.5)})};
    frame();
    set_range(10, 20);
    shown_generation = 1;
    widgets::PlotBounds range = read_range();
    EXPECT_EQ(range.x0, 0.0);
    EXPECT_EQ(range.x1, 60.0);

    // While a series is still computed the range waits for it.
    set_range(10, 20);
    plots[0].series[0].status = SeriesStatus::Computing;
    shown_generation = 2;
    range = read_range();
    EXPECT_EQ(range.x0, 10.0);
    plots[0].series[0].status = SeriesStatus::Ready;
    range = read_range();
    EXPECT_EQ(range.x0, 0.0);
    EXPECT_EQ(range.x1, 60.0);

    memory.keep_time_range = true;
    set_range(10, 20);
    shown_generation = 3;
    range = read_range();
    EXPECT_EQ(range.x0, 10.0);
    EXPECT_EQ(range.x1, 20.0);
}

}  // namespace
}  // namespace trovoplotter
