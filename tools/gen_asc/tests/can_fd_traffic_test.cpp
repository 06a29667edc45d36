// CAN FD traffic: which messages go as CAN FD frames and at what length, that the classic frames
// stay what they were, and that every signal of a CAN FD payload moves within its range.
#include "traffic_fixture.hpp"

#include <dbc/attributes.hpp>
#include <trovoplotter/core/series/signal_bits.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using gen_asc::Traffic;
using gen_asc_testing::all_events;
using gen_asc_testing::battery_cells_key;
using gen_asc_testing::options_for;

// Draws seeded event streams from all_events and judges the events themselves, without writing a
// log. One test splits a run with CAN FD into its two kinds and holds the classic half against a
// run without it. Another sends messages without signals through a table of expected lengths and
// bit rate switching. The last first learns from the extraction which payload bits each signal
// reads, then follows raw and physical values through a run, so the bit map has to be complete
// before the frames are checked.
bool same_event(const Traffic::Event& a, const Traffic::Event& b) {
    return a.time == b.time && a.channel == b.channel && a.key == b.key && a.dlc == b.dlc &&
           a.data == b.data && a.fd == b.fd && a.bit_rate_switch == b.bit_rate_switch &&
           a.name == b.name && a.error_frame == b.error_frame && a.error_bits == b.error_bits;
}

