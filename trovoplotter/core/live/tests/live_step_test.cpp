// The live step on an application record whose live channel the test feeds directly.
#include <trovoplotter/core/live/live_step.hpp>
#include <trovoplotter/core/series/signal.hpp>
#include <trovoplotter/core/testing/point_fixture.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace trovoplotter {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Standard 11-bit identifier, so its key equals the identifier and bit 31 stays clear.
constexpr std::uint32_t engine_key = 0x123;
// Signals are named by their position in the message's signal list: 0 is Speed, 1 is Temp and 3 is
// Detail in demo_dbc. Reordering that list makes the tests below plot and compare other signals.
constexpr SeriesKey speed_key = SeriesKey::values_of(NodeId::signal(engine_key, 0));
// Bit 31 marks the extended identifier in the key: 0x18FEF100 | 0x80000000 = 0x98FEF100.
constexpr std::uint32_t eec1_key = 0x98FEF100;  // extended 0x18FEF100
// Must stay out of demo_dbc, since the tests rely on it being described by its bytes.
constexpr std::uint32_t unknown_key = 0x555;

// Byte order is not set here but left at the default of dbc::Signal; the expected values in these
// tests count on the low byte coming first.
dbc::Signal little_endian_signal(std::string name, std::uint64_t start, std::uint64_t size, double factor,
                                 std::string unit) {
    dbc::Signal signal;
    signal.name = std::move(name);
    signal.start_bit = start;
    signal.size = size;
    signal.factor = factor;
    signal.unit = std::move(unit);
    return signal;
}

// A standard message with a multiplexed signal and an extended message, with the four attribute
// defaults decoding needs.
dbc::Database demo_dbc() {
    dbc::Database db;
    dbc::Message engine;
    engine.name = "EngineData";
    engine.id = engine_key;
    engine.size = 8;
    // The bit ranges do not overlap: Speed fills bytes 0 and 1, Temp byte 2, Page the low two bits
    // of byte 5, and Detail byte 6. List order matters as much as layout, because node ids and the
    // multiplexer selection below refer to positions.
    engine.signals = {little_endian_signal("Speed", 0, 16, 0.5, "km/h"),
                      little_endian_signal("Temp", 16, 8, 1.0, "degC"),
                      little_endian_signal("Page", 40, 2, 1.0, ""),
                      little_endian_signal("Detail", 48, 8, 1.0, "")};
    // Detail is only in the frames whose Page is 1.
    engine.signals[2].multiplexer.kind = dbc::Multiplexer::Kind::Multiplexor;
    engine.signals[3].multiplexer = {dbc::Multiplexer::Kind::Multiplexed, 1};
    // The 2 is the position of Page in the signal list, so a signal inserted before Page means
    // changing this too. The pair 1, 1 admits the single Page value 1.
    engine.signals[3].selected_by = dbc::MultiplexSelection{2, {{1, 1}}};
    dbc::Message eec1;
    eec1.name = "EEC1";
    // A database holds the bare 29-bit identifier with a separate extended flag, while live frames
    // and keys carry that flag as bit 31. Finding EEC1 under eec1_key therefore also exercises
    // this translation.
    eec1.id = 0x18FEF100;
    eec1.extended = true;
    eec1.size = 8;
    eec1.signals = {little_endian_signal("Rpm", 24, 16, 0.125, "rpm")};
    db.messages = {engine, eec1};
    for (const char* name : {"Frequency", "tv_shift", "tv_scale", "tv_decimal_places"}) {
        db.attribute_defaults.push_back({name, std::uint64_t{1}, false});
    }
    return db;
}

// A DBC with which every metadata lookup fails.
dbc::Database dbc_without_defaults() {
    // The messages stay as they are, so a failure comes from the absent defaults and not from an
    // identifier that is not found.
    dbc::Database db = demo_dbc();
    db.attribute_defaults.clear();
    return db;
}

// Length is fixed at 8, which covers all signals of demo_dbc and keeps the bytes in `data` itself
// rather than in the payload store. A test that needs another length changes `dlc` afterwards or
// builds its own frame.
trovo::CanFrame frame(double time, std::uint32_t id, std::uint64_t data = 0) {
    return trovo::CanFrame{time, data, id, 0, trovo::FrameFlags::None, 8};
}

