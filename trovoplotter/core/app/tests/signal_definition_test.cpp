// Signals the user defines on an identifier's bits: shown in the tree under every message of that
// identifier (on their channel), plotted like any signal, computed again when edited, gone with
// their series when removed, kept when another log is shown, and saved as a DBC.
#include <trovoplotter/core/testing/app_fixture.hpp>
#include <trovoplotter/core/testing/frames_fixture.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace trovoplotter {
namespace {

using testing::add_raw_frames;
using testing::RawFrame;

// The tests queue SignalDefinitionRequests as the window would and read the outcome from the app's
// tree, plots and messages. define builds a request around the bits from speed_bits, execute
// applies it, defined_children finds the resulting node in the tree, and values reads the points
// plotted for that node. A node taken from the tree stays the key to its series through edits and
// changes of log, until the signal is removed. Most tests show a raw_log put straight into the
// decode cache; the last one decodes and saves real files.
constexpr std::uint32_t vehicle = 0x1A0;
constexpr std::uint32_t shared = 0x123;  // on channels 1 and 2, filed per channel

// A log as the decoder files it without a database: every identifier raw. 0x1A0's first two
// bytes count `speeds` (little-endian); 0x123 carries its channel number in byte 0.
DataSetHandle raw_log(const std::vector<std::uint16_t>& speeds) {
    auto set = std::make_shared<trovo::DataSet>();
    std::vector<RawFrame> frames;
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        // 1000 is 0x03E8 and becomes the bytes E8 03, followed by a zero byte that makes the frame
        // three bytes long.
        frames.push_back(
            {0.1 * static_cast<double>(i),
             {static_cast<std::uint8_t>(speeds[i]), static_cast<std::uint8_t>(speeds[i] >> 8), 0}});
    }
    add_raw_frames(*set, vehicle, frames);
    set->metadata[vehicle] = trovo::raw_metadata(vehicle, std::nullopt, 3);
    for (const std::uint8_t channel : {std::uint8_t{1}, std::uint8_t{2}}) {
        // The key combines identifier and channel, so the two channels become two messages with
        // frames of their own, while 0x1A0 is filed under its plain identifier.
        const trovo::MessageKey key = trovo::message_key(shared, channel);
        add_raw_frames(*set, key, {{0.0, {channel}, channel}, {1.0, {channel}, channel}});
        set->metadata[key] = trovo::raw_metadata(shared, channel, 1);
    }
    return set;
}

// Start bit, byte order and offset stay at the defaults of dbc::Signal, which read the first two
// bytes as raw_log writes them: E8 03 is 1000, and a factor of 0.01 makes it 10.0.
dbc::Signal speed_bits(std::string name, double factor) {
    dbc::Signal s;
    s.name = std::move(name);
    s.size = 16;
    s.factor = factor;
    s.unit = "km/h";
    return s;
}

// An empty `replaces` defines a new signal, while the name of an existing one edits that signal.
// Without a channel the definition holds for the identifier on every channel. The kind is left at
// its default, so a removal has to set it afterwards.
SignalDefinitionRequest define(std::uint32_t identifier, dbc::Signal signal,
                               std::string replaces = {},
                               std::optional<std::uint8_t> channel = std::nullopt) {
    SignalDefinitionRequest request;
    request.key = identifier;
    request.channel = channel;
    request.replaces = std::move(replaces);
    request.signal = std::move(signal);
    return request;
}

// Keeps one app per test, so definitions made by one execute are still there for the next and for
// another log shown later.
class SignalDefinitions : public testing::AppFixture {
protected:
    void show(DataSetHandle data) {
        app.asc_files = {dir_ / "a.asc"};
        // A second call overwrites the entry under the same path, which is how a test moves on to
        // other data while definitions and plots stay in the app.
        app.decode_cache[app.asc_files[0].native()] = std::move(data);
        app.selected_file = 0;
        start_or_use_cached(app, 0, RepaintHandle{});
    }
    // Takes the list by value because executing empties it. Refused requests are used up as well,
    // so none is tried again on a later call.
    void execute(std::vector<SignalDefinitionRequest> requests) {
        execute_signal_definitions(app, requests, RepaintHandle{});
        EXPECT_TRUE(requests.empty());
    }
    // The tree's children of the message filed under `key` that the user defined.
    std::vector<SignalNode> defined_children(trovo::MessageKey key) const {
        // A message missing from the tree gives an empty list, the same as one without defined
        // signals. The nodes are copied, so they remain usable after the tree is rebuilt.
        std::vector<SignalNode> found;
        const MessageNode* message = find_message(app.tree, key);
        if (message == nullptr) return found;
        for (const SignalNode& child : message->children) {
            if (child.defined) found.push_back(child);
        }
        return found;
    }
    // Empty both for a series that is not plotted and for one without points; use find_plotted
    // where the difference matters.
    std::vector<double> values(SeriesKey key) {
        std::vector<double> found;
        const PlottedSeries* series = find_plotted(app.plots, key);
        if (series == nullptr) return found;
        for (const SeriesPoint& point : series->points) found.push_back(point.value);
        return found;
    }
    void finish_series_jobs() { AppFixture::finish_series_jobs(app); }

