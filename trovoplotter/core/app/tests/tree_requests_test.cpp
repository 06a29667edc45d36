// The Signals tab's requests: toggling a signal or its frame delay in the plot list.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace trovoplotter {
namespace {

using testing::add_message;

constexpr std::uint32_t m = 0x123;
constexpr NodeId speed = NodeId::signal(m, 0);
constexpr NodeId volt = NodeId::signal(m, 1);
constexpr NodeId current = NodeId::signal(m, 2);
constexpr auto toggle_values = TreeRequestKind::ToggleSignal;
constexpr auto toggle_dt = TreeRequestKind::ToggleDelay;

SeriesKey values(NodeId node) { return SeriesKey::values_of(node); }
SeriesKey dt(NodeId node) { return SeriesKey::delay_of(node); }

std::shared_ptr<const trovo::DataSet> file_data(std::vector<std::pair<double, std::uint64_t>> frames) {
    auto set = std::make_shared<trovo::DataSet>();
    add_message(*set, m, {{"Speed", "km/h"}, {"Volt", "V"}, {"Current", "A"}}, frames);
    return set;
}

std::vector<SeriesKey> keys_of(const PlotterApp& app) {
    std::vector<SeriesKey> keys;
    for (const PlotGroup& g : app.plots) {
        for (const SignalSeries& s : g.series) keys.push_back(s.key);
    }
    return keys;
}

TEST(TreeRequests, ToggleSignalPlotsThenUnplots) {
    PlotterApp app;
    app.active_data = file_data({{0, 1}, {1, 2}});
    execute_tree_requests(app, {{toggle_values, speed}, {toggle_values, volt}});
    ASSERT_EQ(app.plots.size(), 2u);  // different units, different plots
    EXPECT_EQ(app.next_plot_id, PlotId{2});
    EXPECT_EQ(app.plots[0].series[0].name, "Speed");
    EXPECT_EQ(app.plots[0].series[0].points.size(), 2u);
    EXPECT_EQ(keys_of(app), (std::vector<SeriesKey>{values(speed), values(volt)}));

    execute_tree_requests(app, {{toggle_values, speed}});
    EXPECT_EQ(keys_of(app), (std::vector<SeriesKey>{values(volt)}));
    ASSERT_EQ(app.plots.size(), 2u);  // the emptied first plot stays as a placeholder
    EXPECT_TRUE(app.plots[0].series.empty());

    execute_tree_requests(app, {{toggle_values, current}});
    EXPECT_EQ(keys_of(app), (std::vector<SeriesKey>{values(current), values(volt)}));  // filled the placeholder
    EXPECT_EQ(app.next_plot_id, PlotId{2});
}

TEST(TreeRequests, DelayIsSeparateFromItsSignalAndPerSignal) {
    PlotterApp app;
    app.active_data = file_data({{0, 1}, {0.5, 2}, {1.5, 3}});
    execute_tree_requests(app, {{toggle_values, speed},
                                {toggle_dt, speed},
                                {toggle_dt, volt}});
    EXPECT_EQ(keys_of(app), (std::vector<SeriesKey>{values(speed), dt(speed), dt(volt)}));
    ASSERT_EQ(app.plots.size(), 2u);
    EXPECT_EQ(app.plots[1].series[0].name, "Speed \xCE\x94t");
    EXPECT_EQ(app.plots[1].series[1].name, "Volt \xCE\x94t");

    execute_tree_requests(app, {{toggle_dt, speed}});
    EXPECT_EQ(keys_of(app), (std::vector<SeriesKey>{values(speed), dt(volt)}));
}

TEST(TreeRequests, DelayOfASingleFramePlotsAnEmptySeries) {
    PlotterApp app;
    app.active_data = file_data({{0, 1}});
    toggle_delay(app, speed);
    ASSERT_EQ(keys_of(app), (std::vector<SeriesKey>{dt(speed)}));
    EXPECT_TRUE(app.plots[0].series[0].points.empty());
    toggle_delay(app, speed);
    EXPECT_TRUE(keys_of(app).empty());
}

TEST(TreeRequests, PicksFromLiveDataFirst) {
    PlotterApp app;
    app.active_data = file_data({{0, 1}});
    app.live_data = *file_data({{0, 1}, {1, 2}, {2, 3}});
    toggle_signal(app, speed);
    ASSERT_EQ(app.plots.size(), 1u);
    EXPECT_EQ(app.plots[0].series[0].points.size(), 3u);
}

TEST(TreeRequests, NothingHappensWithoutDataOrSignal) {
    struct Case {
        const char* what;
        bool with_data;
        NodeId node_id;
    } const cases[] = {
        {"no data set", false, speed},
        {"signal index beyond the message", true, NodeId::signal(m, 3)},
        {"message absent from the data", true, NodeId::signal(0x456, 0)},
    };
    for (const Case& c : cases) {
        PlotterApp app;
        if (c.with_data) app.active_data = file_data({{0, 1}});
        execute_tree_requests(app, {{toggle_values, c.node_id}, {toggle_dt, c.node_id}});
        EXPECT_TRUE(app.plots.empty()) << c.what;
        EXPECT_EQ(app.next_plot_id, PlotId{0}) << c.what;
    }
}

}  // namespace
}  // namespace trovoplotter