// The tests give frames distinct times, so a list of times shows which frames were filed under a
// key and in what order.
std::vector<double> times_of(const trovo::FrameSequence& frames) {
    std::vector<double> times;
    for (const auto& f : frames) times.push_back(f.time);
    return times;
}

std::vector<std::string> labels_of(const std::vector<MessageNode>& tree) {
    std::vector<std::string> labels;
    for (const auto& node : tree) labels.push_back(node.label);
    return labels;
}

// Stands in for the application and the reader at once: the test sends into the channel whose
// receiving end sits in `app`, then calls step() by hand. No thread runs, so what one step finds
// in the channel is exactly what was pushed before it.
class LiveStep : public ::testing::Test {
protected:
    // Both ends must come from the same make_channel call, so the pair goes to the private
    // constructor, which splits it.
    LiveStep() : LiveStep(support::make_channel<LiveFrame>()) {}

    // Replaces the whole list with a newly allocated database. live_filing compares handles, so
    // the next batch makes its J1939 choice afresh; keys already described keep their metadata.
    void use_dbc(dbc::Database db) {
        app.databases = {{"live.dbc", std::make_shared<const dbc::Database>(std::move(db))}};
    }
    // Frames wait in the channel until step() drains them, so several pushes before a step form
    // one batch. A failed assertion here leaves this helper, not the test that called it.
    void push(const std::vector<trovo::CanFrame>& frames) {
        for (const auto& f : frames) ASSERT_TRUE(sender->send(f));
    }
    void step() { live_step(app, repaint); }

    PlotterApp app;
    // Optional so that a test can destroy the sender, which disconnects the channel just as a
    // reader that ends does.
    std::optional<support::Sender<LiveFrame>> sender;
    int repaints = 0;
    // Captures `this` to count calls, so a test can tell whether live_step asked for another
    // frame.
    RepaintHandle repaint = [this] { ++repaints; };

private:
    explicit LiveStep(std::pair<support::Sender<LiveFrame>, support::Receiver<LiveFrame>> channel) {
        sender.emplace(std::move(channel.first));
        app.live_receiver.emplace(std::move(channel.second));
        // live_step drains the channel but files nothing when there is no live data set, so one
        // must exist before the first step.
        app.live_data.emplace();
        use_dbc(demo_dbc());
    }
};

// With no receiver, live_step returns before it calls the repaint handle and before it touches the
// data set. That is why the count stays 0 and the tree loaded from a file survives.
TEST_F(LiveStep, WithoutCaptureDoesNothing) {
    app.live_receiver.reset();
    app.live_data.reset();
    app.tree = {MessageNode{"0x1  FromFile", {}, NodeId::message(1)}};
    step();
    EXPECT_EQ(repaints, 0);
    EXPECT_THAT(labels_of(app.tree), ElementsAre("0x1  FromFile"));
}

TEST_F(LiveStep, QuietChannelKeepsRedrawingAndChangesNothing) {
    struct Case {
        const char* what;
        bool reader_ended;
    };
    // The application is shared by both cases, so the order matters: destroying the sender cannot
    // be undone, and the quiet case expects an empty message list.
    for (const Case c : {Case{"silent bus", false}, Case{"reader ended", true}}) {
        SCOPED_TRACE(c.what);
        // What a decoded file put on screen stays until live frames arrive.
        app.tree = {MessageNode{"0x1  FromFile", {}, NodeId::message(1)}};
        app.plots = {PlotGroup{{SignalSeries{"Speed", "km/h", {{0.5, 7.0}}, speed_key, 1.0, {}, {}, {}}}, PlotId{0}}};
        if (c.reader_ended) sender.reset();
        repaints = 0;
        ::testing::internal::CaptureStderr();
        // Repaint is requested ahead of the drain, so three steps give three requests even on a
        // closed channel. The empty batch then returns before the tree and the plots are touched.
        // Repeated steps also show that the recorded failure suppresses a second report.
        for (int i = 0; i < 3; ++i) step();
        const std::string printed = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(repaints, 3);
        if (c.reader_ended) {
            // Said once, however many frames find the channel closed.
            ASSERT_TRUE(app.live_status && app.live_status->failure);
            EXPECT_EQ(*app.live_status->failure, "the interface stopped delivering frames");
            ASSERT_EQ(app.messages.size(), 1u);
            EXPECT_EQ(app.messages[0].topic, MessageTopic::Live);
            EXPECT_EQ(printed, app.messages[0].text + "\n");
        } else {
            EXPECT_EQ(printed, "");
            EXPECT_THAT(app.messages, IsEmpty());
        }
        EXPECT_THAT(labels_of(app.tree), ElementsAre("0x1  FromFile"));
        ASSERT_EQ(app.plots[0].series[0].points.size(), 1u);
        EXPECT_EQ(app.plots[0].series[0].points[0].value, 7.0);
        EXPECT_THAT(app.live_data->frames, IsEmpty());
    }
}

