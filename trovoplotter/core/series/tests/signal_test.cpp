// Value and frame delay series: bit layouts, sign rules, the two rounded steps, missing inputs.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>
#include <trovoplotter/core/series/series_csv.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace trovoplotter {
namespace {

using testing::add_frames;
using testing::add_message;
using testing::add_metadata;
using testing::payload;
using testing::SignalDef;
using dbc::ByteOrder;
using dbc::ValueType;

constexpr std::uint32_t key = 0x123;
constexpr double inf = std::numeric_limits<double>::infinity();

double single_value(const SignalDef& def, std::uint64_t data) {
    trovo::DataSet set;
    add_message(set, key, {def}, {{0.5, data}});
    const auto series = compute_signal(set, NodeId::signal(key, 0));
    EXPECT_TRUE(series.has_value());
    if (!series || series->points.size() != 1) return std::nan("");
    return series->points[0].value;
}

struct ValueCase {
    const char* what;
    SignalDef def;
    std::uint64_t data;
    double expected;
};

TEST(ComputeSignal, ExtractsAndConvertsValues) {
    const auto le = ByteOrder::LittleEndian;
    const auto be = ByteOrder::BigEndian;
    const auto u = ValueType::Unsigned;
    const auto s = ValueType::Signed;
    const std::uint64_t all = ~std::uint64_t{0};
    const ValueCase cases[] = {
        {"little-endian 16 bits at 8", {"x", "", 8, 16, le, u}, payload({0x00, 0x34, 0x12}), 4660},
        {"big-endian 16 bits at 7", {"x", "", 7, 16, be, u}, payload({0x12, 0x34}), 4660},
        {"big-endian nibble inside byte 0", {"x", "", 3, 4, be, u}, payload({0xA5}), 5},
        {"big-endian across bytes 1 and 2", {"x", "", 12, 10, be, u}, payload({0, 0x1F, 0xF8}), 1023},
        {"big-endian past byte 7 reads zero bits", {"x", "", 59, 8, be, u}, payload({0, 0, 0, 0, 0, 0, 0, 0x0A}), 160},
        {"little-endian past bit 63 reads zero bits", {"x", "", 60, 8, le, u}, payload({0, 0, 0, 0, 0, 0, 0, 0xF0}), 15},
        {"little-endian start bit 64", {"x", "", 64, 8, le, u}, all, 0},
        {"little-endian start bit far out", {"x", "", 1000, 8, le, u}, all, 0},
        {"big-endian start bit in byte 8", {"x", "", 71, 8, be, u}, all, 0},
        {"signed 8 bits all ones", {"x", "", 0, 8, le, s}, payload({0xFF}), -1},
        {"signed 8 bits top clear", {"x", "", 0, 8, le, s}, payload({0x7F}), 127},
        {"signed 8 bits minimum", {"x", "", 0, 8, le, s}, payload({0x80}), -128},
        {"signed 1 bit set", {"x", "", 0, 1, le, s}, payload({0x01}), -1},
        {"signed big-endian 12 bits", {"x", "", 7, 12, be, s}, payload({0x80, 0x10}), -2047},
        {"factor and offset on signed", {"x", "", 0, 8, le, s, 2.0, 10.0}, payload({0xFF}), 8},
        {"size 0 gives the offset", {"x", "", 0, 0, le, u, 3.0, 7.5}, all, 7.5},
        {"signed size 0 gives the offset", {"x", "", 5, 0, be, s, 3.0, -2.0}, all, -2.0},
        {"unsigned 64 bits all ones", {"x", "", 0, 64, le, u}, all, 18446744073709551615.0},
        {"signed 64 bits all ones", {"x", "", 0, 64, le, s}, all, -1},
        {"signed 64 bits big-endian minimum", {"x", "", 7, 64, be, s}, payload({0x80}), -9223372036854775808.0},
        {"size above 64 keeps 64 bits", {"x", "", 0, 200, le, u}, 5, 5},
        {"unsigned to double rounds to nearest even", {"x", "", 0, 64, le, u}, (std::uint64_t{1} << 53) + 1,
         9007199254740992.0},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(single_value(c.def, c.data), c.expected) << c.what;
    }
}

// Walks the bits one at a time as the byte-order rules describe them: an independent model of
// the shifts and masks.
std::uint64_t reference_raw(std::uint64_t data, std::uint64_t start, std::uint64_t size, ByteOrder order) {
    const auto bit = [&](std::uint64_t pos) { return pos < 64 ? (data >> pos) & 1 : 0; };
    std::uint64_t raw = 0;
    if (order == ByteOrder::LittleEndian) {
        for (std::uint64_t j = 0; j < size && j < 64; ++j) raw |= bit(start + j) << j;
        return raw;
    }
    std::uint64_t pos = start;
    for (std::uint64_t j = 0; j < size; ++j) {
        raw = (raw << 1) | bit(pos);
        pos = (pos % 8 == 0) ? pos + 15 : pos - 1;
    }
    return raw;
}

TEST(ComputeSignal, MatchesBitByBitModelForEveryLayout) {
    std::mt19937_64 random(7);
    std::vector<std::pair<double, std::uint64_t>> frames;
    for (int i = 0; i < 12; ++i) frames.push_back({i * 0.1, random()});
    frames.push_back({2.0, ~std::uint64_t{0}});

    struct Layout {
        std::uint64_t start, size;
        ByteOrder order;
        ValueType type;
    };
    std::vector<Layout> layouts;
    std::vector<SignalDef> defs;
    for (std::uint64_t start = 0; start < 72; ++start) {
        for (std::uint64_t size = 0; size <= 66; ++size) {
            for (ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
                const ValueType type = (start + size) % 2 ? ValueType::Signed : ValueType::Unsigned;
                layouts.push_back({start, size, order, type});
                defs.push_back({"x", "", start, size, order, type});
            }
        }
    }
    trovo::DataSet set;
    add_message(set, key, defs, frames);

    for (std::size_t index = 0; index < layouts.size(); ++index) {
        const Layout& l = layouts[index];
        const auto series = compute_signal(set, NodeId::signal(key, static_cast<std::uint16_t>(index)));
        ASSERT_TRUE(series.has_value());
        ASSERT_EQ(series->points.size(), frames.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            std::uint64_t raw = reference_raw(frames[f].second, l.start, l.size, l.order);
            double expected;
            if (l.type == ValueType::Signed && l.size > 0 && l.size < 64 && ((raw >> (l.size - 1)) & 1)) {
                raw |= ~std::uint64_t{0} << l.size;
            }
            expected = l.type == ValueType::Signed ? static_cast<double>(static_cast<std::int64_t>(raw))
                                                   : static_cast<double>(raw);
            ASSERT_EQ(series->points[f].value, expected)
                << "start " << l.start << " size " << l.size << " big-endian "
                << (l.order == ByteOrder::BigEndian) << " frame " << f;
        }
    }
}

// The same walk over a payload of any length: bits past its end read as zero.
std::uint64_t reference_raw(const std::vector<std::uint8_t>& bytes, std::uint64_t start,
                            std::uint64_t size, ByteOrder order) {
    const auto bit = [&](std::uint64_t pos) -> std::uint64_t {
        return pos / 8 < bytes.size() ? (bytes[pos / 8] >> (pos % 8)) & 1 : 0;
    };
    std::uint64_t raw = 0;
    if (order == ByteOrder::LittleEndian) {
        for (std::uint64_t j = 0; j < size && j < 64; ++j) raw |= bit(start + j) << j;
        return raw;
    }
    std::uint64_t pos = start;
    for (std::uint64_t j = 0; j < size; ++j) {
        raw = (raw << 1) | bit(pos);
        pos = (pos % 8 == 0) ? pos + 15 : pos - 1;
    }
    return raw;
}

TEST(ComputeSignal, LongFramesMatchTheBitByBitModelAnywhereInTheirPayload) {
    // 64-byte CAN FD frames, and classic ones of the same message between them (8 and 3 bytes).
    std::mt19937_64 random(11);
    std::vector<std::pair<double, std::vector<std::uint8_t>>> frames;
    for (int i = 0; i < 9; ++i) {
        const std::size_t length = i % 3 == 1 ? 8 : i % 3 == 2 ? 3 : 64;
        std::vector<std::uint8_t> bytes(length);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        frames.push_back({i * 0.1, bytes});
    }
    frames.push_back({2.0, std::vector<std::uint8_t>(64, 0xFF)});

    struct Layout {
        std::uint64_t start, size;
        ByteOrder order;
        ValueType type;
    };
    std::vector<Layout> layouts;
    std::vector<SignalDef> defs;
    for (std::uint64_t start = 0; start < 530; start += (start < 80 || start > 490) ? 1 : 7) {
        for (std::uint64_t size : {0u, 1u, 5u, 8u, 12u, 17u, 31u, 32u, 33u, 57u, 63u, 64u, 65u}) {
            for (ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
                const ValueType type = (start + size) % 2 ? ValueType::Signed : ValueType::Unsigned;
                layouts.push_back({start, size, order, type});
                defs.push_back({"x", "", start, size, order, type});
            }
        }
    }
    ASSERT_LT(layouts.size(), NodeId::signal_index_count);
    trovo::DataSet set;
    add_metadata(set, key, defs);
    testing::add_frames_of_bytes(set, key, frames);

    for (std::size_t index = 0; index < layouts.size(); ++index) {
        const Layout& l = layouts[index];
        const auto series =
            compute_signal(set, NodeId::signal(key, static_cast<std::uint16_t>(index)));
        ASSERT_TRUE(series.has_value());
        ASSERT_EQ(series->points.size(), frames.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            std::uint64_t raw = reference_raw(frames[f].second, l.start, l.size, l.order);
            if (l.type == ValueType::Signed && l.size > 0 && l.size < 64 &&
                ((raw >> (l.size - 1)) & 1)) {
                raw |= ~std::uint64_t{0} << l.size;
            }
            const double expected = l.type == ValueType::Signed
                                        ? static_cast<double>(static_cast<std::int64_t>(raw))
                                        : static_cast<double>(raw);
            ASSERT_EQ(series->points[f].value, expected)
                << "start " << l.start << " size " << l.size << " big-endian "
                << (l.order == ByteOrder::BigEndian) << " frame " << f << " of "
                << frames[f].second.size() << " bytes";
        }
    }
}

TEST(ComputeSignal, MultiplexorsAndDelaysReadLongFramesToo) {
    // A multiplexor in byte 40 selects a signal in bytes 50-51.
    SignalDef mux{"Mux", "", 320, 8};
    SignalDef selected{"Value", "", 400, 16};
    trovo::DataSet set;
    add_metadata(set, key, {mux, selected});
    dbc::MultiplexSelection selection;
    selection.multiplexor = 0;
    selection.values = {{3, 3}};
    set.metadata.at(key).signals[1].signal.selected_by = selection;
    std::vector<std::pair<double, std::vector<std::uint8_t>>> frames;
    for (int i = 0; i < 4; ++i) {
        std::vector<std::uint8_t> bytes(64, 0);
        bytes[40] = static_cast<std::uint8_t>(i % 2 ? 3 : 4);
        bytes[50] = static_cast<std::uint8_t>(i);
        bytes[51] = 1;
        frames.push_back({0.25 * i, bytes});
    }
    testing::add_frames_of_bytes(set, key, frames);
    const auto values = compute_signal(set, NodeId::signal(key, 1));
    ASSERT_TRUE(values);
    ASSERT_EQ(values->points.size(), 2u);
    EXPECT_EQ(values->points[0].value, 256 + 1);
    EXPECT_EQ(values->points[1].value, 256 + 3);
    const auto delays = compute_delay_signal(set, NodeId::signal(key, 1));
    ASSERT_TRUE(delays);
    EXPECT_EQ(delays->points.size(), 3u);
}

TEST(ComputeSignal, ScalesInTwoRoundedSteps) {
    // 500 * 0.1 rounds to exactly 50, so the sum is exactly 10; a fused multiply-add keeps the
    // product's excess and lands one rounding step away.
    ASSERT_NE(std::fma(500.0, 0.1, -40.0), 10.0);
    EXPECT_EQ(single_value({"x", "", 0, 16, ByteOrder::LittleEndian, ValueType::Unsigned, 0.1, -40.0},
                           payload({0xF4, 0x01})),
              10.0);
}

TEST(ComputeSignal, CopiesNamesTimesAndKey) {
    trovo::DataSet set;
    add_message(set, key, {{"Other", "A"}, {"Speed", "km/h", 0, 8, ByteOrder::LittleEndian, ValueType::Unsigned, 0.5}},
                {{1.25, 2}, {1.5, 4}, {1.5, 6}, {9.0, 8}});
    const auto series = compute_signal(set, NodeId::signal(key, 1));
    ASSERT_TRUE(series.has_value());
    EXPECT_EQ(series->name, "Speed");
    EXPECT_EQ(series->unit, "km/h");
    EXPECT_EQ(series->key, SeriesKey::values_of(NodeId::signal(key, 1)));
    ASSERT_EQ(series->points.size(), 4u);
    const double times[] = {1.25, 1.5, 1.5, 9.0};
    const double values[] = {1, 2, 3, 4};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(series->points[i].time, times[i]);
        EXPECT_EQ(series->points[i].value, values[i]);
    }
    EXPECT_EQ(series->gap_threshold, 2.5);  // steps 0.25, 0, 7.5: upper median 0.25
}

