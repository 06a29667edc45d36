// Plotted series follow the shown data: recomputed from each log shown, absent (without points)
// where the log lacks them, long ones computed by a job whose result counts only while the data it
// was computed from is still shown.
#include <trovoplotter/core/testing/app_fixture.hpp>
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace trovoplotter {
namespace {

using testing::add_message;

// Each test drives a PlotterApp with no window. show_files files ready-made data sets under the
// paths of two logs, so select shows one without decoding it, and toggle_signal then plots a node
// that plotted looks up. A short series has its points as soon as toggle_signal returns. One
// longer than series_job_frames is left Computing, and its points come in when the finished job's
// result is taken. The tests then change what is shown and check the status, points and colour of
// the same plotted entry.
constexpr std::uint32_t engine = 0x123;
constexpr std::uint32_t vehicle = 0x1A0;
const NodeId engine_speed = NodeId::signal(engine, 0);
const NodeId speed = NodeId::signal(vehicle, 0);

// A log's data set with the two messages, each frame's first byte counting `base`, `base` + 1, ...
DataSetHandle log_data(bool with_engine, std::size_t frames, std::uint8_t base) {
    auto set = std::make_shared<trovo::DataSet>();
    std::vector<std::pair<double, std::uint64_t>> list;
    // Frames are 10 ms apart and the value wraps at one byte: with base 0, frame 300 carries 300 -
    // 256 = 44.
    for (std::size_t i = 0; i < frames; ++i)
        list.emplace_back(0.01 * static_cast<double>(i), (base + i) & 0xFF);
    if (with_engine) add_message(*set, engine, {{"EngineSpeed", "rpm"}}, list);
    add_message(*set, vehicle, {{"Speed", "km/h"}}, list);
    return set;
}

// Holds the app and two logs whose speed values start from different bases, so a point tells which
// log it was computed from.
class ShownSeries : public testing::AppFixture {
protected:
    // a.asc has both messages, b.asc lacks the engine's; both decoded.
    void show_files(DataSetHandle a, DataSetHandle b) {
        // The whole app is replaced, so calling this again within one test starts without the
        // earlier plots and messages.
        app = app_with_files({dir_ / "a.asc", dir_ / "b.asc"});
        // The cache is keyed by the native form of the path and has to be filled before select(0),
        // which looks the log up there.
        app.decode_cache[app.asc_files[0].native()] = std::move(a);
        app.decode_cache[app.asc_files[1].native()] = std::move(b);
        select(0);
    }
    void select(std::size_t position) {
        app.selected_file = position;
        start_or_use_cached(app, position, RepaintHandle{});
    }
    // The node must be plotted already, as the lookup's result is dereferenced unchecked. The
    // reference points into app.plots, so take it anew after anything that may change the plots.
    const PlottedSeries& plotted(NodeId node) {
        return *find_plotted(app.plots, SeriesKey::values_of(node));
    }

    // This name hides the base class's function, so the call has to be qualified to reach the one
    // that takes an app.
    void finish_series_jobs() { AppFixture::finish_series_jobs(app); }

    PlotterApp app;
};

TEST_F(ShownSeries, ALogWithoutTheMessageLeavesTheSeriesEmptyAndMarkedUntilOneWithItIsShown) {
    show_files(log_data(true, 4, 10), log_data(false, 3, 50));
    toggle_signal(app, engine_speed);
    toggle_signal(app, speed);
    ASSERT_EQ(plotted(engine_speed).points.size(), 4u);
    // Copied by value, to compare after the switch to b.asc and back.
    const std::size_t colour = plotted(engine_speed).colour;

    select(1);
    const PlottedSeries& absent = plotted(engine_speed);
    EXPECT_EQ(absent.status, SeriesStatus::Absent);
    EXPECT_TRUE(absent.points.empty()) << "no point of a.asc is left on screen";
    EXPECT_EQ(absent.absence, "not in b.asc");
    EXPECT_EQ(absent.name, "EngineSpeed");
    ASSERT_EQ(plotted(speed).points.size(), 3u) << "the other series comes from b.asc";
    // 50 is b.asc's base; a point left over from a.asc would be 10.
    EXPECT_EQ(plotted(speed).points[0].value, 50);

    select(0);
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Ready);
    ASSERT_EQ(plotted(engine_speed).points.size(), 4u);
    EXPECT_EQ(plotted(engine_speed).points[0].value, 10);
    EXPECT_EQ(plotted(engine_speed).colour, colour) << "it keeps its colour and place";
}

TEST_F(ShownSeries, NothingShownLeavesNoPoints) {
    const struct {
        const char* what;
        void (*act)(PlotterApp&);
    } cases[] = {
        {"a DBC loaded", [](PlotterApp& a) { load_dbc(a, testing::demo_dbc); }},
        {"the shown log removed",
         [](PlotterApp& a) { execute_file_requests(a, {RemoveFile{0}}, RepaintHandle{}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show_files(log_data(true, 4, 10), log_data(false, 3, 50));
        toggle_signal(app, speed);
        c.act(app);
        // Drops any decode the action may have started, so the checks see the state with no log
        // shown.
        abandon_pending_job(app);
        EXPECT_EQ(plotted(speed).status, SeriesStatus::Absent);
        EXPECT_TRUE(plotted(speed).points.empty());
        EXPECT_EQ(plotted(speed).absence, "no log shown");
    }
}

TEST_F(ShownSeries, ALongSeriesIsPlacedAtOnceAndComputedByAJob) {
    // Ten frames past the threshold is enough to have the series computed by a job.
    show_files(log_data(true, series_job_frames + 10, 0), log_data(false, 3, 50));
    toggle_signal(app, engine_speed);
    ASSERT_EQ(app.plots.size(), 1u);
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Computing);
    EXPECT_EQ(plotted(engine_speed).name, "EngineSpeed");
    EXPECT_EQ(plotted(engine_speed).unit, "rpm") << "placed by its unit before its points exist";
    EXPECT_TRUE(computing_series(app));

    finish_series_jobs();
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Ready);
    EXPECT_EQ(plotted(engine_speed).points.size(), series_job_frames + 10);
    EXPECT_EQ(plotted(engine_speed).points[300].value, 300 % 256);
}

TEST_F(ShownSeries, AJobsResultForALogNoLongerShownNeverLands) {
    show_files(log_data(true, series_job_frames + 10, 0), log_data(false, 3, 50));
    toggle_signal(app, engine_speed);
    ASSERT_EQ(plotted(engine_speed).status, SeriesStatus::Computing);
    select(1);
    EXPECT_FALSE(computing_series(app)) << "the job was told its result is not wanted";
    // Nothing is expected to arrive, so there is no event to wait for. The pause gives a job still
    // running time to finish, and a result it sent anyway would be picked up by the next call.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    take_series_results(app);
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Absent);
    EXPECT_TRUE(plotted(engine_speed).points.empty());
}

TEST_F(ShownSeries, ShowingTheSameDataAgainComputesNothing) {
    show_files(log_data(true, series_job_frames + 10, 0), log_data(false, 3, 50));
    toggle_signal(app, engine_speed);
    finish_series_jobs();
    // Equal values could not tell reuse from a second computation, so the address of the points'
    // buffer and the generation are compared instead.
    const SeriesPoint* points = plotted(engine_speed).points.data();
    const std::uint64_t generation = app.shown_generation;
    follow_shown_data(app, RepaintHandle{});
    EXPECT_FALSE(computing_series(app));
    EXPECT_EQ(plotted(engine_speed).points.data(), points);
    EXPECT_EQ(app.shown_generation, generation);
}

}  // namespace
}  // namespace trovoplotter
