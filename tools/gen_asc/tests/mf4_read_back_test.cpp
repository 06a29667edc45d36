// gen_asc's MF4 files read back frame for frame through the library's reader: sorted and
// unsorted, data blocks plain and deflated, classic and CAN FD frames and error frames.
#include "traffic_fixture.hpp"

#include <libtrovo/decode.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <tuple>

namespace {

// Reduces written events and decoded frames to one comparable record, then matches the two sets
// for each MF4 layout. The expected list is built once from the traffic; each case writes the same
// traffic with other layout options, decodes the file and collects what comes back. The decoder
// groups frames by key while events come in time order, so both lists are sorted before they are
// compared. Error frames are kept in a list of their own and compared in time order.
struct Seen {
    std::uint32_t key = 0;
    std::int64_t ns = 0;
    unsigned channel = 0;
    bool fd = false, brs = false;
    std::vector<std::uint8_t> bytes;
    // Channel and flags are left out of the order but are part of the equality, so a frame that
    // comes back with a wrong flag still lines up with its original and is reported as a mismatch.
    friend bool operator<(const Seen& a, const Seen& b) {
        return std::tie(a.key, a.ns, a.bytes) < std::tie(b.key, b.ns, b.bytes);
    }
    friend bool operator==(const Seen&, const Seen&) = default;
};

TEST(Mf4ReadBack, EveryFrameComesBackAsWritten) {
    const dbc::Database db = gen_asc_testing::demo_database();
    struct Case {
        const char* what;
        bool unsorted;
        int compression;
    };
    const Case cases[] = {
        {"sorted, DT blocks", false, 0},
        {"sorted, transposed DZ blocks", false, 6},
        {"unsorted with VLSD bytes, DT blocks", true, 0},
        {"unsorted with VLSD bytes, DZ blocks", true, 6},
    };
    // Long enough for several data blocks in a list, so runs of records start inside blocks.
    gen_asc::Options options = gen_asc_testing::options_for(120, 5, true);
    std::vector<Seen> want;
    std::vector<std::int64_t> want_errors;
    for (const auto& e : gen_asc_testing::all_events(db, options)) {
        // Only the first dlc bytes of the data array belong to the frame. Time is rounded to whole
        // nanoseconds here and for the decoded frames, so the comparison is between integers.
        want.push_back({e.key, std::llround(e.time * 1e9), e.channel, e.fd, e.bit_rate_switch,
                        std::vector<std::uint8_t>(e.data.begin(), e.data.begin() + e.dlc)});
        // Such an event is expected twice: as the frame just added and as an error frame.
        if (e.error_frame) want_errors.push_back(std::llround(e.time * 1e9));
    }
    std::sort(want.begin(), want.end());
    // Without long CAN FD frames and error frames in the traffic, the comparisons below would pass
    // without testing them.
    ASSERT_TRUE(std::any_of(want.begin(), want.end(),
                            [](const Seen& s) { return s.fd && s.bytes.size() > 8; }));
    ASSERT_FALSE(want_errors.empty());

    const auto path = std::filesystem::temp_directory_path() /
                      ("gen_asc_mf4_" + std::to_string(::getpid()) + ".mf4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the layout changes between cases, so the expected frames built above hold for all
        // of them.
        options.unsorted = c.unsorted;
        options.compression = c.compression;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before decode opens it.
        std::ofstream(path, std::ios::binary)
            << gen_asc_testing::written(gen_asc::Format::Mf4, db, options);
        trovo::DecodeOptions decode_options;
        decode_options.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
        const auto data = trovo::decode(path, db, decode_options);
        ASSERT_TRUE(data.ok()) << data.error();
        EXPECT_EQ(data->format, trovo::LogFormat::Mf4);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(data->notes.empty()) << data->notes.front();
        EXPECT_EQ(trovo::to_iso8601(data->start_time), "2023-03-02T14:21:12");
        std::vector<Seen> got;
        for (const auto& [key, frames] : data->frames) {
            for (const trovo::CanFrame& f : frames) {
                std::uint8_t scratch[trovo::in_frame_bytes];
                // The bytes are copied into the record within the same iteration, while scratch
                // still exists.
                const auto bytes = trovo::frame_bytes(f, trovo::payload_store(*data, key), scratch);
                got.push_back({trovo::identifier_of(key), std::llround(f.time * 1e9), f.channel,
                               has_flag(f.flags, trovo::FrameFlags::Fd),
                               has_flag(f.flags, trovo::FrameFlags::BitRateSwitch),
                               std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
            }
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "frame " << i;
        ASSERT_EQ(data->error_frames.size(), want_errors.size());
        for (std::size_t i = 0; i < want_errors.size(); ++i) {
            // Neither list is sorted here, so the reader also has to return error frames in the
            // order they were written.
            EXPECT_EQ(std::llround(data->error_frames[i].time * 1e9), want_errors[i]);
            EXPECT_EQ(data->error_frames[i].channel, 1);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