    PlotterApp app;
};

TEST_F(SignalDefinitions, ADefinedSignalIsShownPlottedEditedAndRemoved) {
    show(raw_log({1000, 2000, 3000}));
    execute({define(vehicle, speed_bits("Speed", 0.01))});
    std::vector<SignalNode> children = defined_children(vehicle);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].name, "Speed");
    EXPECT_EQ(children[0].unit, "km/h");
    EXPECT_TRUE(children[0].id.is_defined());
    // Kept from before the edit, to check that the renamed signal still has this identity and that
    // its series is found under the same key.
    const NodeId node = children[0].id;
    const SeriesKey key = SeriesKey::values_of(node);
    toggle_signal(app, node);
    EXPECT_EQ(values(key), (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(find_plotted(app.plots, key)->name, "0x1A0.Speed");

    // Renamed and scaled anew: the same series, its points and name from the new definition.
    execute({define(vehicle, speed_bits("VehicleSpeed", 0.1), "Speed")});
    // Raw 1000 times the new factor 0.1 is 100. Three frames are too few for a job, so the new
    // points are there at once.
    EXPECT_EQ(values(key), (std::vector<double>{100.0, 200.0, 300.0}));
    EXPECT_EQ(find_plotted(app.plots, key)->name, "0x1A0.VehicleSpeed");
    children = defined_children(vehicle);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].name, "VehicleSpeed");
    EXPECT_EQ(children[0].id, node) << "an edit keeps the signal's node";

    // The removal carries the name the signal has now, after the edit above, not the one it was
    // first defined with.
    SignalDefinitionRequest removal = define(vehicle, speed_bits("VehicleSpeed", 0.1));
    removal.kind = SignalDefinitionRequest::Kind::Remove;
    execute({removal});
    EXPECT_TRUE(defined_children(vehicle).empty());
    EXPECT_EQ(find_plotted(app.plots, key), nullptr) << "its series left the plots";
    EXPECT_TRUE(app.defined_signals->signals.empty());
}

TEST_F(SignalDefinitions, ADefinitionThatCannotBeMadeChangesNothingAndSaysWhy) {
    show(raw_log({1000}));
    ::testing::internal::CaptureStderr();
    // One batch with a valid definition, a second one of the same name and a name starting with a
    // digit. Each is judged by itself: the first is kept and each of the other two leaves its own
    // message.
    execute({define(vehicle, speed_bits("Speed", 0.01)), define(vehicle, speed_bits("Speed", 2.0)),
             define(vehicle, speed_bits("2fast", 1.0))});
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(app.defined_signals->signals.size(), 1u);
    // The factor is still that of the first request, so the refused duplicate with 2.0 did not
    // overwrite it.
    EXPECT_EQ(app.defined_signals->signals[0].metadata.signal.factor, 0.01);
    ASSERT_EQ(app.messages.size(), 2u);
    EXPECT_EQ(app.messages[0].text,
              "Cannot define the signal Speed of 0x1A0: This identifier has a signal of that name "
              "already.");
    EXPECT_NE(app.messages[1].text.find("not starting with a digit"), std::string::npos)
        << app.messages[1].text;

    // The next definition that is made clears them.
    execute({define(vehicle, speed_bits("Other", 1.0))});
    EXPECT_TRUE(app.messages.empty());
}

