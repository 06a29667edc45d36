// One series' lines for a frame, end to end: a huge series stays within the width's budget, and
// the line breaks at a hole only while the hole is wider than 1.5 columns.
#include <trovoplotter/core/plot/series_lines.hpp>

#include <trovoplotter/core/plot/plot_columns.hpp>
#include <trovoplotter/core/plot/thinning.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

// The thinning index is built last, from the stored points, because build_series_lines passes both
// to the thinning. A test that changed the points afterwards would have to build the index again.
PlottedSeries make_series(std::vector<SeriesPoint> points, double gap_threshold) {
    PlottedSeries series;
    series.name = "Speed";
    series.unit = "km/h";
    series.points.assign(points.begin(), points.end());
    series.gap_threshold = gap_threshold;
    series.thinning = build_thinning_index(series.points);
    return series;
}

TEST(SeriesLines, AMillionPointsIn500ColumnsDrawAtMost1000) {
    std::vector<SeriesPoint> points(1'000'000);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // One sample a millisecond over about 1000 s, so a column of 2 s holds some 2000 samples.
        // Each 997th sample is raised by 5, a one-sample spike that plain decimation could miss.
        points[i] = {static_cast<double>(i) * 1e-3, std::sin(static_cast<double>(i) * 1e-2) + (i % 997 == 0 ? 5 : 0)};
    }
    const PlottedSeries series = make_series(std::move(points), 0.01);
    const double x0 = 0.0;
    const double x1 = series.points.back().time;
    const SeriesLines lines = build_series_lines(series, x0, x1, 500.0, std::nullopt);
    // The budget is two points a column, 2 x 500 = 1000. The lower bound catches thinning that
    // throws away too much.
    EXPECT_LE(lines.points.size(), 1000u);
    EXPECT_GT(lines.points.size(), 900u);
    // Thinning without the index serves as the reference: the index may save time but must not
    // change a single point.
    const auto plain = thin_plain(series.points, x0, column_span(x0, x1, 500), 500);
    ASSERT_EQ(lines.points.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(lines.points[i].time, plain[i].time) << i;
        ASSERT_EQ(lines.points[i].value, plain[i].value) << i;
    }
    ASSERT_FALSE(lines.pieces.empty());
    // The pieces have to reach from the first thinned point to the last, otherwise part of the
    // line would not be drawn.
    EXPECT_EQ(lines.pieces.front().begin, 0u);
    EXPECT_EQ(lines.pieces.back().end, lines.points.size());
    // The spikes survive thinning.
    double highest = 0;
    // The sine alone stays within 1, so a value above 5 can only come from a spike.
    for (const SeriesPoint& p : lines.points) highest = std::fmax(highest, p.value);
    EXPECT_GT(highest, 5.0);
    EXPECT_EQ(lines.label.text, "Speed [km/h]");
    // This is the colour of palette entry 0, which a series has until it is given another.
    EXPECT_EQ(lines.colour, (Srgb8{243, 103, 103, 255}));
    EXPECT_FALSE(lines.markers) << "thinned points are no samples";
}

// A plot's lines are each series' own lines, whichever way the work is spread over threads.
TEST(SeriesLines, APlotsLinesAreItsSeriesLinesInOrder) {
    std::vector<PlottedSeries> series;
    for (int k = 0; k < 9; ++k) {
        std::vector<SeriesPoint> points(static_cast<std::size_t>(20000 + 7000 * k));
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Length, sample step and frequency all vary with k, so a result stored in the wrong
            // slot would differ from its reference.
            points[i] = {static_cast<double>(i) * (1e-3 + 1e-4 * k), std::sin(static_cast<double>(i) * 1e-2 * (k + 1))};
        }
        series.push_back(make_series(std::move(points), 0.01));
        series.back().name += std::to_string(k);
        series.back().colour = static_cast<std::size_t>(k);
    }
    // build_plot_lines chooses between handing out whole series and splitting them by thread
    // count, series count and total points. Sweeping pool size and series count exercises that
    // choice. With three threads, for example, 3, 6 or 9 series divide evenly and qualify for
    // handing out, while 4 or 5 do not.
    for (const std::size_t workers : {0u, 1u, 2u}) {
        support::WorkerPool pool(workers);
        // Starts at 0, since a plot without series must give an empty result.
        for (std::size_t count = 0; count <= series.size(); ++count) {
            const std::span<const PlottedSeries> plot(series.data(), count);
            const std::vector<SeriesLines> lines = build_plot_lines(plot, 0.5, 30.0, 300.0, 2.0, &pool);
            ASSERT_EQ(lines.size(), count);
            for (std::size_t k = 0; k < count; ++k) {
                // The reference is built without a pool, on the calling thread alone.
                const SeriesLines alone = build_series_lines(series[k], 0.5, 30.0, 300.0, 2.0);
                EXPECT_EQ(lines[k].label.text, alone.label.text)
                    << workers << " workers, " << count << " series";
                EXPECT_EQ(lines[k].colour, alone.colour);
                ASSERT_EQ(lines[k].points.size(), alone.points.size());
                for (std::size_t i = 0; i < alone.points.size(); ++i) {
                    ASSERT_EQ(lines[k].points[i].time, alone.points[i].time);
                    ASSERT_EQ(lines[k].points[i].value, alone.points[i].value);
                }
                ASSERT_EQ(lines[k].pieces.size(), alone.pieces.size());
            }
        }
    }
}

