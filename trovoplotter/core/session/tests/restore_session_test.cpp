// Sessions through the record: captured, saved, read and restored, databases, logs, the log shown
// and the plots with their series come back; what is gone (a log, a database, a signal) is listed
// in the message line while everything else is restored.
#include <trovoplotter/core/session/capture_session.hpp>
#include <trovoplotter/core/session/restore_session.hpp>
#include <trovoplotter/core/session/session_file.hpp>
#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace trovoplotter {
namespace {

namespace fs = std::filesystem;
using testing::tiny_log;

// Checks that a record's state can be taken as a Session and put back, and that what cannot be
// found is named in messages. The steps have a fixed order: restore_session or hold_layout leaves
// the plots in pending_layout, finish_job lets the shown log finish decoding, and
// apply_pending_layout then builds the plots and returns the series it could not match.
// series_names and message_text flatten plots and messages into text, so that one comparison
// covers their order, grouping and wording.
constexpr std::uint32_t engine = 291;  // EngineData in the example DBC
// EngineData's signals in the example DBC, by position.
constexpr std::uint16_t engine_speed = 0, engine_temp = 1, throttle = 2;

// The text of the example DBC with EngineData's first two signals swapped, as an edit of the
// database may leave it.
std::string edited_dbc() {
    std::ifstream in(testing::demo_dbc);
    std::ostringstream out;
    std::string held;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(" SG_ EngineSpeed ")) {
            // Held back until the EngineTemp line has been written, so the pair comes out in the
            // other order. This relies on EngineSpeed standing before EngineTemp in the example;
            // the other way round, an empty line would be written and EngineSpeed lost.
            held = line;
            continue;
        }
        out << line << '\n';
        if (line.starts_with(" SG_ EngineTemp ")) out << held << '\n';
    }
    return out.str();
}

// Puts "|" after each plot, even one without series, so that comparing two lists also compares how
// the series are grouped: A and B in one plot give A, B, | while two plots give A, |, B, |.
std::vector<std::string> series_names(const PlotterApp& app) {
    std::vector<std::string> names;
    for (const PlotGroup& group : app.plots) {
        for (const PlottedSeries& series : group.series) names.push_back(series.name);
        names.emplace_back("|");
    }
    return names;
}

// Its helpers run jobs to their end, so a test can check results straight away.
class RestoreSession : public testing::AppFixture {
protected:
    // Restores the session and waits for the shown log and its plots, as the frame loop does.
    std::vector<SeriesName> restore_and_wait(PlotterApp& app, const Session& session) {
        restore_session(app, session, "drive.trovo", {});
        finish_job(app);
        // Must come after finish_job, because the layout is matched against the signals of the log
        // shown. The names returned are the series that were not found; the same ones are also
        // said in the message line.
        return apply_pending_layout(app, {});
    }

    // The example DBC and `log`, decoded and shown.
    PlotterApp app_showing(const fs::path& log) const {
        PlotterApp app = app_with_files({log});
        app.selected_file = 0;
        start_or_use_cached(app, 0, {});
        finish_job(app);
        return app;
    }

    // Each message ends with a newline, so an empty result means that there are no messages, not
    // even one with an empty text.
    std::string message_text(const PlotterApp& app) const {
        std::string text;
        for (const AppMessage& message : app.messages) text += message.text + "\n";
        return text;
    }
};

