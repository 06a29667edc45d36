// The plot list view on a real record: labels, "+ New plot", drags, activation and context
// menus queue the right plot list actions, and executing them changes the plots.
#include "../widgets/tests/tree_view_test_support.hpp"

#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/plot_list/plot_list_actions.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/plot_list_view.hpp>
#include <widgets/tree_view.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace trovoplotter {
namespace {

using widgets::testing::HeadlessImGui;

// Drives the plot list through a headless ImGui and checks two steps apart: which actions mouse
// input queues, and how the plots are arranged once those actions are executed. The fixture plots
// three signals of one message, then draws the list in a content callback that appends the actions
// of each frame to one shared vector. A test sends input to a row, empties that vector with
// take_actions and inspects what it got. Input alone leaves the plots as they were, so row numbers
// hold until a test edits the plots or executes a queue.
constexpr std::uint32_t engine_key = 0x100;
constexpr NodeId rpm = NodeId::signal(engine_key, 0);
constexpr NodeId coolant = NodeId::signal(engine_key, 1);
constexpr NodeId speed = NodeId::signal(engine_key, 2);
constexpr auto toggle = TreeRequestKind::ToggleSignal;

// Name and unit go in twice, on the signal itself and on the metadata around it. With 8 bits each,
// start bits 0, 8 and 16 put the three signals side by side without overlap.
trovo::SignalMetadata byte_signal(const std::string& name, const std::string& unit, std::uint64_t start_bit) {
    trovo::SignalMetadata metadata;
    metadata.signal.name = name;
    metadata.signal.unit = unit;
    metadata.signal.start_bit = start_bit;
    metadata.signal.size = 8;
    metadata.name = name;
    metadata.unit = unit;
    return metadata;
}

// Three plots made by clicking signals: rows
// 0 Plots / 1 Plot 1 [rpm] / 2 EngineRpm / 3 Plot 2 [degC] / 4 CoolantTemp / 5 Plot 3 [km/h] / 6 Speed
class PlotListViewTest : public ::testing::Test {
protected:
    PlotListViewTest() {
        trovo::DataSet data;
        trovo::MessageMetadata& metadata = data.metadata[engine_key];
        metadata.id = engine_key;
        // The order matters: rpm, coolant and speed name these signals by their index 0, 1 and 2.
        metadata.signals = {byte_signal("EngineRpm", "rpm", 0), byte_signal("CoolantTemp", "degC", 8),
                            byte_signal("Speed", "km/h", 16)};
        for (int i = 0; i < 4; ++i)
            data.frames[engine_key].push_back(
                {0.5 * i, 0x030201u, engine_key, 1, trovo::FrameFlags::None, 8});
        app.active_data = std::make_shared<const trovo::DataSet>(std::move(data));
        // Each toggle of a signal that is not plotted yet adds a plot of its own, in request
        // order, which puts the plot rows at 1, 3 and 5.
        execute_tree_requests(app, {{toggle, rpm},
                                    {toggle, coolant},
                                    {toggle, speed}});

        imgui.set_content([this] {
            // Read before the list is drawn, because drawing moves the cursor. The button is taken
            // to fill the first line, so the tree starts one frame height plus spacing below it.
            const ImVec2 top = ImGui::GetCursorScreenPos();
            new_plot_button = ImVec2(top.x + 20.0f, top.y + ImGui::GetFrameHeight() / 2);
            tree_origin = ImVec2(top.x, top.y + ImGui::GetFrameHeightWithSpacing());
            std::vector<PlotListAction> frame_actions;
            ImGui::LogToBuffer();
            show_plot_list(app.plots, view, frame_actions);
            // Copied before LogFinish, which clears the log buffer. Each frame replaces the text,
            // so a test sees the labels of the latest frame only.
            drawn_text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            // Appended rather than assigned: a click or drag spans several frames, and a later
            // frame without actions must not wipe out what an earlier one queued.
            actions.insert(actions.end(), frame_actions.begin(), frame_actions.end());
        });
        imgui.frame();
    }

    // The fraction picks the height within the row, 0 at its top and 1 at its bottom: row(2, 0.8f)
    // lies 2.8 row heights below the tree's origin. Drops depend on it, since the upper, middle
    // and lower parts of a row can mean different positions.
    ImVec2 row(int index, float fraction = 0.5f) const {
        return ImVec2(tree_origin.x + 100.0f,
                      tree_origin.y + (static_cast<float>(index) + fraction) * widgets::tree_view_row_height());
    }

    // Leaves the queue empty, so the next call returns only what was queued in between.
    std::vector<PlotListAction> take_actions() { return std::exchange(actions, {}); }

    // The series nodes of each plot, in order.
    std::vector<std::vector<NodeId>> layout() const {
        std::vector<std::vector<NodeId>> plots;
        for (const PlotGroup& plot : app.plots) {
            plots.emplace_back();
            for (const SignalSeries& series : plot.series) plots.back().push_back(NodeId::series(series.key));
        }
        return plots;
    }

    // Goes from a position in the list to the plot's lasting id; at() throws if there is no such
    // plot.
    NodeId plot_node(std::size_t position) const { return NodeId::plot(app.plots.at(position).id); }