TEST_F(LiveStep, FirstFrameOfAKnownMessageShowsInTheTreeInTheSameStep) {
    app.tree = {MessageNode{"0x1  FromFile", {}, NodeId::message(1)}};
    // Sent with the larger key first: the expected tree lists 0x123 before 0x98FEF100, so it
    // follows key order and not arrival order. The entry from the file is gone because the tree is
    // replaced as a whole.
    push({frame(0.1, eec1_key), frame(0.2, engine_key)});
    step();

    EXPECT_THAT(labels_of(app.tree), ElementsAre("0x123  EngineData", "0x98FEF100  EEC1"));
    ASSERT_EQ(app.tree.size(), 2u);
    ASSERT_EQ(app.tree[0].children.size(), 4u);
    EXPECT_EQ(app.tree[0].children[1].name, "Temp");
    EXPECT_EQ(app.tree[0].children[1].id, NodeId::signal(engine_key, 1));
    EXPECT_EQ(app.tree[1].id, NodeId::message(eec1_key));
    EXPECT_THAT(app.live_data->unknown_ids, IsEmpty());
    // The metadata takes the key with bit 31 as its id, not the bare identifier the database
    // holds.
    EXPECT_EQ(app.live_data->metadata.at(eec1_key).id, eec1_key);
}

TEST_F(LiveStep, FilesEachFrameUnderItsKeyInArrivalOrderAcrossBatches) {
    push({frame(1, engine_key), frame(2, unknown_key), frame(3, engine_key), frame(4, eec1_key)});
    step();
    // The engine and unknown keys exist by now, so these frames are appended to the sequences
    // begun in the first step.
    push({frame(5, engine_key), frame(6, unknown_key)});
    step();

    const auto& live = *app.live_data;
    EXPECT_THAT(times_of(live.frames.at(engine_key)), ElementsAre(1, 3, 5));
    EXPECT_THAT(times_of(live.frames.at(unknown_key)), ElementsAre(2, 6));
    EXPECT_THAT(times_of(live.frames.at(eec1_key)), ElementsAre(4));
    EXPECT_EQ(live.frames.size(), live.metadata.size()) << "unknown ones too, by their bytes";
    EXPECT_TRUE(live.metadata.at(unknown_key).raw);
    EXPECT_THAT(live.unknown_ids, UnorderedElementsAre(unknown_key));
    EXPECT_THAT(live.error_frames, IsEmpty());
}

TEST_F(LiveStep, UnknownMessageIsKeptButNeverLookedUpAgain) {
    push({frame(1, unknown_key), frame(2, unknown_key)});
    step();
    ASSERT_EQ(app.tree.size(), 1u);
    EXPECT_TRUE(app.tree[0].raw);
    EXPECT_THAT(app.live_data->unknown_ids, UnorderedElementsAre(unknown_key));
    EXPECT_EQ(app.live_data->frames.at(unknown_key).size(), 2u);

    // Another lookup would now fail and be reported; a key seen before is only appended to.
    use_dbc(dbc_without_defaults());
    ::testing::internal::CaptureStderr();
    // The frame is 8 bytes long, no longer than the raw description made from the first one, so
    // that description is not rebuilt either.
    push({frame(3, unknown_key)});
    step();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(app.messages, IsEmpty());
    EXPECT_EQ(app.live_data->frames.at(unknown_key).size(), 3u);
}