TEST_F(RestoreSession, EveryPartComesBackThroughTheFile) {
    const fs::path other_dbc =
        write("other.dbc",
              "VERSION \"\"\n\nBO_ 1 Other: 8 ECU\n SG_ X : 0|8@1+ (1,0) [0|255] \"\" ECU\n");
    const fs::path a = write("a.asc", tiny_log);
    const fs::path b = write("b.asc", tiny_log);
    PlotterApp app = app_with_files({a, b});
    load_dbc(app, other_dbc);
    app.databases[1].channel = 2;
    app.databases[1].read_as_j1939 = true;
    app.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    // The second log is shown, so that a restore which simply shows the first one fails the check
    // of shown_file below.
    app.selected_file = 1;
    start_or_use_cached(app, 1, {});
    finish_job(app);
    // Three plots: rpm and °C, %, and the frame delay in s.
    toggle_signal(app, NodeId::signal(engine, engine_speed));
    toggle_signal(app, NodeId::signal(engine, throttle));
    toggle_delay(app, NodeId::signal(engine, engine_temp));
    toggle_signal(app, NodeId::signal(engine, engine_temp));
    ASSERT_EQ(app.plots.size(), 4u);
    // Toggling made one plot for each call: speed, throttle, delay, temperature. The temperature
    // moves from plot 3 into plot 0, and the emptied plot is dropped, which leaves three. The
    // restored plots must therefore follow the saved grouping, not the one that toggling would
    // give.
    app.plots[0].series.push_back(std::move(app.plots[3].series[0]));
    app.plots.pop_back();
    app.plots[0].series[0].style = TraceStyle::Lines;
    const std::vector<std::string> names = series_names(app);

    const Session saved = capture_session(app);
    const fs::path file = dir_ / "drive.trovo";
    ASSERT_TRUE(write_session_file(file, saved).ok());
    const support::Result<Session> read = read_session_file(file);
    ASSERT_TRUE(read.ok()) << read.error();

    PlotterApp restored;
    const std::vector<SeriesName> missing = restore_and_wait(restored, *read);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(message_text(restored), "");
    ASSERT_EQ(restored.databases.size(), 2u);
    EXPECT_EQ(restored.databases[0].path, testing::demo_dbc);
    EXPECT_EQ(restored.databases[1].channel, std::uint8_t{2});
    EXPECT_TRUE(restored.databases[1].read_as_j1939);
    EXPECT_EQ(restored.missing_attributes, trovo::MissingAttributes::UseBuiltIns);
    EXPECT_EQ(restored.asc_files, (std::vector<fs::path>{a, b}));
    EXPECT_EQ(restored.shown_file, 1u);
    EXPECT_EQ(series_names(restored), names);
    // Capturing the restored record again compares everything a Session holds, including parts
    // without a check of their own here.
    EXPECT_EQ(capture_session(restored), saved);
    for (const PlotGroup& group : restored.plots) {
        for (const PlottedSeries& series : group.series) {
            EXPECT_EQ(series.status, SeriesStatus::Ready) << series.name;
            // A delay lies between two frames, so the two values of a signal in this log give only
            // one delay.
            EXPECT_EQ(series.points.size(), series.key.is_delay() ? 1u : 2u) << series.name;
        }
    }
}

TEST_F(RestoreSession, SignalsTheUserDefinedComeBackWithTheirPlots) {
    const fs::path log = write("a.asc", tiny_log);
    PlotterApp app = app_showing(log);
    SignalDefinitionRequest request;
    request.key = engine;
    request.signal.name = "FirstByte";
    request.signal.size = 8;
    request.signal.factor = 2.0;
    std::vector<SignalDefinitionRequest> requests = {request};
    execute_signal_definitions(app, requests, {});
    const MessageNode* message = find_message(app.tree, engine);
    ASSERT_TRUE(message);
    // The new signal is expected after the database's own, and the next line makes sure that the
    // last child is the defined one.
    const SignalNode& defined = message->children.back();
    ASSERT_TRUE(defined.defined);
    toggle_signal(app, defined.id);
    const std::vector<std::string> names = series_names(app);
    const auto values_of = [](const PlottedSeries& series) {
        std::vector<double> values;
        for (const SeriesPoint& point : series.points) values.push_back(point.value);
        return values;
    };
    const std::vector<double> values =
        values_of(*find_plotted(app.plots, SeriesKey::values_of(defined.id)));
    // Without this, two empty series would compare equal at the end and prove nothing.
    ASSERT_FALSE(values.empty());

    const fs::path file = dir_ / "drive.trovo";
    ASSERT_TRUE(write_session_file(file, capture_session(app)).ok());
    const support::Result<Session> read = read_session_file(file);
    ASSERT_TRUE(read.ok()) << read.error();
    PlotterApp restored;
    EXPECT_TRUE(restore_and_wait(restored, *read).empty());
    ASSERT_EQ(restored.defined_signals->signals.size(), 1u);
    EXPECT_EQ(restored.defined_signals->signals[0].metadata.signal,
              app.defined_signals->signals[0].metadata.signal);
    EXPECT_EQ(series_names(restored), names);
    ASSERT_EQ(restored.plots.size(), 1u);
    ASSERT_EQ(restored.plots[0].series.size(), 1u);
    EXPECT_EQ(values_of(restored.plots[0].series[0]), values);

    // Applied to a record with signals of its own, they join them; one of a name already defined
    // stays as it is.
    PlotterApp other = app_showing(log);
    // The request still has factor 2 here, and FirstByte follows with factor 5. The saved
    // FirstByte has factor 2, so finding 5 at position 1 after the restore shows that the clash
    // did not overwrite it, and the count of 2 that it was not added again.
    request.signal.name = "Mine";
    requests = {request};
    execute_signal_definitions(other, requests, {});
    request.signal.name = "FirstByte";
    request.signal.factor = 5.0;
    requests = {request};
    execute_signal_definitions(other, requests, {});
    EXPECT_TRUE(restore_defined_signals(other, read->defined_signals, false).empty());
    ASSERT_EQ(other.defined_signals->signals.size(), 2u);
    EXPECT_EQ(other.defined_signals->signals[1].metadata.signal.factor, 5.0);
}