TEST(ComputeSignal, OneFrameGivesOnePointAndNoGaps) {
    trovo::DataSet set;
    add_message(set, key, {{"x", "V"}}, {{3.0, 9}});
    const auto series = compute_signal(set, NodeId::signal(key, 0));
    ASSERT_TRUE(series.has_value());
    ASSERT_EQ(series->points.size(), 1u);
    EXPECT_EQ(series->gap_threshold, inf);
}

// A multiplexed signal has points only from the frames whose multiplexors select it; the
// multiplexor itself and the frame delay keep a point per frame.
TEST(ComputeSignal, MultiplexedSignalsTakeOnlyTheFramesThatCarryThem) {
    // Byte 0: the outer multiplexor; byte 1: an inner multiplexor; byte 2: the value.
    const std::vector<SignalDef> signals = {{"Outer", "", 0, 8}, {"Inner", "", 8, 8}, {"Value", "", 16, 8}};
    const std::vector<std::pair<double, std::uint64_t>> frames = {
        {0.0, payload({0, 3, 10})}, {0.1, payload({1, 3, 11})}, {0.2, payload({1, 2, 12})},
        {0.3, payload({2, 3, 13})}, {0.4, payload({5, 9, 14})}, {0.5, payload({1, 3, 15})},
    };
    using Selection = dbc::MultiplexSelection;
    struct Case {
        const char* what;
        std::optional<Selection> inner_by, value_by;
        std::uint16_t plotted;
        std::vector<double> values;
    } const cases[] = {
        {"plain, m1 on the outer multiplexor", {}, Selection{0, {{1, 1}}}, 2, {11, 12, 15}},
        {"extended, ranges 2-2 and 4-6", {}, Selection{0, {{2, 2}, {4, 6}}}, 2, {13, 14}},
        {"a range with low above high selects nothing", {}, Selection{0, {{3, 1}}}, 2, {}},
        {"nested: value m3 on Inner, Inner m1 on Outer", Selection{0, {{1, 1}}}, Selection{1, {{3, 3}}}, 2, {11, 15}},
        {"the multiplexor itself", {}, Selection{0, {{1, 1}}}, 0, {0, 1, 1, 2, 5, 1}},
        {"a chain that leaves the message", {}, Selection{7, {{1, 1}}}, 2, {}},
        {"a chain that comes back", Selection{2, {{0, 255}}}, Selection{1, {{0, 255}}}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trovo::DataSet set;
        add_message(set, key, signals, frames);
        set.metadata[key].signals[1].signal.selected_by = c.inner_by;
        set.metadata[key].signals[2].signal.selected_by = c.value_by;
        const auto series = compute_signal(set, NodeId::signal(key, c.plotted));
        ASSERT_TRUE(series.has_value());
        std::vector<double> values;
        for (const SeriesPoint& p : series->points) values.push_back(p.value);
        EXPECT_EQ(values, c.values);
        // The gap threshold is the series' own: ten times its own median step.
        const std::vector<SeriesPoint> own(series->points.begin(), series->points.end());
        EXPECT_EQ(series->gap_threshold, compute_gap_threshold(own));

        const auto delay = compute_delay_signal(set, NodeId::signal(key, c.plotted));
        ASSERT_TRUE(delay.has_value());
        EXPECT_EQ(delay->points.size(), frames.size() - 1);
    }
}

// A long series makes its threshold and index in one pass with its points: they must be what the
// plain computations make of the finished points, for values and for delays.
TEST(ComputeSignal, LongSeriesKeepsThresholdAndIndexOfItsPoints) {
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> jitter(0.0, 0.004);
    std::vector<std::pair<double, std::uint64_t>> frames;
    double time = 0.0;
    for (std::size_t i = 0; i < 70001; ++i) {
        frames.push_back({time, random()});
        time += i % 1000 == 999 ? 2.0 : 0.008 + jitter(random);  // a steady rate with holes
    }
    trovo::DataSet set;
    add_message(set, key, {{"Speed", "km/h", 3, 13, ByteOrder::LittleEndian, ValueType::Signed}}, frames);
    const NodeId node = NodeId::signal(key, 0);
    for (const auto& series : {compute_signal(set, node), compute_delay_signal(set, node)}) {
        ASSERT_TRUE(series.has_value());
        EXPECT_EQ(series->gap_threshold, compute_gap_threshold(series->points)) << series->name;
        const ThinningIndex fresh = build_thinning_index(series->points);
        ASSERT_TRUE(series->thinning.covers(series->points)) << series->name;
        ASSERT_EQ(series->thinning.levels.size(), fresh.levels.size()) << series->name;
        for (std::size_t level = 0; level < fresh.levels.size(); ++level) {
            const auto& a = series->thinning.levels[level].blocks;
            const auto& b = fresh.levels[level].blocks;
            ASSERT_EQ(a.size(), b.size()) << series->name;
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_TRUE(a[i].min_value == b[i].min_value && a[i].max_value == b[i].max_value &&
                            a[i].min_time == b[i].min_time && a[i].max_time == b[i].max_time)
                    << series->name << " level " << level << " block " << i;
            }
        }
    }
}

