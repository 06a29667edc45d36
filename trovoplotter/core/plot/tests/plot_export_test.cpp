// Export CSV: the visible range of every plotted series, named as trovo export names them.
#include <trovoplotter/core/plot/plot_export.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace trovoplotter {
namespace {

SignalSeries series_of(const char* message, const char* name, SeriesKey key, std::vector<SeriesPoint> points) {
    SignalSeries s;
    s.message = message;
    s.name = name;
    s.key = key;
    s.points.assign(points.begin(), points.end());
    return s;
}

TEST(PlotExport, TheVisibleRangeOfEveryPlottedSeriesInPlotOrder) {
    // One node serves two series below, its values and its delays, which differ in the kind of
    // key.
    const NodeId speed = NodeId::signal(0x1A0, 0);
    std::vector<PlotGroup> plots(3);
    plots[0].series = {series_of("VehicleSpeed", "Speed", SeriesKey::values_of(speed), {{0.5, 1}, {1.0, 2}, {1.5, 3}, {2.0, 4}, {2.5, 5}})};
    plots[1].series = {};  // an empty plot adds nothing
    plots[2].series = {series_of("VehicleSpeed", "Speed \u0394t", SeriesKey::delay_of(speed), {{1.0, 0.5}, {3.0, 2.0}}),
                       series_of("Odd,Name", "x", SeriesKey::values_of(NodeId::signal(7, 0)), {{9.0, 1}})};

    // The empty plot adds no column, but a series whose points all lie outside [1, 2] keeps its
    // column without points. That makes three columns from three plots.
    const std::vector<CsvSeries> columns = visible_csv_series(plots, 1.0, 2.0);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].field, "VehicleSpeed.Speed");
    ASSERT_EQ(columns[0].points.size(), 3u);  // both edges included
    EXPECT_EQ(columns[0].points.front().time, 1.0);
    EXPECT_EQ(columns[0].points.back().time, 2.0);
    // The suffix comes from the delay key. The display name, with its delta sign, does not reach
    // the file.
    EXPECT_EQ(columns[1].field, "VehicleSpeed.Speed:dt");
    ASSERT_EQ(columns[1].points.size(), 1u);
    // The comma would split the field in CSV, so message and name are quoted together as one
    // field.
    EXPECT_EQ(columns[2].field, "\"Odd,Name.x\"");
    EXPECT_TRUE(columns[2].points.empty());

    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "plot_export_test.csv";
    ASSERT_TRUE(export_visible_csv(path, plots, 1.0, 2.0).ok());
    std::ifstream file(path);
    // Stream buffer iterators keep whitespace and line ends, so the comparison below covers the
    // exact bytes read.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Rows follow plot order, then time. The delay at 3.0 is out of range, and the quoted series
    // leaves no row since it has no visible point.
    EXPECT_EQ(text,
              "signal,time,value\n"
              "VehicleSpeed.Speed,1,2\n"
              "VehicleSpeed.Speed,1.5,3\n"
              "VehicleSpeed.Speed,2,4\n"
              "VehicleSpeed.Speed:dt,1,0.5\n");
    std::filesystem::remove(path);

    // The directory does not exist, so the file cannot be created. The error has to name the path
    // as well as the system's reason.
    const auto failed = export_visible_csv("/nonexistent-dir/out.csv", plots, 1.0, 2.0);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("/nonexistent-dir/out.csv"), std::string::npos);
    EXPECT_NE(failed.error().find("No such file"), std::string::npos);
}

}  // namespace
}  // namespace trovoplotter