TEST_F(SignalDefinitions, ASignalOfOneChannelIsOnlyUnderThatChannelsMessage) {
    show(raw_log({1000}));
    dbc::Signal byte0 = speed_bits("Channel", 1.0);
    // The frames of 0x123 hold a single byte, so the signal has to be cut from 16 bits to 8 to fit
    // them.
    byte0.size = 8;
    execute({define(shared, byte0, {}, 2)});
    EXPECT_TRUE(defined_children(trovo::message_key(shared, 1)).empty());
    const std::vector<SignalNode> children = defined_children(trovo::message_key(shared, 2));
    ASSERT_EQ(children.size(), 1u);
    toggle_signal(app, children[0].id);
    // Channel 2 has two frames, each with its channel number as the value. A point of 1 would mean
    // that frames of channel 1 were mixed in.
    EXPECT_EQ(values(SeriesKey::values_of(children[0].id)), (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(find_plotted(app.plots, SeriesKey::values_of(children[0].id))->name,
              "0x123.Channel \u00B7 ch 2");

    // Without a channel, it is under both.
    execute({define(shared, byte0, "Channel")});
    // The edit names the signal it replaces but no channel, which widens the definition from
    // channel 2 to both messages.
    EXPECT_EQ(defined_children(trovo::message_key(shared, 1)).size(), 1u);
    EXPECT_EQ(defined_children(trovo::message_key(shared, 2)).size(), 1u);
}

TEST_F(SignalDefinitions, DefinitionsStayWhenAnotherLogIsShownAndLongSeriesAreComputedWithThem) {
    show(raw_log({1000}));
    execute({define(vehicle, speed_bits("Speed", 0.01))});
    const NodeId node = defined_children(vehicle).at(0).id;
    toggle_signal(app, node);

    // A log long enough for a job: the job computes the definition too.
    std::vector<std::uint16_t> speeds(series_job_frames + 1, 500);
    // Only the last frame differs, so the last point shows that the job went through to the end:
    // 700 * 0.01 = 7.0, against 500 * 0.01 = 5.0 before it.
    speeds.back() = 700;
    show(raw_log(speeds));
    // Checked before the job is finished: the tree gets the definition when the log is shown and
    // does not wait for the points.
    ASSERT_EQ(defined_children(vehicle).size(), 1u) << "the new log's tree has it";
    finish_series_jobs();
    const std::vector<double> points = values(SeriesKey::values_of(node));
    ASSERT_EQ(points.size(), speeds.size());
    EXPECT_EQ(points.front(), 5.0);
    EXPECT_EQ(points.back(), 7.0);

    // Edited while a job computes it: the job's now outdated result is not taken.
    execute({define(vehicle, speed_bits("Speed", 1.0), "Speed")});
    finish_series_jobs();
    // 700 * 1.0 under the new factor; points of the earlier definition would end in 7.0.
    EXPECT_EQ(values(SeriesKey::values_of(node)).back(), 700.0);
}

TEST_F(SignalDefinitions, SavingWritesTheDatabaseOrSaysWhyNot) {
    // A candump line whose data E8 03 00 has the layout raw_log uses. This log goes through the
    // real decoder, so finish_job has to run before the tree can be examined.
    execute_file_requests(app, {AddAsc{write("drive.log", "(1.0) can0 1A0#E80300\n")}},
                          RepaintHandle{});
    finish_job(app);
    ASSERT_TRUE(find_message(app.tree, vehicle));
    EXPECT_TRUE(find_message(app.tree, vehicle)->raw);
    execute({define(vehicle, speed_bits("Speed", 0.01))});
    const std::filesystem::path saved = dir_ / "mine.dbc";
    execute_file_requests(app, {SaveDefinedSignals{saved}}, RepaintHandle{});
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_TRUE(app.messages[0].is_note);
    EXPECT_EQ(app.messages[0].text,
              "Saved 1 signal to mine.dbc; load it as a DBC to decode with it.");

    // Loaded like any database, it describes the identifier, which leaves the unknown ones.
    execute_file_requests(app, {LoadDbc{saved}}, RepaintHandle{});
    // Loading the database decodes the log again. The message is looked up only after that,
    // because the tree is rebuilt and a pointer from before would not be valid.
    finish_job(app);
    const MessageNode* message = find_message(app.tree, vehicle);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->raw);
    // The user defined a signal, not a message, so the saved database names the message after its
    // identifier.
    EXPECT_EQ(message->name, "ID_1A0");

    ::testing::internal::CaptureStderr();
    // The parent folder does not exist, so the file cannot be written. The checks take the last
    // message, as earlier ones may still be listed.
    execute_file_requests(app, {SaveDefinedSignals{dir_ / "no_such_folder" / "mine.dbc"}},
                          RepaintHandle{});
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(app.messages.empty());
    EXPECT_NE(app.messages.back().text.find("Cannot save the signals to"), std::string::npos)
        << app.messages.back().text;
    EXPECT_NE(app.messages.back().text.find("no_such_folder"), std::string::npos);
}

}  // namespace
}  // namespace trovoplotter