TEST(ComputeSignal, NoResultWhenSignalOrFramesAreMissing) {
    trovo::DataSet empty;
    trovo::DataSet without_frames;
    add_metadata(without_frames, key, {{"x", ""}});
    trovo::DataSet without_metadata;
    add_frames(without_metadata, key, {{0, 1}});
    trovo::DataSet full;
    add_message(full, key, {{"a", ""}, {"b", ""}}, {{0, 1}});

    struct Case {
        const char* what;
        const trovo::DataSet* set;
        std::uint32_t message;
        std::uint16_t index;
    } const cases[] = {
        {"empty data set", &empty, key, 0},
        {"message without frames", &without_frames, key, 0},
        {"frames without metadata", &without_metadata, key, 0},
        {"other message", &full, key + 1, 0},
        {"index equal to signal count", &full, key, 2},
        {"index far out", &full, key, 65535},
    };
    for (const Case& c : cases) {
        const NodeId node = NodeId::signal(c.message, c.index);
        EXPECT_FALSE(compute_signal(*c.set, node).has_value()) << c.what;
        EXPECT_FALSE(compute_delay_signal(*c.set, node).has_value()) << c.what;
        EXPECT_FALSE(compute_series(*c.set, SeriesKey::values_of(node)).has_value()) << c.what;
    }
}

