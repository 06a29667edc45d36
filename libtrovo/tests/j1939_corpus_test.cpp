// A logger's MF4 file from a J1939 vehicle with the public demo J1939 database: EEC1 and CCVS1
// arrive from other sources than the database's identifiers name and are matched by parameter
// group, and the broadcast transport sessions put together equal the packets the file holds (as
// NAME.frames.csv lists them).
#include <libtrovo/decode.hpp>
#include <libtrovo/j1939.hpp>

#include "collected_reports.hpp"
#include "corpus_frames.hpp"

#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

using corpus_frames::frames_of;
using corpus_frames::read_csv;
using corpus_frames::Seen;

const fs::path corpus = fs::path(TROVO_CORPUS_DIR);
const fs::path log_file = corpus / "mf4" / "ce2_fw010301_fcbf0606_unfin.mf4";
const fs::path csv_file = corpus / "mf4" / "ce2_fw010301_fcbf0606_unfin.frames.csv";
const fs::path demo_dbc = corpus / "j1939" / "CSS-Electronics-SAE-J1939-DEMO.dbc";

// The messages every complete BAM in `packets` carries: announcement, then its numbered packets.
std::vector<std::vector<std::uint8_t>> broadcast_messages(const std::vector<Seen>& packets,
                                                          std::uint8_t source) {
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    unsigned next = 0;
    for (const Seen& p : packets) {
        const j1939::Identifier id = j1939::split(p.key);
        if (id.source != source || id.pdu_specific != j1939::global_address || p.bytes.size() != 8)
            continue;
        if (id.pgn == j1939::tp_cm_pgn && p.bytes[0] == 32) {
            size = p.bytes[1] | std::size_t{p.bytes[2]} << 8;
            bytes.clear();
            next = 1;
        } else if (id.pdu_format == (j1939::tp_dt_pgn >> 8) && next != 0 && p.bytes[0] == next) {
            bytes.insert(bytes.end(), p.bytes.begin() + 1, p.bytes.end());
            ++next;
            if (bytes.size() >= size) {
                bytes.resize(size);
                messages.push_back(bytes);
                next = 0;
            }
        }
    }
    return messages;
}

TEST(J1939Corpus, LoggerFileDecodesByParameterGroupAndPutsItsSessionsTogether) {
    if (!fs::exists(log_file) || !fs::exists(demo_dbc))
        GTEST_SKIP() << "the J1939 corpus files are absent";
    const auto db = dbc::read_file(demo_dbc);
    ASSERT_TRUE(db.ok()) << db.error();
    testing_reports::CollectedReports reports;
    DecodeOptions options;
    options.missing_attributes = MissingAttributes::UseBuiltIns;  // the demo database has none
    options.reports = &reports;
    const auto data = decode(log_file, *db, options);
    ASSERT_TRUE(data.ok()) << data.error();

    std::vector<Seen> want = read_csv(csv_file).frames;
    std::sort(want.begin(), want.end(), [](const Seen& a, const Seen& b) { return a.ns < b.ns; });
    const std::vector<Seen> got = frames_of(*data);
    // Each group from its source, filed under the database's identifier with that source.
    struct Group {
        const char* name;
        std::uint32_t pgn;
        std::uint8_t source;
    } const groups[] = {{"EEC1", 61444, 0x00}, {"CCVS1", 65265, 0x47}};
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        std::vector<std::int64_t> want_times, got_times;
        std::uint32_t filed = 0;
        for (const Seen& s : want) {
            const j1939::Identifier id = j1939::split(s.key);
            if (id.pgn == g.pgn && id.source == g.source) want_times.push_back(s.ns);
        }
        for (const auto& [key, metadata] : data->metadata) {
            if (metadata.name == g.name) filed = identifier_of(key);
        }
        ASSERT_NE(filed, 0u);
        const MessageMetadata& metadata = data->metadata.at(filed);
        ASSERT_TRUE(metadata.j1939);
        EXPECT_EQ(metadata.j1939->pgn, g.pgn);
        EXPECT_EQ(metadata.j1939->source, g.source);
        EXPECT_EQ(filed & 0xFF, g.source);
        for (const Seen& s : got) {
            if (s.key == filed) got_times.push_back(s.ns);
        }
        std::sort(got_times.begin(), got_times.end());
        ASSERT_FALSE(want_times.empty());
        EXPECT_EQ(got_times, want_times)
            << "every frame of the group from that source, and no other";
    }

    // Source 0 broadcasts parameter groups of more than 8 bytes; each arrives whole.
    const auto expected = broadcast_messages(want, 0x00);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(data->transport, (TransportCounts{.complete = expected.size()}));
    std::vector<std::vector<std::uint8_t>> put_together;
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> by_time;
    for (const Seen& s : got) {
        if (s.bytes.size() > 8) by_time.emplace_back(s.ns, s.bytes);
    }
    std::sort(by_time.begin(), by_time.end());
    for (auto& entry : by_time) put_together.push_back(std::move(entry.second));
    EXPECT_EQ(put_together, expected);
    EXPECT_TRUE(reports.lines.empty()) << "nothing was dropped, so there is nothing to say";
    EXPECT_TRUE(data->notes.empty());
}

}  // namespace
}  // namespace trovo