TEST_F(LiveStep, PlottedSeriesFollowTheNewFramesOfTheirMessage) {
    const SeriesKey speed = speed_key;
    const SeriesKey elsewhere = SeriesKey::values_of(NodeId::signal(0x777, 0));
    // Speed starts without points, like a series plotted before its message was received. The
    // second series points at a key that no frame carries.
    app.plots = {PlotGroup{{SignalSeries{"Speed", "km/h", {}, speed, 0.0, {}, {}, {}},
                            SignalSeries{"Other", "V", {{0.5, 7.0}}, elsewhere, 1.0, {}, {}, {}}},
                           PlotId{0}}};
    // With factor 0.5 the raw values 100 and 200 become 50 and 100.
    push({frame(1, engine_key, 100), frame(3, engine_key, 200)});
    step();
    // The reference stays valid across steps because live_step grows each series in place and does
    // not replace the plot list.
    const auto& series = app.plots[0].series;
    ASSERT_EQ(series[0].points.size(), 2u);
    EXPECT_EQ(series[0].points[1].time, 3.0);
    EXPECT_EQ(series[0].points[1].value, 100.0);
    // The sole step so far is 3 - 1 = 2 seconds, and the threshold is ten times that.
    EXPECT_EQ(series[0].gap_threshold, 20.0);

    push({frame(4, engine_key, 300), frame(5, engine_key, 400)});
    step();
    ASSERT_EQ(series[0].points.size(), 4u);
    EXPECT_EQ(series[0].points[3].value, 200.0);
    EXPECT_EQ(series[0].gap_threshold, 10.0);  // from all steps (2, 1, 1), not the last batch alone
    // A series whose message is not captured keeps what it had.
    ASSERT_EQ(series[1].points.size(), 1u);
    EXPECT_EQ(series[1].points[0].value, 7.0);
}

TEST_F(LiveStep, CanFdFramesAreFiledWithTheirBytesAndPlotted) {
    // A 64-byte message whose signal lies in bytes 50 and 51.
    dbc::Database db = demo_dbc();
    dbc::Message cells;
    cells.name = "Cells";
    cells.id = 0x200;
    cells.size = 64;
    // Start bit 400 is 50 * 8, so the 16 bits take bytes 50 and 51, far outside the 8 bytes a
    // frame holds in `data`.
    cells.signals = {little_endian_signal("Cell", 400, 16, 0.001, "V")};
    db.messages.push_back(cells);
    use_dbc(db);
    const SeriesKey cell = SeriesKey::values_of(NodeId::signal(0x200, 0));
    app.plots = {PlotGroup{{SignalSeries{"Cell", "V", {}, cell, 0.0, {}, {}, {}}}, PlotId{0}}};
    // Writes the low byte first: 3300 is 0x0CE4, so byte 50 gets 0xE4 and byte 51 gets 0x0C, and
    // the factor 0.001 turns it into 3.3 V. `data` stays 0, so a decoder reading it instead of the
    // long bytes would fail the test.
    const auto fd_frame = [](double time, std::uint16_t millivolts) {
        LiveFrame live(trovo::CanFrame{time, 0, 0x200, 0, trovo::FrameFlags::Fd, 64});
        live.bytes[50] = static_cast<std::uint8_t>(millivolts & 0xFF);
        live.bytes[51] = static_cast<std::uint8_t>(millivolts >> 8);
        return live;
    };
    ASSERT_TRUE(sender->send(fd_frame(1.0, 3300)));
    step();
    ASSERT_TRUE(sender->send(fd_frame(2.0, 3412)));
    step();
    const auto& points = app.plots[0].series[0].points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].value, 3.3);
    EXPECT_DOUBLE_EQ(points[1].value, 3.412);
    // The payloads of a key share one store: two frames of 64 bytes make 128.
    EXPECT_EQ(app.live_data->payloads.at(0x200).size(), 128u);
}