TEST(ComputeDelaySignal, StepsBetweenConsecutiveFrames) {
    struct Case {
        const char* what;
        std::vector<double> times;
        std::vector<std::pair<double, double>> points;
        double gap_threshold;
    } const cases[] = {
        {"four frames", {0.00, 0.01, 0.02, 0.05}, {{0.01, 0.01}, {0.02, 0.01}, {0.05, 0.03}}, (0.05 - 0.02) * 10},
        {"one frame", {4.0}, {}, inf},
        {"equal time stamps", {2.0, 2.0}, {{2.0, 0.0}}, inf},
    };
    for (const Case& c : cases) {
        trovo::DataSet set;
        std::vector<std::pair<double, std::uint64_t>> frames;
        for (double t : c.times) frames.push_back({t, 0});
        add_message(set, key, {{"First", "V"}, {"Rpm", "1/min"}}, frames);
        const auto series = compute_delay_signal(set, NodeId::signal(key, 1));
        ASSERT_TRUE(series.has_value()) << c.what;
        EXPECT_EQ(series->name, "Rpm \xCE\x94t") << c.what;
        EXPECT_EQ(series->unit, "s") << c.what;
        EXPECT_EQ(series->key, SeriesKey::delay_of(NodeId::signal(key, 1))) << c.what;
        ASSERT_EQ(series->points.size(), c.points.size()) << c.what;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(series->points[i].time, c.points[i].first) << c.what << " point " << i;
            EXPECT_EQ(series->points[i].value, c.times[i + 1] - c.times[i]) << c.what << " point " << i;
            EXPECT_NEAR(series->points[i].value, c.points[i].second, 1e-15) << c.what << " point " << i;
        }
        EXPECT_EQ(series->gap_threshold, c.gap_threshold) << c.what;
    }
}