    HeadlessImGui imgui;
    PlotterApp app;
    widgets::TreeView view;
    ImVec2 new_plot_button;
    ImVec2 tree_origin;
    std::string drawn_text;
    std::vector<PlotListAction> actions;
};

using Layout = std::vector<std::vector<NodeId>>;

TEST_F(PlotListViewTest, LabelsNumberThePlotsAndNameTheirUnit) {
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("Plots"));
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("Plot 1 [rpm]"));
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("Plot 3 [km/h]"));
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("CoolantTemp"));

    // Without the rpm plot, coolant moves up to number 1 and the added plot is third. Its label
    // says 3 although its id is 99: numbers come from the position, not the id.
    app.plots.erase(app.plots.begin());
    app.plots.push_back(PlotGroup{{}, PlotId{99}});
    imgui.frame();
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("Plot 1 [degC]"));
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("Plot 3 [empty]"));
}

TEST_F(PlotListViewTest, NewPlotButtonQueuesNewPlot) {
    imgui.click(new_plot_button);
    const auto queued = take_actions();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<NewPlot>(queued[0]));
}

TEST_F(PlotListViewTest, DragsQueueMovesThatRearrangeThePlots) {
    struct Case {
        const char* name;
        int from_row;
        int to_row;
        float fraction;
        DropPosition::Kind kind;
        Layout after;
    };
    using Kind = DropPosition::Kind;
    // In the first case the pointer goes from 6.5 to 1.5 row heights, the middle of the first
    // plot's row, so speed joins rpm. The plot it leaves stays in the list, empty. In the last
    // case a plot's own row is dragged, and the whole plot moves.
    const std::vector<Case> cases = {
        {"a series into another plot", 6, 1, 0.5f, Kind::AtEnd, {{rpm, speed}, {coolant}, {}}},
        {"a series before another one", 6, 2, 0.2f, Kind::Before, {{speed, rpm}, {coolant}, {}}},
        {"a plot before the first one", 5, 1, 0.1f, Kind::Before, {{speed}, {rpm}, {coolant}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from the same three plots and restarted ids, because the case before it
        // has rearranged them.
        app.plots.clear();
        app.next_plot_id = PlotId{};
        execute_tree_requests(app, {{toggle, rpm},
                                    {toggle, coolant},
                                    {toggle, speed}});
        imgui.reset();
        imgui.drag(row(test.from_row), row(test.to_row, test.fraction));
        const auto queued = take_actions();
        ASSERT_EQ(queued.size(), 1u);
        const auto* move = std::get_if<MovePlotNodes>(&queued[0]);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->position.kind, test.kind);
        // Only now do the plots change; up to here the checks looked at the request alone.
        execute_plot_list_actions(app.plots, app.next_plot_id, queued);
        EXPECT_EQ(layout(), test.after);
    }
}

TEST_F(PlotListViewTest, DroppingASeriesIntoAPlotNamesThePlotNode) {
    const NodeId first_plot = plot_node(0);
    imgui.drag(row(6), row(2, 0.8f));  // after EngineRpm in the first plot
    const auto queued = take_actions();
    ASSERT_EQ(queued.size(), 1u);
    const auto& move = std::get<MovePlotNodes>(queued[0]);
    EXPECT_EQ(move.dragged, std::vector<NodeId>{speed});
    // The pointer was over a series row, yet the target is the plot that holds it; the series
    // itself appears only as the neighbour in position.node.
    EXPECT_EQ(move.target, first_plot);
    EXPECT_EQ(move.position.kind, DropPosition::Kind::After);
    EXPECT_EQ(move.position.node, rpm);
}

TEST_F(PlotListViewTest, ActivationAndContextMenusRemove) {
    const PlotId second_plot_id = app.plots[1].id;
    imgui.double_click(row(6));
    imgui.double_click(row(3));
    imgui.double_click(row(0));  // the root only closes
    const auto queued = take_actions();
    // Three double clicks but two actions: closing the root queues nothing. Nothing was executed
    // either, so row 3 was still the second plot after the click on row 6.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(std::get<RemoveSignal>(queued[0]).key, SeriesKey::values_of(speed));
    EXPECT_EQ(std::get<RemovePlot>(queued[1]).plot_id, second_plot_id);
    // Opens the root again, since the rows used below are hidden while it is closed.
    imgui.double_click(row(0));

    struct Case {
        int row;
        const char* item;
        PlotListAction expected;
    };
    const std::vector<Case> cases = {
        {1, "Remove plot", RemovePlot{app.plots[0].id}},
        {4, "Remove signal", RemoveSignal{SeriesKey::values_of(coolant)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.item);
        imgui.click(row(test.row), {}, 1);
        // The stack is empty if the right click opened no menu, so it is checked before its first
        // entry is read.
        const ImGuiWindow* menu = GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack[0].Window;
        ASSERT_NE(menu, nullptr);
        // The entry is not looked up by its text: the click goes to the middle of the menu, so a
        // second entry could change what it hits.
        imgui.click(ImVec2(menu->Pos.x + menu->Size.x / 2, menu->Pos.y + menu->Size.y / 2));
        const auto chosen = take_actions();
        ASSERT_EQ(chosen.size(), 1u);
        // Compares which alternative the variants hold; the two blocks below then compare the id
        // or key that belongs to it.
        EXPECT_EQ(chosen[0].index(), test.expected.index());
        if (const auto* remove = std::get_if<RemovePlot>(&chosen[0])) {
            EXPECT_EQ(remove->plot_id, std::get<RemovePlot>(test.expected).plot_id);
        }
        if (const auto* remove = std::get_if<RemoveSignal>(&chosen[0])) {
            EXPECT_EQ(remove->key, std::get<RemoveSignal>(test.expected).key);
        }
    }
}

}  // namespace
}  // namespace trovoplotter
