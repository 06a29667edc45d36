// Time readouts: decimals for the zoom, seconds, and wall-clock time from the log's start.
#include <trovoplotter/core/plot/time_readout.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trovoplotter {
namespace {

TEST(TimeReadout, DecimalsTellApartTimesOneScreenPointApart) {
    const struct {
        double resolution;
        int decimals;
    } cases[] = {
        {1.86, 0}, {1.0, 0}, {0.5, 1}, {0.1, 1}, {0.08, 2}, {0.01, 2}, {0.001, 3}, {0.00099, 4},
        {1e-9, 9}, {1e-12, 9}, {1e6, 0}, {0.0, 3}, {-1.0, 3}, {std::nan(""), 3},
        {std::numeric_limits<double>::infinity(), 3},
    };
    for (const auto& c : cases) EXPECT_EQ(time_decimals(c.resolution), c.decimals) << c.resolution;
}

TEST(TimeReadout, SecondsAndWallClockFromTheStart) {
    const trovo::DateTime start{2023, 3, 14, 21, 12, 40};
    const struct {
        double seconds;
        int decimals;
        const char* seconds_text;
        const char* wall_clock;
    } cases[] = {
        {812.3456, 3, "812.346 s", "2023-03-14 21:26:12.346"},
        {0.0, 0, "0 s", "2023-03-14 21:12:40"},
        {19.9996, 3, "20.000 s", "2023-03-14 21:13:00.000"},  // the rounding carries into the minute
        {3 * 3600.0, 1, "10800.0 s", "2023-03-15 00:12:40.0"},  // past midnight
        {-0.25, 2, "-0.25 s", "2023-03-14 21:12:39.75"},        // before the start
        {1.6e-9, 9, "0.000000002 s", "2023-03-14 21:12:40.000000002"},
        {-0.004, 2, "0.00 s", "2023-03-14 21:12:40.00"},  // no minus on a zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_seconds(c.seconds, c.decimals), c.seconds_text) << c.seconds;
        EXPECT_EQ(format_wall_clock(start, c.seconds, c.decimals), c.wall_clock) << c.seconds;
    }
    // The year's end and a leap day.
    EXPECT_EQ(format_wall_clock({2023, 12, 31, 23, 59, 59}, 1.0, 0), "2024-01-01 00:00:00");
    EXPECT_EQ(format_wall_clock({2024, 2, 28, 12, 0, 0}, 86400.0, 0), "2024-02-29 12:00:00");
    // Nothing for times no calendar shows.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(format_seconds(std::nan(""), 3), "");
    EXPECT_EQ(format_wall_clock(start, inf, 3), "");
    EXPECT_EQ(format_wall_clock(start, 1e300, 0), "");
}

TEST(TimeReadout, ReadoutJoinsBothOrShowsSecondsAlone) {
    const trovo::DateTime start{2023, 3, 14, 21, 12, 40};
    EXPECT_EQ(format_time_readout(812.3456, 0.08, start), "812.35 s  2023-03-14 21:26:12.35");
    EXPECT_EQ(format_time_readout(812.3456, 0.08, std::nullopt), "812.35 s");
    EXPECT_EQ(format_time_readout(std::nan(""), 0.08, start), "");
}

}  // namespace
}  // namespace trovoplotter