// Read as J1939, live frames of a group from other sources and priorities are filed per source, and
// a broadcast session is put together into its 20-byte message as its last packet arrives, across
// steps; a database without J1939 groups loaded before it changes nothing.
TEST_F(LiveStep, J1939FramesAreFiledPerSourceAndSessionsPutTogether) {
    dbc::Database db = demo_dbc();
    dbc::Message dm1;
    dm1.name = "DM1";
    dm1.id = 0x18FECA00;
    dm1.extended = true;
    dm1.size = 20;
    // Start bit 152 is 19 * 8, the last of the 20 bytes, which arrives in the third packet. A
    // message put together from fewer packets could not give its value.
    dm1.signals = {little_endian_signal("Last", 152, 8, 1.0, "")};  // its byte 19
    db.messages.push_back(dm1);
    use_dbc(db);
    // Has to come before the insertion below, which moves this database from position 0 to 1.
    app.databases[0].read_as_j1939 = true;
    // live_filing goes through the databases in order and skips one whose filing is not active, so
    // this empty one in front must not keep the second from being chosen.
    app.databases.insert(app.databases.begin(),
                         {"plain.dbc", std::make_shared<const dbc::Database>()});
    // Packs up to eight bytes with the first in the low bits, as `data` holds them: {32, 20} gives
    // 32 + 20 * 256 = 0x1420. In the announcement below, 32 marks a broadcast, 20, 0 is the size,
    // 3 the packet count, and 0xCA, 0xFE, 0 the group number 0x00FECA, low byte first.
    const auto bytes = [](std::initializer_list<unsigned> list) {
        std::uint64_t data = 0;
        unsigned shift = 0;
        for (const unsigned b : list) {
            data |= std::uint64_t{b} << shift;
            shift += 8;
        }
        return data;
    };
    // EEC1 (PGN 0xFEF1) from source 0x21 at priority 3 and at the DBC's, and from source 0x00.
    push({frame(1, 0x8CFEF121), frame(2, 0x98FEF100), frame(3, 0x98FEF121)});
    // A BAM of DM1 from source 0x00: 20 bytes, 1 to 21 in its packets.
    push({frame(4.0, 0x9CECFF00, bytes({32, 20, 0, 3, 255, 0xCA, 0xFE, 0})),
          frame(4.05, 0x9CEBFF00, bytes({1, 1, 2, 3, 4, 5, 6, 7})),
          frame(4.10, 0x9CEBFF00, bytes({2, 8, 9, 10, 11, 12, 13, 14}))});
    // Two packets have brought 2 * 7 = 14 of the 20 bytes, so the session must be kept in the
    // filing until the next step.
    step();
    EXPECT_FALSE(app.live_data->frames.contains(0x98FECA00)) << "not before its last packet";
    // The leading 3 is the packet's sequence number. Bytes 15 to 20 complete the message, and 21
    // lies past the announced size and is dropped.
    push({frame(4.15, 0x9CEBFF00, bytes({3, 15, 16, 17, 18, 19, 20, 21}))});
    step();

    const auto& live = *app.live_data;
    // The frames at times 1 and 3 differ in priority, 3 in 0x8CFEF121 and 6 in 0x98FEF121, yet
    // share the key that has the database's priority and their own source 0x21.
    EXPECT_THAT(times_of(live.frames.at(0x98FEF121)), ElementsAre(1, 3));
    EXPECT_THAT(times_of(live.frames.at(0x98FEF100)), ElementsAre(2));
    EXPECT_FALSE(live.frames.contains(0x8CFEF121));
    ASSERT_TRUE(live.metadata.at(0x98FEF121).j1939);
    EXPECT_EQ(live.metadata.at(0x98FEF121).j1939->source, 0x21);
    EXPECT_EQ(live.metadata.at(0x98FEF121).name, "EEC1");
    const auto& messages = live.frames.at(0x98FECA00);
    ASSERT_EQ(messages.size(), 1u);
    // A completed message carries the time of the packet that completed it, not that of its
    // announcement at 4.0.
    EXPECT_DOUBLE_EQ(messages[0].time, 4.15);
    EXPECT_EQ(messages[0].dlc, 20);
    const auto last = compute_signal(live, NodeId::signal(0x98FECA00, 0));
    ASSERT_TRUE(last);
    ASSERT_EQ(last->points.size(), 1u);
    EXPECT_EQ(last->points[0].value, 20.0);
    EXPECT_EQ(live.frames.at(0x9CEBFF00).size(), 3u)
        << "the packets stay under their own identifier";
    EXPECT_THAT(labels_of(app.tree), ::testing::Contains("EEC1 \u00B7 SA 0x21"));
}

