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
const std::uint64_t speed = signal_node_id(m, 0);
const std::uint64_t volt = signal_node_id(m, 1);
const std::uint64_t current = signal_node_id(m, 2);

std::shared_ptr<const trovo::DataSet> file_data(std::vector<std::pair<double, std::uint64_t>> frames) {
    auto set = std::make_shared<trovo::DataSet>();
    add_message(*set, m, {{"Speed", "km/h"}, {"Volt", "V"}, {"Current", "A"}}, frames);
    return set;
}

std::vector<std::uint64_t> keys_of(const PlotterApp& app) {
    std::vector<std::uint64_t> keys;
    for (const PlotGroup& g : app.plots) {
        for (const SignalSeries& s : g.series) keys.push_back(s.key);
    }
    return keys;
}

TEST(TreeRequests, ToggleSignalPlotsThenUnplots) {
    PlotterApp app;
    app.active_data = file_data({{0, 1}, {1, 2}});
    execute_tree_requests(app, {{TreeRequest::ToggleSignal, speed}, {TreeRequest::ToggleSignal, volt}});
    ASSERT_EQ(app.plots.size(), 2u);  // different units, different plots
    EXPECT_EQ(app.next_plot_id, 2u);
    EXPECT_EQ(app.plots[0].series[0].name, "Speed");
    EXPECT_EQ(app.plots[0].series[0].points.size(), 2u);
    EXPECT_EQ(keys_of(app), (std::vector<std::uint64_t>{speed, volt}));

    execute_tree_requests(app, {{TreeRequest::ToggleSignal, speed}});
    EXPECT_EQ(keys_of(app), (std::vector<std::uint64_t>{volt}));
    ASSERT_EQ(app.plots.size(), 2u);  // the emptied first plot stays as a placeholder
    EXPECT_TRUE(app.plots[0].series.empty());

    execute_tree_requests(app, {{TreeRequest::ToggleSignal, current}});
    EXPECT_EQ(keys_of(app), (std::vector<std::uint64_t>{current, volt}));  // filled the placeholder
    EXPECT_EQ(app.next_plot_id, 2u);
}

TEST(TreeRequests, DelayIsSeparateFromItsSignalAndPerSignal) {
    PlotterApp app;
    app.active_data = file_data({{0, 1}, {0.5, 2}, {1.5, 3}});
    execute_tree_requests(app, {{TreeRequest::ToggleSignal, speed},
                                {TreeRequest::ToggleDelay, speed},
                                {7, volt}});  // any kind but 0 asks for the delay
    EXPECT_EQ(keys_of(app), (std::vector<std::uint64_t>{speed, delay_key(speed), delay_key(volt)}));
    ASSERT_EQ(app.plots.size(), 2u);
    EXPECT_EQ(app.plots[1].series[0].name, "Speed \xCE\x94t");
    EXPECT_EQ(app.plots[1].series[1].name, "Volt \xCE\x94t");

    execute_tree_requests(app, {{TreeRequest::ToggleDelay, speed}});
    EXPECT_EQ(keys_of(app), (std::vector<std::uint64_t>{speed, delay_key(volt)}));
}

TEST(TreeRequests, DelayOfASingleFramePlotsAnEmptySeries) {
    PlotterApp app;
    app.active_data = file_data({{0, 1}});
    toggle_delay(app, speed);
    ASSERT_EQ(keys_of(app), (std::vector<std::uint64_t>{delay_key(speed)}));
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
        std::uint64_t node_id;
    } const cases[] = {
        {"no data set", false, speed},
        {"signal index beyond the message", true, signal_node_id(m, 3)},
        {"message absent from the data", true, signal_node_id(0x456, 0)},
    };
    for (const Case& c : cases) {
        PlotterApp app;
        if (c.with_data) app.active_data = file_data({{0, 1}});
        execute_tree_requests(app, {{TreeRequest::ToggleSignal, c.node_id}, {TreeRequest::ToggleDelay, c.node_id}});
        EXPECT_TRUE(app.plots.empty()) << c.what;
        EXPECT_EQ(app.next_plot_id, 0u) << c.what;
    }
}

}  // namespace
}  // namespace trovoplotter
