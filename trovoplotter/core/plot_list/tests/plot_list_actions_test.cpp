// The plot list view's actions: new plot, removals, and drag-and-drop moves of plots and series.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/plot_list/plot_list_actions.hpp>

#include <gtest/gtest.h>

#include <string>

namespace trovoplotter {
namespace {

using Kind = DropPosition::Kind;

constexpr NodeId root = NodeId::plot_list_root();
constexpr NodeId plot_node(std::uint64_t id) { return NodeId::plot(PlotId{id}); }
// The node of series n of the fixtures, and its key.
constexpr NodeId key(std::uint16_t n) { return NodeId::signal(0x500, n); }
constexpr SeriesKey series_key(std::uint16_t n) { return SeriesKey::values_of(key(n)); }

// Plots given as (id, series numbers).
std::vector<PlotGroup> plots_of(const std::vector<std::pair<std::uint64_t, std::vector<std::uint16_t>>>& def) {
    std::vector<PlotGroup> plots;
    for (const auto& [id, numbers] : def) {
        PlotGroup& g = plots.emplace_back();
        g.id = PlotId{id};
        for (std::uint16_t n : numbers) g.series.push_back(testing::series(series_key(n), "V"));
    }
    return plots;
}

using testing::layout;

MovePlotNodes move(std::vector<NodeId> dragged, NodeId target, Kind kind, NodeId node = {}) {
    return MovePlotNodes{std::move(dragged), target, DropPosition{kind, node}};
}

struct Case {
    const char* what;
    std::vector<PlotGroup> plots;
    std::vector<PlotListAction> actions;
    std::string expected;
};

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<PlotGroup> plots = c.plots;
        PlotId next_plot_id{10};
        execute_plot_list_actions(plots, next_plot_id, c.actions);
        EXPECT_EQ(layout(plots), c.expected) << c.what;
    }
}

const auto three = plots_of({{0, {0, 1}}, {1, {2}}, {2, {3, 4}}});

TEST(MoveAction, PlotsAreReorderedByTheDropPosition) {
    run_cases({
        {"before the first plot", three, {move({plot_node(2)}, root, Kind::Before, plot_node(0))}, "2:3,4|0:0,1|1:2"},
        {"at the start", three, {move({plot_node(1)}, root, Kind::AtStart)}, "1:2|0:0,1|2:3,4"},
        {"at the end", three, {move({plot_node(0)}, root, Kind::AtEnd)}, "1:2|2:3,4|0:0,1"},
        {"after a plot", three, {move({plot_node(0)}, root, Kind::After, plot_node(1))}, "1:2|0:0,1|2:3,4"},
        {"before a plot", three, {move({plot_node(0)}, root, Kind::Before, plot_node(2))}, "1:2|0:0,1|2:3,4"},
        {"after an unknown plot goes to the end", three, {move({plot_node(0)}, root, Kind::After, plot_node(7))},
         "1:2|2:3,4|0:0,1"},
        {"before a series node goes to the end", three, {move({plot_node(0)}, root, Kind::Before, key(2))},
         "1:2|2:3,4|0:0,1"},
        {"into another plot goes right after it", three, {move({plot_node(2)}, plot_node(0), Kind::AtEnd)},
         "0:0,1|2:3,4|1:2"},
        {"into an unknown plot goes to the end", three, {move({plot_node(0)}, plot_node(7), Kind::AtStart)},
         "1:2|2:3,4|0:0,1"},
        {"onto a series goes to the end", three, {move({plot_node(0)}, key(3), Kind::AtStart)}, "1:2|2:3,4|0:0,1"},
        {"after itself goes to the end", three, {move({plot_node(0)}, root, Kind::After, plot_node(0))},
         "1:2|2:3,4|0:0,1"},
        {"before itself goes to the end", three, {move({plot_node(1)}, root, Kind::Before, plot_node(1))},
         "0:0,1|2:3,4|1:2"},
        {"unknown plot is skipped", three, {move({plot_node(7)}, root, Kind::AtStart)}, "0:0,1|1:2|2:3,4"},
        {"the root is not movable", three, {move({root}, root, Kind::AtEnd)}, "0:0,1|1:2|2:3,4"},
        {"several at the start end up reversed", three, {move({plot_node(1), plot_node(2)}, root, Kind::AtStart)},
         "2:3,4|1:2|0:0,1"},
        {"several after a plot end up reversed", three,
         {move({plot_node(0), plot_node(1)}, root, Kind::After, plot_node(2))}, "2:3,4|1:2|0:0,1"},
        {"several before a plot keep their order", three,
         {move({plot_node(1), plot_node(2)}, root, Kind::Before, plot_node(0))}, "1:2|2:3,4|0:0,1"},
        {"several at the end keep their order", three, {move({plot_node(1), plot_node(0)}, root, Kind::AtEnd)},
         "2:3,4|1:2|0:0,1"},
    });
}