// Batches of random sizes over several keys, with equal times, holes and times running back: after
// every step each plotted series (a multiplexed one among them), its threshold and its index are what computing it from the whole
// live data set gives, and so is the tree, also right after a DBC load emptied it.
TEST_F(LiveStep, GrownSeriesEqualAFullComputationAfterEveryStep) {
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937_64 rng(31);
    const NodeId speed = NodeId::signal(engine_key, 0);
    const NodeId rpm = NodeId::signal(eec1_key, 0);
    app.plots = {PlotGroup{{}, PlotId{0}}};
    const NodeId detail = NodeId::signal(engine_key, 3);  // multiplexed
    // Mixes value and delay series over both described messages. Detail gets points from a part of
    // the engine frames only, so its point count runs apart from the frame count of its message.
    for (const SeriesKey key : {SeriesKey::values_of(speed), SeriesKey::values_of(NodeId::signal(engine_key, 1)),
                                SeriesKey::values_of(detail), SeriesKey::delay_of(speed), SeriesKey::values_of(rpm),
                                SeriesKey::delay_of(rpm)}) {
        app.plots[0].series.push_back(SignalSeries{"", "", {}, key, 0.0, {}, {}, {}});
    }
    // The engine key is listed twice, so it gets about half of the frames; the unknown key grows
    // data that no plotted series may pick up.
    const std::uint32_t ids[] = {engine_key, engine_key, eec1_key, unknown_key};
    std::uniform_int_distribution<int> pick(0, 99);
    double time = 0.0;
    for (int step_number = 0; step_number < 400; ++step_number) {
        // Each sixteenth step, starting with the first, may bring up to 3000 frames, the others up
        // to 30. Zero is possible too, which takes live_step's early return.
        const std::size_t batch = std::uniform_int_distribution<std::size_t>(0, step_number % 16 == 0 ? 3000 : 30)(rng);
        std::vector<trovo::CanFrame> frames;
        for (std::size_t i = 0; i < batch; ++i) {
            const int kind = pick(rng);
            // Of 100 kinds, 10 repeat the previous time, 2 jump ahead by 2.5 s, 2 go back by 0.4
            // ms, and the rest advance by 1 to 3 ms; kind 14, for example, adds 0.001 * (1 + 2) =
            // 3 ms.
            time += kind < 10 ? 0.0 : kind < 12 ? 2.5 : kind < 14 ? -0.0004 : 0.001 * (1 + kind % 3);
            frames.push_back(frame(time, ids[static_cast<std::size_t>(pick(rng)) % std::size(ids)], rng()));
        }
        if (step_number % 50 == 49) app.tree.clear();
        push(frames);
        step();
        for (const SignalSeries& series : app.plots[0].series) {
            // Computed from scratch over all frames so far, without the growth code, and so the
            // reference for the grown series.
            const std::optional<SignalSeries> expected = compute_series(*app.live_data, series.key);
            // No result means there is nothing to compute the series from yet; the grown one must
            // then have no points either.
            if (!expected) {
                ASSERT_TRUE(series.points.empty());
                continue;
            }
            const std::vector<SeriesPoint> points(series.points.begin(), series.points.end());
            ASSERT_TRUE(testing::same_points(points, {expected->points.begin(), expected->points.end()}))
                << "step " << step_number;
            // Compares bit patterns instead of values, so even a rounding difference between
            // growing and recomputing fails, and a NaN would equal an identical NaN.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(series.gap_threshold),
                      std::bit_cast<std::uint64_t>(expected->gap_threshold))
                << "step " << step_number;
            ASSERT_TRUE(testing::same_thinning_index(series.thinning, expected->thinning)) << "step " << step_number;
        }
        ASSERT_EQ(labels_of(app.tree), labels_of(build_tree(*app.live_data)))
            << "step " << step_number;
    }
}