TEST(SeriesLines, BreaksAtAHoleOnlyWhileItIsWiderThanOneAndAHalfColumns) {
    // 128 points per second (exact binary times) with a hole of one second after the first second;
    // the series' own gap threshold is ten steps.
    std::vector<SeriesPoint> points;
    // The last sample before the hole is at 127/128 and the next one at 2.0, a step of 129/128 =
    // 1.0078125 s.
    for (int k = 0; k < 128; ++k) points.push_back({k / 128.0, 1.0});
    for (int k = 0; k <= 128; ++k) points.push_back({2.0 + k / 128.0, 2.0});
    const PlottedSeries series = make_series(std::move(points), 10 / 128.0);
    // The hole is a step of 1 + 1/128 s. 192 columns make 1.5 columns = (range) / 128; the 257
    // points are drawn unthinned there, so only the threshold decides.
    const struct {
        // At x1 = 128.5 the threshold is 128.5/128 = 1.0039, below the step, so the line breaks.
        // At 129 it is 129/128, equal to the step, and only a larger step breaks. In 1 ms columns
        // 1.5 columns are 0.0015 s, so the series' own 10/128 = 0.078 s applies.
        const char* what;
        double x1;
        double width;
        std::size_t pieces;
    } cases[] = {
        {"1 ms columns: the series' own threshold breaks the line", 3.0, 3000.0, 2},
        {"1.5 columns just below the hole: it still breaks", 128.5, 192.0, 2},
        {"1.5 columns equal to the hole: no break", 129.0, 192.0, 1},
        {"zoomed further out: no break", 200.0, 192.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeriesLines lines = build_series_lines(series, 0.0, c.x1, c.width, 2.5);
        EXPECT_EQ(lines.pieces.size(), c.pieces);
        // The sample at the hover time 2.5 has value 2. The label reads the same at each zoom
        // because it does not depend on the columns.
        EXPECT_EQ(lines.label.text, "Speed: 2.0000 [km/h]");
    }
}

TEST(SeriesLines, NothingVisibleDrawsNothing) {
    const PlottedSeries empty = make_series({}, 1.0);
    const PlottedSeries some = make_series({{1, 1}, {2, 2}}, 1.0);
    // Also covers an index built from no points at all.
    EXPECT_TRUE(build_series_lines(empty, 0.0, 10.0, 100.0, 1.0).pieces.empty());
    // A window of zero width, and below it one that ends before it starts, must give no piece
    // rather than fail.
    EXPECT_TRUE(build_series_lines(some, 5.0, 5.0, 100.0, 1.0).pieces.empty());
    EXPECT_TRUE(build_series_lines(some, 6.0, 5.0, 100.0, 1.0).pieces.empty());
}

TEST(SeriesLines, StatesAreStepsAndFarApartSamplesGetMarkers) {
    PlottedSeries state = make_series({{0, 1}, {1, 2}, {2, 1}, {3, 3}}, 10.0);
    // Under the Auto style this flag is what selects steps; an explicit style overrides it.
    state.state_like = true;
    const struct {
        TraceStyle style;
        // Markers need 8 points of width per sample, so four samples need at least 32: a width of
        // 100 is enough, 20 is not.
        double width;  // the four samples over 3 s
        bool steps, markers;
    } cases[] = {
        {TraceStyle::Auto, 100.0, true, true},    // 25 points per sample
        {TraceStyle::Auto, 20.0, true, false},    // 5 points per sample: too close for markers
        {TraceStyle::Lines, 100.0, false, true},  // the user's choice wins
    };
    for (const auto& c : cases) {
        // Changing the style leaves the points alone, so the thinning index built in make_series
        // stays valid.
        state.style = c.style;
        const SeriesLines lines = build_series_lines(state, 0.0, 3.0, c.width, std::nullopt);
        EXPECT_EQ(lines.steps, c.steps);
        EXPECT_EQ(lines.markers, c.markers) << c.width;
    }
    // The opposite override: a series not marked as a state is drawn in steps because its style
    // says so.
    PlottedSeries measurement = make_series({{0, 1.5}, {1, 2.5}}, 10.0);
    measurement.style = TraceStyle::Steps;
    EXPECT_TRUE(build_series_lines(measurement, 0.0, 1.0, 100.0, std::nullopt).steps);
}

}  // namespace
}  // namespace trovoplotter