TEST(MoveAction, SeriesMoveOnlyIntoPlots) {
    run_cases({
        {"at the end of a plot, source stays as first empty plot", three,
         {move({key(2)}, plot_node(0), Kind::AtEnd)}, "0:0,1,2|1:|2:3,4"},
        {"at the start of a plot", three, {move({key(3)}, plot_node(0), Kind::AtStart)}, "0:3,0,1|1:2|2:4"},
        {"after a series", three, {move({key(3)}, plot_node(0), Kind::After, key(0))}, "0:0,3,1|1:2|2:4"},
        {"before a series", three, {move({key(3)}, plot_node(0), Kind::Before, key(1))}, "0:0,3,1|1:2|2:4"},
        {"after an absent series goes to the end", three, {move({key(3)}, plot_node(0), Kind::After, key(9))},
         "0:0,1,3|1:2|2:4"},
        {"within its own plot", three, {move({key(0)}, plot_node(0), Kind::After, key(1))}, "0:1,0|1:2|2:3,4"},
        {"relative to itself goes to the end", three, {move({key(0)}, plot_node(0), Kind::Before, key(0))},
         "0:1,0|1:2|2:3,4"},
        {"onto the root stays", three, {move({key(2)}, root, Kind::AtStart)}, "0:0,1|1:2|2:3,4"},
        {"onto a series stays", three, {move({key(2)}, key(0), Kind::AtStart)}, "0:0,1|1:2|2:3,4"},
        {"unknown series is skipped", three, {move({key(9)}, plot_node(0), Kind::AtStart)}, "0:0,1|1:2|2:3,4"},
        {"into an unknown plot is dropped", three, {move({key(3)}, plot_node(7), Kind::AtEnd)}, "0:0,1|1:2|2:4"},
        {"several after a series end up reversed", three,
         {move({key(3), key(4)}, plot_node(0), Kind::After, key(0))}, "0:0,4,3,1|1:2|2:"},
        {"several before a series keep their order", three,
         {move({key(3), key(4)}, plot_node(0), Kind::Before, key(1))}, "0:0,3,4,1|1:2|2:"},
        {"several at the start end up reversed", three, {move({key(3), key(4)}, plot_node(0), Kind::AtStart)},
         "0:4,3,0,1|1:2|2:"},
        {"several at the end keep their order", three, {move({key(3), key(4)}, plot_node(0), Kind::AtEnd)},
         "0:0,1,3,4|1:2|2:"},
        {"emptied plot goes when an empty plot comes before", plots_of({{0, {}}, {1, {2}}, {2, {3}}}),
         {move({key(2)}, plot_node(2), Kind::AtEnd)}, "0:|2:3,2"},
        {"later empty plots are pruned even by a skipped move", plots_of({{0, {}}, {1, {2}}, {2, {}}}),
         {move({key(2)}, root, Kind::AtEnd)}, "0:|1:2"},
    });
}

TEST(MoveAction, DelaySeriesIsItsOwnEntry) {
    std::vector<PlotGroup> plots = plots_of({{0, {1, 1}}, {1, {2}}});
    PlotId next_plot_id{2};
    const SeriesKey delay = SeriesKey::delay_of(key(1));
    plots[0].series[1].key = delay;
    execute_plot_list_actions(plots, next_plot_id, {move({NodeId::series(delay)}, plot_node(1), Kind::AtStart)});
    ASSERT_EQ(layout(plots), "0:1|1:1,2");
    EXPECT_EQ(plots[0].series[0].key, series_key(1));
    EXPECT_EQ(plots[1].series[0].key, delay);
}

TEST(PlotListActions, NewAndRemove) {
    run_cases({
        {"new plot appended with the next id", three, {NewPlot{}}, "0:0,1|1:2|2:3,4|10:"},
        {"only one empty plot is created", three, {NewPlot{}, NewPlot{}}, "0:0,1|1:2|2:3,4|10:"},
        {"no new plot while one is empty", plots_of({{0, {}}, {1, {2}}}), {NewPlot{}}, "0:|1:2"},
        {"remove plot with its series", three, {RemovePlot{PlotId{1}}}, "0:0,1|2:3,4"},
        {"remove plot leaves other empty plots", plots_of({{0, {}}, {1, {2}}, {2, {}}}), {RemovePlot{PlotId{1}}}, "0:|2:"},
        {"remove unknown plot", three, {RemovePlot{PlotId{7}}}, "0:0,1|1:2|2:3,4"},
        {"remove signal prunes", plots_of({{0, {}}, {1, {2}}, {2, {3}}}), {RemoveSignal{series_key(3)}}, "0:|1:2"},
        {"actions run in queue order", three,
         {RemovePlot{PlotId{0}}, move({key(2)}, plot_node(0), Kind::AtEnd), NewPlot{}}, "1:|2:3,4"},
    });
}

TEST(PlotListActions, NewPlotCountsIds) {
    std::vector<PlotGroup> plots;
    PlotId next_plot_id{3};
    execute_plot_list_actions(plots, next_plot_id, {NewPlot{}});
    execute_plot_list_actions(plots, next_plot_id, {RemovePlot{PlotId{3}}, NewPlot{}});
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].id, PlotId{4});  // ids are never reused
    EXPECT_EQ(next_plot_id, PlotId{5});
}

}  // namespace
}  // namespace trovoplotter