TEST_F(LiveStep, MetadataFailureFilesTheKeyAsUnknownAndSaysWhyOnce) {
    use_dbc(dbc_without_defaults());
    ::testing::internal::CaptureStderr();
    // Both keys fail for the same reason. The engine frame is sent first, so the single message
    // names 0x123.
    push({frame(1, engine_key), frame(2, eec1_key)});
    step();
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_THAT(app.live_data->unknown_ids, UnorderedElementsAre(engine_key, eec1_key));
    // A key that failed has frames but no metadata, and the tree shows no node for it.
    EXPECT_THAT(app.tree, IsEmpty());
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_THAT(app.messages[0].text, ::testing::HasSubstr("0x123"));
    EXPECT_EQ(printed, app.messages[0].text + "\n");

    // The same reason for a later key is not repeated, even after the user dismissed it.
    app.messages.clear();
    ::testing::internal::CaptureStderr();
    // The reasons already reported are kept apart from the message list, so clearing that list
    // does not make the text appear again.
    push({frame(3, 0x200)});
    step();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(app.messages, IsEmpty());
    EXPECT_EQ(app.live_data->frames.at(0x200).size(), 1u);
}

TEST_F(LiveStep, DefaultAttributesLetADbcWithoutDefaultsDecode) {
    use_dbc(dbc_without_defaults());
    // Set before the first frame because a key is described when it is first seen; setting it
    // later would not bring back a key already filed as unknown.
    app.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    push({frame(1, engine_key)});
    step();
    EXPECT_THAT(app.live_data->unknown_ids, IsEmpty());
    EXPECT_THAT(labels_of(app.tree), ElementsAre("0x123  EngineData"));
    EXPECT_THAT(app.messages, IsEmpty());
}

TEST_F(LiveStep, OneBadMessageDoesNotHideTheOthers) {
    dbc::Database db = demo_dbc();
    // Gives one message a text value for an attribute that must be an unsigned integer. The
    // assignment is bound to engine_key, so EEC1 still takes the default of 1 and is decoded.
    dbc::AttributeAssignment frequency;
    frequency.name = "Frequency";
    frequency.object = dbc::AttributeObject::Message;
    frequency.message_id = engine_key;
    frequency.value = std::string("fast");
    db.attribute_values.push_back(frequency);
    use_dbc(std::move(db));

    ::testing::internal::CaptureStderr();
    push({frame(1, engine_key), frame(2, eec1_key)});
    step();
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_THAT(app.live_data->unknown_ids, UnorderedElementsAre(engine_key));
    EXPECT_THAT(labels_of(app.tree), ElementsAre("0x98FEF100  EEC1"));
    ASSERT_EQ(app.messages.size(), 1u);
    // The reason given by the metadata builder reaches the user unchanged inside the report.
    EXPECT_THAT(app.messages[0].text, ::testing::HasSubstr("Bad Frequency value type, expected Uint."));
    EXPECT_EQ(printed, app.messages[0].text + "\n");
}

// Without a database every identifier shows its bytes, as many as its longest frame so far.
TEST_F(LiveStep, WithoutDbcIdentifiersShowTheirBytes) {
    app.databases.clear();
    push({frame(1, engine_key)});
    step();
    EXPECT_EQ(repaints, 1);
    ASSERT_EQ(app.live_data->frames.at(engine_key).size(), 1u);
    ASSERT_EQ(app.tree.size(), 1u);
    EXPECT_TRUE(app.tree[0].raw);
    EXPECT_EQ(app.tree[0].children.size(), 9u) << "8 bytes and the frame delay";

    // The key is no longer new, so the tree changes here through the other path in file_frame: 12
    // exceeds the described size of 8, the raw description is made again for 12 bytes, and the
    // tree is rebuilt.
    trovo::CanFrame longer = frame(2, engine_key);
    longer.dlc = 12;  // a CAN FD frame: its bytes go to the payload store
    push({longer});
    step();
    EXPECT_EQ(app.live_data->metadata.at(engine_key).signals.size(), 12u);
    // Twelve byte nodes and the frame delay.
    EXPECT_EQ(app.tree[0].children.size(), 13u);
}

}  // namespace
}  // namespace trovoplotter