// The classic frames of a run with CAN FD are exactly those of the same run without: benchmarks
// and tests compare the two, and the logs written without --fd must not change.
TEST(CanFdTraffic, ClassicFramesAreTheSameWithAndWithoutFd) {
    const dbc::Database db = gen_asc_testing::demo_database();
    for (const std::uint64_t seed : {1u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Duration and seed are the same in both runs and only the CAN FD option differs, so a
        // difference in the classic frames can only come from adding the CAN FD ones.
        const auto classic = all_events(db, options_for(20, seed, false));
        const auto with_fd = all_events(db, options_for(20, seed, true));
        std::vector<Traffic::Event> classic_of_fd, fd;
        // Appending in stream order keeps the classic frames in their original sequence, which
        // lets the loop below compare them index by index.
        for (const auto& e : with_fd) (e.fd ? fd : classic_of_fd).push_back(e);
        // The sizes have to agree before the loop, since it uses an index into classic for
        // classic_of_fd as well.
        ASSERT_EQ(classic_of_fd.size(), classic.size());
        for (std::size_t i = 0; i < classic.size(); ++i) {
            ASSERT_FALSE(classic[i].fd) << i;
            ASSERT_TRUE(same_event(classic[i], classic_of_fd[i]))
                << "frame " << i << " at " << classic[i].time;
        }
        // 20 s at 10 Hz is about 200 frames; the bound of 190 leaves room for timing that is not
        // exact.
        ASSERT_GE(fd.size(), 190u) << "BatteryCells at 10 Hz for 20 s";
        std::size_t switched = 0;
        for (const auto& e : fd) {
            EXPECT_EQ(e.key, battery_cells_key);
            EXPECT_EQ(e.dlc, 64u);
            EXPECT_EQ(e.channel, 1u);
            EXPECT_EQ(e.name, "BatteryCells");
            switched += e.bit_rate_switch ? 1 : 0;
        }
        EXPECT_GT(switched, 0u) << "some frames switch the bit rate";
        EXPECT_LT(switched, fd.size()) << "and some do not";
        // This looks at the whole run rather than the split halves, so CAN FD frames have to be
        // merged into the stream by time and not appended to it. Equal times pass, because the
        // comparison is strict.
        EXPECT_TRUE(std::is_sorted(with_fd.begin(), with_fd.end(),
                                   [](const auto& a, const auto& b) { return a.time < b.time; }));
    }
}

struct LengthCase {
    std::uint32_t key;
    bool fd;
    // A length in bytes, not the DLC code of the frame: the 9-byte message expects 12 here.
    unsigned dlc;
    unsigned channel;
    const char* bit_rate_switch;  // "all", "none" or "some" of the frames
};

// What makes a message CAN FD: more than 8 bytes, or a VFrameFormat that says so, whatever the
// position of its label; its length is the DBC size rounded up to a CAN FD length.
TEST(CanFdTraffic, MessagesThatNeedCanFdAndTheirLengths) {
    // Attribute values index the enum labels from zero, so 2 is StandardCAN_FD, 3 is
    // ExtendedCAN_FD and 0 is StandardCAN. The identifier 2147483758 is 0x80000000 + 110, that is
    // 0x6E with the extended flag in bit 31. Message 109 is CAN FD by its attribute alone, as its
    // 6 bytes would fit a classic frame.
    const dbc::Database db = gen_asc_testing::parsed(
        "VERSION \"\"\n"
        "BO_ 100 Classic: 8 X\n"
        "BO_ 101 Nine: 9 X\n"
        "BO_ 102 Thirteen: 13 X\n"
        "BO_ 103 Seventeen: 17 X\n"
        "BO_ 104 TwentyOne: 21 X\n"
        "BO_ 105 TwentyFive: 25 X\n"
        "BO_ 106 ThirtyThree: 33 X\n"
        "BO_ 107 FortyNine: 49 X\n"
        "BO_ 108 Oversized: 100 X\n"
        "BO_ 109 ShortFd: 6 X\n"
        "BO_ 2147483758 ExtendedFd: 8 X\n"
        "BO_ 111 SaysClassic: 8 X\n"
        "BO_ 112 Switching: 16 X\n"
        "BO_ 113 NotSwitching: 16 X\n"
        "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\","
        "\"ExtendedCAN_FD\";\n"
        "BA_DEF_ BO_ \"CANFD_BRS\" ENUM \"0\",\"1\";\n"
        "BA_ \"VFrameFormat\" BO_ 109 2;\n"
        "BA_ \"VFrameFormat\" BO_ 2147483758 3;\n"
        "BA_ \"VFrameFormat\" BO_ 111 0;\n"
        "BA_ \"CANFD_BRS\" BO_ 112 1;\n"
        "BA_ \"CANFD_BRS\" BO_ 113 0;\n");
    // The sizes 9, 13, 17, 21, 25, 33 and 49 each lie one past a valid length, so they are the
    // smallest that round up to the next: 25 gives 32 and 49 gives 64. The 100 bytes of message
    // 108 are cut to 64, and the 6 of message 109 stay 6. Without a CANFD_BRS value a CAN FD
    // message expects a mix of switched and unswitched frames; 1 means all and 0 means none.
    const LengthCase cases[] = {
        {100, false, 8, 1, "none"},        {101, true, 12, 1, "some"},
        {102, true, 16, 1, "some"},        {103, true, 20, 1, "some"},
        {104, true, 24, 1, "some"},        {105, true, 32, 1, "some"},
        {106, true, 48, 1, "some"},        {107, true, 64, 1, "some"},
        {108, true, 64, 1, "some"},        {109, true, 6, 1, "some"},
        {0x8000006Eu, true, 8, 2, "some"}, {111, false, 8, 1, "none"},
        {112, true, 16, 1, "all"},         {113, true, 16, 1, "none"},
        {1793, false, 8, 1, "none"},  // the stranger the generator adds
    };
    for (const bool fd : {false, true}) {
        std::map<std::uint32_t, std::vector<Traffic::Event>> by_key;
        for (const auto& e : all_events(db, options_for(30, 5, fd))) by_key[e.key].push_back(e);
        for (const LengthCase& c : cases) {
            SCOPED_TRACE("key " + std::to_string(c.key) + (fd ? " with --fd" : " without"));
            if (c.fd && !fd) {
                // count leaves the map alone, whereas operator[] would add an empty entry for the
                // key.
                EXPECT_EQ(by_key.count(c.key), 0u) << "a message that needs CAN FD is left out";
                continue;
            }
            // A key that never appeared yields an empty vector here and fails the assertion.
            // Twenty frames are also what the checks below lean on: a random byte is very unlikely
            // to be zero in all of them, and a mixed message is very unlikely to show only one
            // kind of frame.
            ASSERT_GE(by_key[c.key].size(), 20u);
            std::size_t switched = 0;
            std::array<std::uint8_t, 64> ever_set{};
            for (const auto& e : by_key[c.key]) {
                EXPECT_EQ(e.fd, c.fd);
                EXPECT_EQ(e.dlc, c.dlc);
                EXPECT_EQ(e.channel, c.channel);
                switched += e.bit_rate_switch ? 1 : 0;
                // The OR runs over the whole data array and not just dlc bytes, so a byte set past
                // the frame's length is noticed too.
                for (std::size_t i = 0; i < e.data.size(); ++i) ever_set[i] |= e.data[i];
            }
            const std::size_t frames = by_key[c.key].size();
            // Zero is tested first, and frames is at least 20 here, so "none" and "all" can't both
            // apply.
            EXPECT_EQ(std::string(c.bit_rate_switch), switched == 0        ? "none"
                                                      : switched == frames ? "all"
                                                                           : "some");
            // These messages have no signals: random bytes over the whole length, none past it.
            for (std::size_t i = 0; i < ever_set.size(); ++i) {
                // The equality works both ways. For the 9-byte message sent as 12, bytes 0 to 11
                // must each have been set at some time, including the three added by rounding up,
                // and bytes 12 to 63 must have stayed zero.
                EXPECT_EQ(ever_set[i] != 0, i < c.dlc) << "byte " << i;
            }
        }
    }
}

// The signal pointer refers into the dbc::Database, which must outlive the track. values keeps one
// entry per frame in time order, as the smoothness check needs neighbours, while raws keeps only
// distinct values to show that the signal moves.
struct SignalTrack {
    const dbc::Signal* signal;
    trovoplotter::ByteExtraction extraction;
    std::vector<double> values;
    std::set<std::uint64_t> raws;
};

double physical(const SignalTrack& t, std::uint64_t raw) {
    const dbc::Signal& s = *t.signal;
    // Sign extension: the bits above the signal are filled with ones before the cast. With mask
    // 0xFF and sign bit 0x80, raw 0xF6 becomes 0xFFFFFFFFFFFFFFF6, which is -10; a factor of 0.5
    // and an offset of 0 then give -5.
    if (s.value_type == dbc::ValueType::Signed && (raw & t.extraction.sign_bit) != 0) {
        raw |= ~t.extraction.mask;
    }
    const double value = s.value_type == dbc::ValueType::Signed
                             ? static_cast<double>(static_cast<std::int64_t>(raw))
                             : static_cast<double>(raw);
    return value * s.factor + s.offset;
}

// The example's CAN FD message has a signal of every kind past its eighth byte; read with the
// plotter's own extraction, each one stays within its range, moves, and moves smoothly, and no
// bit outside the signals is ever set.
TEST(CanFdTraffic, EverySignalOfTheExampleFdMessageMovesSmoothly) {
    const dbc::Database db = gen_asc_testing::demo_database();
    const dbc::Message* cells = nullptr;
    for (const auto& m : db.messages) {
        if (m.key() == battery_cells_key) cells = &m;
    }
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->size, 64u);
    EXPECT_FALSE(cells->extended);
    EXPECT_EQ(dbc::message_enum_label(db, "VFrameFormat", battery_cells_key), "StandardCAN_FD");

    std::vector<SignalTrack> tracks;
    for (const auto& s : cells->signals)
        tracks.push_back({&s, trovoplotter::byte_extraction(s), {}, {}});

    // Which bits each signal reads, found by the extraction alone.
    std::array<std::uint8_t, 64> signal_bits{};
    std::set<std::string> kinds;
    for (const SignalTrack& t : tracks) {
        SCOPED_TRACE(t.signal->name);
        std::set<std::size_t> bytes;
        // One bit at a time is set in an otherwise zero payload of 64 * 8 = 512 bits, and a
        // nonzero raw value means the signal reads that bit. Bit 10, for instance, is 0x04 in byte
        // 1.
        for (std::size_t bit = 0; bit < 512; ++bit) {
            std::array<std::uint8_t, 64> probe{};
            probe[bit / 8] = static_cast<std::uint8_t>(1u << (bit % 8));
            if (trovoplotter::raw_from_bytes(probe, t.extraction) == 0) continue;
            // The overlap has to be tested before the bit is merged into signal_bits on the next
            // statement; afterwards it would always be found set.
            EXPECT_EQ(signal_bits[bit / 8] & probe[bit / 8], 0)
                << "bit " << bit << " read by two signals";
            signal_bits[bit / 8] = static_cast<std::uint8_t>(signal_bits[bit / 8] | probe[bit / 8]);
            EXPECT_GE(bit, 64u) << "past the eighth byte";
            bytes.insert(bit / 8);
        }
        const bool big = t.signal->byte_order == dbc::ByteOrder::BigEndian;
        const bool is_signed = t.signal->value_type == dbc::ValueType::Signed;
        kinds.insert(big ? "big-endian" : "little-endian");
        kinds.insert(is_signed ? "signed" : "unsigned");
        kinds.insert("size " + std::to_string(t.signal->size));
        // Only signals that begin or end inside a byte count as crossing bytes. A 12-bit signal in
        // two bytes does, since 16 differs from 12; an aligned 16-bit one does not.
        if (bytes.size() > 1 && bytes.size() * 8 != t.signal->size) {
            kinds.insert(big ? "big-endian across bytes" : "little-endian across bytes");
        }
    }
    // Makes sure the example still contains each kind of signal, so that the motion checks below
    // can't pass merely because a hard case has gone from the database.
    for (const char* kind : {"big-endian", "little-endian", "signed", "unsigned", "size 1",
                             "size 64", "big-endian across bytes", "little-endian across bytes"}) {
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
    }
    bool described = false;
    for (const auto& v : db.value_descriptions) described |= v.message_id == battery_cells_key;
    EXPECT_TRUE(described) << "a signal with value descriptions";

    std::size_t frames = 0;
    for (const auto& e : all_events(db, options_for(60, 1, true))) {
        if (e.key != battery_cells_key) continue;
        ++frames;
        for (std::size_t i = 0; i < e.data.size(); ++i) {
            // The complement is widened to int and has its high bits set, but the data byte has
            // only eight bits, so what remains is exactly the payload bits no signal reads.
            ASSERT_EQ(e.data[i] & ~signal_bits[i], 0) << "byte " << i << " at " << e.time;
        }
        for (SignalTrack& t : tracks) {
            const std::uint64_t raw = trovoplotter::raw_from_bytes(e.data, t.extraction);
            t.raws.insert(raw);
            t.values.push_back(physical(t, raw));
        }
    }
    // About 600 frames are due in 60 s at 10 Hz. Passing this also means values is not empty,
    // which the dereferenced minmax_element results below rely on.
    ASSERT_GE(frames, 590u);
    for (const SignalTrack& t : tracks) {
        SCOPED_TRACE(t.signal->name);
        const dbc::Signal& s = *t.signal;
        const double step = std::abs(s.factor), range = s.maximum - s.minimum;
        // A one-bit signal has only two raw values to show, so it can't be held to the four asked
        // of the others.
        EXPECT_GE(t.raws.size(), s.size == 1 ? 2u : 4u) << "the signal moves";
        const auto [low, high] = std::minmax_element(t.values.begin(), t.values.end());
        EXPECT_GE(*high - *low, 0.5 * range) << "over much of its range";
        for (std::size_t i = 0; i < t.values.size(); ++i) {
            ASSERT_GE(t.values[i], s.minimum - step) << "frame " << i;
            ASSERT_LE(t.values[i], s.maximum + step) << "frame " << i;
            if (i > 0) {
                // The extra step lets coarse signals through. A one-bit signal from 0 to 1 with
                // factor 1 may change by 0.25 + 1 = 1.25, so a plain toggle passes; a range of 100
                // with factor 0.5 allows 25.5 between frames.
                ASSERT_LE(std::abs(t.values[i] - t.values[i - 1]), 0.25 * range + step)
                    << "frame " << i;
            }
        }
    }
}

}  // namespace