// The sources of a J1939 message are series of their own: their names say the source, and their
// CSV names are those trovo export takes (Message@0x21.Signal).
TEST(SignalSeries, J1939SourcesAreNamedApart) {
    trovo::DataSet set;
    const std::uint32_t filed = 0x8CF00421;
    add_message(set, filed, {{"EngineSpeed", "rpm"}}, {{0.5, 7}, {0.6, 8}});
    set.metadata[filed].name = "EEC1";
    set.metadata[filed].j1939 = trovo::MessageMetadata::J1939Source{61444, 0x21, ""};
    const NodeId node = NodeId::signal(filed, 0);
    const auto values = compute_signal(set, node);
    const auto delays = compute_delay_signal(set, node);
    const auto outline = outline_series(set, DefinedSignals{}, SeriesKey::values_of(node));
    ASSERT_TRUE(values && delays && outline);
    EXPECT_EQ(values->name, "EngineSpeed \u00B7 SA 0x21");
    EXPECT_EQ(outline->series.name, values->name) << "a series still computing is named alike";
    EXPECT_EQ(csv_series_name(*values), "EEC1@0x21.EngineSpeed");
    EXPECT_EQ(csv_series_name(*delays), "EEC1@0x21.EngineSpeed:dt");
    EXPECT_EQ(values->points.size(), 2u);
}

}  // namespace
}  // namespace trovoplotter