TEST_F(RestoreSession, WhatIsGoneIsListedAndTheRestRestored) {
    const fs::path a = write("a.asc", tiny_log);
    const fs::path b = write("b.asc", tiny_log);
    Session session;
    session.databases = {{testing::demo_dbc}, {dir_ / "gone.dbc"}};
    session.logs = {a, dir_ / "gone.asc", b};
    session.shown_log = 1;  // the one that is gone: the last one left is shown instead
    LayoutPlot plot;
    // The one series that exists stands between two that do not: an unknown signal in a known
    // message, and an unknown message. This shows that a miss does not stop the series after it.
    plot.series = {{{"EngineData", engine, std::nullopt, "NoSuchSignal", SeriesKind::Values}},
                   {{"EngineData", engine, std::nullopt, "EngineSpeed", SeriesKind::Values}},
                   {{"NoSuchMessage", 0x7FF, std::nullopt, "X", SeriesKind::Delay}}};
    session.plots = {plot};

    PlotterApp app;
    restore_session(app, session, "drive.trovo", {});
    EXPECT_EQ(message_text(app), "drive.trovo: could not restore database " +
                                     (dir_ / "gone.dbc").string() + " (not found); log " +
                                     (dir_ / "gone.asc").string() + " (not found)\n");
    ASSERT_EQ(app.databases.size(), 1u);
    EXPECT_EQ(app.asc_files, (std::vector<fs::path>{a, b}));
    // The position counts in the shortened list: b.asc was at 2 in the session and is at 1 once
    // gone.asc is left out.
    EXPECT_EQ(app.selected_file, 1u);
    EXPECT_TRUE(app.pending_layout) << "the plots wait for the shown log";
    finish_job(app);
    const std::vector<SeriesName> missing = apply_pending_layout(app, {});

    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(series_names(app), (std::vector<std::string>{"EngineSpeed", "|"}));
    EXPECT_FALSE(app.pending_layout);
    ASSERT_EQ(app.messages.size(), 2u);
    EXPECT_EQ(
        app.messages[1].text,
        "drive.trovo: not in b.asc, not plotted: EngineData.NoSuchSignal; NoSuchMessage.X \u0394t");
}

// Series are kept by name: after an edit that moves a signal within its message, the same signal
// is plotted, not the one now at its old position.
TEST_F(RestoreSession, SeriesFollowTheirNamesThroughADatabaseEdit) {
    const fs::path a = write("a.asc", tiny_log);
    PlotterApp app = app_showing(a);
    toggle_signal(app, NodeId::signal(engine, engine_speed));
    Session session = capture_session(app);
    // Only the path changes. The plotted series stays as it was captured from the unedited
    // database, where EngineSpeed was at position 0.
    session.databases[0].path = write("edited.dbc", edited_dbc());

    PlotterApp restored;
    EXPECT_TRUE(restore_and_wait(restored, session).empty());
    ASSERT_EQ(restored.plots.size(), 1u);
    const PlottedSeries& series = restored.plots[0].series.at(0);
    EXPECT_EQ(series.name, "EngineSpeed");
    // In the edited database EngineSpeed is at position 1. A restore by position would find
    // EngineTemp at 0, with another name, key and unit.
    EXPECT_EQ(series.key, SeriesKey::values_of(NodeId::signal(engine, 1)));
    EXPECT_EQ(series.unit, "rpm");
}

// Another session's plots on the log shown now; its files and the log shown stay as they are.
TEST_F(RestoreSession, LayoutAppliedToTheLogShown) {
    const fs::path a = write("a.asc", tiny_log);
    PlotterApp app = app_showing(a);
    toggle_signal(app, NodeId::signal(engine, throttle));
    const PlotId before = app.next_plot_id;

    LayoutPlot first, second;
    first.series = {{{"EngineData", engine, std::nullopt, "EngineTemp", SeriesKind::Values}, 4},
                    {{"EngineData", engine, std::nullopt, "Missing", SeriesKind::Values}, 5}};
    second.series = {{{"EngineData", engine, std::nullopt, "EngineSpeed", SeriesKind::Delay}, 6}};
    app.plots.clear();
    hold_layout(app, {first, second}, "monday.trovo");
    ASSERT_EQ(app.pending_layout->ids.size(), 2u);
    // The plots get their ids when the layout is held, before they exist. The first takes the id
    // that was next, and the check after applying shows that the plot is built with that same id.
    EXPECT_EQ(app.pending_layout->ids[0], before);
    // No finish_job is needed in between, since app_showing has already decoded the log that these
    // plots use.
    const std::vector<SeriesName> missing = apply_pending_layout(app, {});

    EXPECT_EQ(series_names(app),
              (std::vector<std::string>{"EngineTemp", "|", "EngineSpeed \u0394t", "|"}));
    EXPECT_EQ(app.plots[0].id, before);
    // The colour comes from the layout, not from the series' place, and the missing neighbour with
    // colour 5 does not change it.
    EXPECT_EQ(app.plots[0].series[0].colour, 4u);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(message_text(app), "monday.trovo: not in a.asc, not plotted: EngineData.Missing\n");
    EXPECT_EQ(app.asc_files, std::vector<fs::path>{a});
    EXPECT_EQ(app.shown_file, 0u);
}

}  // namespace
}  // namespace trovoplotter
