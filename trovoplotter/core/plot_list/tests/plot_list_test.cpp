// The plot list model: majority unit, plot names, automatic placement with colours, removal with
// pruning, refresh.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>

#include <gtest/gtest.h>

#include <string>

namespace trovoplotter {
namespace {

using testing::add_message;
using testing::series;

std::vector<PlottedSeries> with_units(const std::vector<std::string>& units) {
    std::vector<PlottedSeries> list;
    for (std::size_t i = 0; i < units.size(); ++i) list.push_back(series(testing::values_key(1, static_cast<std::uint16_t>(i)), units[i]));
    return list;
}

PlotGroup group(std::uint64_t id, const std::vector<std::string>& units, std::uint16_t first_index = 0) {
    PlotGroup g;
    g.id = PlotId{id};
    for (std::size_t i = 0; i < units.size(); ++i) {
        g.series.push_back(series(testing::values_key(0x500, static_cast<std::uint16_t>(first_index + i)), units[i]));
    }
    return g;
}

using testing::layout;

TEST(MajorityUnit, MostCommonUnitWithLaterFirstAppearanceWinningTies) {
    struct Case {
        std::vector<std::string> units;
        std::optional<std::string> expected;
    } const cases[] = {
        {{}, std::nullopt},
        {{"V"}, "V"},
        {{"V", "A"}, "A"},
        {{"V", "A", "V"}, "V"},
        {{"V", "A", "A", "V"}, "A"},
        {{"A", "V", "V", "A", "s"}, "V"},
        {{"", "V"}, "V"},
        {{"", "", "V"}, ""},
        {{"km/h", "km/H"}, "km/H"},  // compared byte for byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(majority_unit(with_units(c.units)), c.expected) << ::testing::PrintToString(c.units);
    }
}

TEST(PlotLabel, NumbersPlotsFromOneWithTheirUnitsInOrder) {
    EXPECT_EQ(plot_label(0, {}), "Plot 1 [empty]");
    EXPECT_EQ(plot_label(1, {}), "Plot 2 [empty]");
    EXPECT_EQ(plot_label(2, with_units({"V", "V"})), "Plot 3 [V]");
    EXPECT_EQ(plot_label(0, with_units({""})), "Plot 1 []");
    // A second unit dropped on a plot does not rename it after itself: both are named.
    EXPECT_EQ(plot_label(0, with_units({"rpm",
                                        "Â°"
                                        "C"})),
              "Plot 1 [rpm, Â°"
              "C]");
    EXPECT_EQ(plot_label(2, with_units({"V", "A", "A", "s"})), "Plot 3 [V, A, s]");
    EXPECT_EQ(plot_label(0, with_units({"V", ""})), "Plot 1 [V, -]");
}

TEST(AddSignalAuto, PlacesByMajorityUnit) {
    struct Case {
        const char* what;
        std::vector<PlotGroup> plots;
        std::uint64_t next_id;
        std::string unit;
        std::string expected_layout;  // the new series has index 99
        std::uint64_t expected_next_id;
    } const cases[] = {
        {"empty list opens plot 0", {}, 0, "V", "0:99", 1},
        {"same unit joins", {group(0, {"V"})}, 1, "V", "0:0,99", 1},
        {"other unit opens a plot", {group(0, {"V"})}, 1, "A", "0:0|1:99", 2},
        {"fifth series still joins", {group(0, {"V", "V", "V", "V"})}, 1, "V", "0:0,1,2,3,99", 1},
        {"sixth series opens a plot", {group(0, {"V", "V", "V", "V", "V"})}, 1, "V", "0:0,1,2,3,4|1:99", 2},
        {"full plot skipped for a later match",
         {group(0, {"V", "V", "V", "V", "V"}), group(3, {"V"}, 10)}, 4, "V", "0:0,1,2,3,4|3:10,99", 4},
        {"majority unit, not first unit", {group(0, {"A", "V", "V"})}, 1, "V", "0:0,1,2,99", 1},
        {"tie goes to the later unit", {group(0, {"V", "A"})}, 1, "V", "0:0,1|1:99", 2},
        {"first matching plot wins", {group(0, {"V"}), group(1, {"V"}, 10)}, 2, "V", "0:0,99|1:10", 2},
        {"empty plot takes any unit", {group(0, {"V"}), group(5, {})}, 6, "V", "0:0|5:99", 6},
        {"first empty plot wins", {group(0, {}), group(1, {"A"}), group(2, {})}, 3, "A", "0:99|1:0|2:", 3},
        {"empty unit joins only an empty majority", {group(0, {"V"}), group(1, {""}, 10)}, 2, "", "0:0|1:10,99", 2},
        {"empty unit opens a plot", {group(0, {"V"})}, 1, "", "0:0|1:99", 2},
    };
    for (const Case& c : cases) {
        std::vector<PlotGroup> plots = c.plots;
        PlotId next_id{c.next_id};
        add_signal_auto(plots, next_id, series(testing::values_key(0x500, 99), c.unit));
        EXPECT_EQ(layout(plots), c.expected_layout) << c.what;
        EXPECT_EQ(next_id.value, c.expected_next_id) << c.what;
    }
}

TEST(AddSignalAuto, EverySeriesOfTheWindowGetsAColourOfItsOwn) {
    std::vector<PlotGroup> plots;
    PlotId next_id;
    const std::string units[] = {"V", "A", "V", "s"};
    for (std::uint16_t i = 0; i < 4; ++i)
        add_signal_auto(plots, next_id, series(testing::values_key(1, i), units[i]));
    ASSERT_EQ(layout(plots), "0:0,2|1:1|2:3");
    // The first series of each plot is not the same colour.
    EXPECT_EQ(plots[0].series[0].colour, 0u);
    EXPECT_EQ(plots[1].series[0].colour, 1u);
    EXPECT_EQ(plots[0].series[1].colour, 2u);
    EXPECT_EQ(plots[2].series[0].colour, 3u);
    // A colour given back is the next one taken; the others keep theirs.
    remove_signal(plots, testing::values_key(1, 1));
    add_signal_auto(plots, next_id, series(testing::values_key(1, 9), "A"));
    EXPECT_EQ(find_plotted(plots, testing::values_key(1, 9))->colour, 1u);
    EXPECT_EQ(plots[0].series[1].colour, 2u);
}

TEST(RemoveSignal, RemovesFirstMatchAndKeepsOnlyTheFirstEmptyPlot) {
    const SeriesKey k0 = testing::values_key(0x500, 0);
    const SeriesKey k1 = testing::values_key(0x500, 1);
    const SeriesKey absent = testing::values_key(0x600, 0);
    struct Case {
        const char* what;
        std::vector<PlotGroup> plots;
        SeriesKey key;
        std::string expected_layout;
    } const cases[] = {
        {"keeps the order of the rest", {group(0, {"V", "V", "V"})}, k1, "0:0,2"},
        {"emptied plot stays when it is the first empty one", {group(0, {"V"}), group(1, {"A"}, 1)}, k1, "0:0|1:"},
        {"emptied plot goes when an empty plot comes before",
         {group(0, {}), group(1, {"V"}, 1)}, k1, "0:"},
        {"unknown key still prunes", {group(0, {}), group(1, {"V"}), group(2, {}), group(3, {"A"}, 1)}, absent,
         "0:|1:0|3:1"},
        {"delay key differs from its signal key", {group(0, {"V"})}, SeriesKey::delay_of(NodeId::signal(0x500, 0)), "0:0"},
        {"only the first of two equal keys", {group(0, {"V"}), group(1, {"V"})}, k0, "0:|1:0"},
    };
    for (const Case& c : cases) {
        std::vector<PlotGroup> plots = c.plots;
        remove_signal(plots, c.key);
        EXPECT_EQ(layout(plots), c.expected_layout) << c.what;
    }
}

TEST(RefreshSeries, ReplacesFoundSeriesAndLeavesTheOthersWithoutPoints) {
    constexpr std::uint32_t m = 0x200;
    trovo::DataSet old_set;
    add_message(old_set, m, {{"Speed", "km/h"}, {"Volt", "V"}}, {{0, 1}, {1, 2}});
    trovo::DataSet new_set;
    add_message(new_set, m, {{"Speed2", "mph"}, {"Volt", "V"}}, {{5, 7}, {6, 8}, {7, 9}});

    const NodeId speed = NodeId::signal(m, 0);
    const SeriesKey missing_message = testing::values_key(0x999, 0);
    const SeriesKey missing_signal = testing::values_key(m, 5);
    std::vector<PlotGroup> plots(2);
    plots[0].id = PlotId{4};
    plots[1].id = PlotId{9};
    plots[0].series.push_back(series(SeriesKey::values_of(speed), "km/h", "Speed"));
    plots[0].series.push_back(series(SeriesKey::delay_of(speed), "s", "Speed \xCE\x94t"));
    plots[1].series.push_back(series(missing_message, "A", "Gone"));
    plots[1].series.push_back(series(missing_signal, "A", "GoneToo"));
    // A key that names no signal (a message node's bits) is left alone.
    plots[1].series.push_back(series(SeriesKey::from_node(NodeId::message(0x200)), "x", "NotASignal"));
    for (PlotGroup& g : plots) {
        for (PlottedSeries& s : g.series) {
            s.points = {{-1, -1}};
            s.colour = 7;
            s.style = TraceStyle::Lines;
        }
    }

    refresh_series(plots, new_set, "not in new.asc");

    ASSERT_EQ(layout(plots), "4:0,0|9:0,5,512");
    const PlottedSeries& value = plots[0].series[0];
    EXPECT_EQ(value.name, "Speed2");  // name and unit follow the new data; the plot does not move
    EXPECT_EQ(value.status, SeriesStatus::Ready);
    EXPECT_EQ(value.colour, 7u) << "how it is drawn stays";
    EXPECT_EQ(value.style, TraceStyle::Lines);
    EXPECT_EQ(value.unit, "mph");
    ASSERT_EQ(value.points.size(), 3u);
    EXPECT_EQ(value.points[2].value, 9);
    EXPECT_EQ(value.gap_threshold, 10);
    const PlottedSeries& delay = plots[0].series[1];
    EXPECT_EQ(delay.key, SeriesKey::delay_of(speed));
    EXPECT_EQ(delay.name, "Speed2 \xCE\x94t");
    ASSERT_EQ(delay.points.size(), 2u);
    EXPECT_EQ(delay.points[0].time, 6);
    // No points of the old data stay on screen: the series keep their place, name and unit.
    for (std::size_t i = 0; i < 3; ++i) {
        const PlottedSeries& kept = plots[1].series[i];
        EXPECT_TRUE(kept.points.empty()) << kept.name;
        EXPECT_EQ(kept.status, SeriesStatus::Absent) << kept.name;
        EXPECT_EQ(kept.absence, "not in new.asc");
        EXPECT_EQ(kept.colour, 7u);
    }
    EXPECT_EQ(plots[1].series[0].name, "Gone");
    EXPECT_EQ(plots[1].series[0].unit, "A");
}

}  // namespace
}  // namespace trovoplotter
