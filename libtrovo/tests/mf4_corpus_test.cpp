// Real MF4 files of loggers and a converter decode to exactly the frames that two independent MDF
// readers agree on (NAME.frames.csv beside each file in the shared corpus).
#include <libtrovo/decode.hpp>

#include "calendar.hpp"
#include "collected_reports.hpp"
#include "test_dbc.hpp"
#include "text_fields.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

const fs::path corpus = fs::path(TROVO_CORPUS_DIR) / "mf4";

// A frame as both sides see it; times in whole nanoseconds, compared within 1 µs.
struct Seen {
    std::uint32_t key = 0;
    std::int64_t ns = 0;
    unsigned channel = 0;
    bool fd = false, brs = false;
    std::vector<std::uint8_t> bytes;
    friend bool operator<(const Seen& a, const Seen& b) {
        return std::tie(a.key, a.ns, a.bytes, a.channel) <
               std::tie(b.key, b.ns, b.bytes, b.channel);
    }
};

std::string show(const Seen& s) {
    std::ostringstream o;
    o << std::hex << s.key << std::dec << " @" << s.ns << "ns bus " << s.channel << " fd " << s.fd
      << " brs " << s.brs << " len " << s.bytes.size();
    return o.str();
}

struct Expected {
    std::vector<Seen> frames;
    std::vector<std::pair<std::int64_t, unsigned>> errors;  // time, bus
    std::optional<std::int64_t> start_seconds;              // t_abs - t_rel of the first row
};

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

std::int64_t nanoseconds(const std::string& decimal) {
    return std::llround(std::stod(decimal) * 1e9);
}

Expected read_csv(const fs::path& path) {
    Expected e;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // t_rel_s,t_abs_s,bus,id,ext,fd,brs,dlc,len,data,kind,dir
    while (std::getline(in, line)) {
        const auto c = split(line);
        if (c.size() < 12) continue;
        if (!e.start_seconds) e.start_seconds = std::llround(std::stod(c[1]) - std::stod(c[0]));
        const std::int64_t ns = nanoseconds(c[0]);
        const auto bus = static_cast<unsigned>(std::stoul(c[2]));
        if (c[10] == "ERROR") {
            e.errors.emplace_back(ns, bus);
        } else if (c[10] == "DATA") {
            Seen s;
            s.key =
                message_key(static_cast<std::uint32_t>(std::stoul(c[3], nullptr, 16)), c[4] == "1");
            s.ns = ns;
            s.channel = bus;
            s.fd = c[5] == "1";
            s.brs = c[6] == "1";
            for (std::size_t i = 0; i + 1 < c[9].size(); i += 2) {
                s.bytes.push_back(
                    static_cast<std::uint8_t>(std::stoul(c[9].substr(i, 2), nullptr, 16)));
            }
            e.frames.push_back(std::move(s));
        }
    }
    return e;
}

std::vector<Seen> frames_of(const DataSet& data) {
    std::vector<Seen> out;
    for (const auto& [key, frames] : data.frames) {
        for (const CanFrame& f : frames) {
            Seen s;
            s.key = key;
            s.ns = std::llround(f.time * 1e9);
            s.channel = f.channel;
            s.fd = has_flag(f.flags, FrameFlags::Fd);
            s.brs = has_flag(f.flags, FrameFlags::BitRateSwitch);
            std::uint8_t scratch[in_frame_bytes];
            const auto bytes = frame_bytes(f, payload_store(data, key), scratch);
            s.bytes.assign(bytes.begin(), bytes.end());
            out.push_back(std::move(s));
        }
    }
    return out;
}

// Matches sorted lists whose times may differ by up to 1 µs: a near tie can swap neighbours.
void expect_same_frames(std::vector<Seen> got, std::vector<Seen> want, const std::string& file) {
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got.size(), want.size()) << file;
    if (got.size() != want.size()) return;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < got.size() && shown < 5; ++i) {
        const Seen& g = got[i];
        const Seen& w = want[i];
        const bool same = g.key == w.key && std::llabs(g.ns - w.ns) <= 1000 &&
                          g.channel == w.channel && g.fd == w.fd && g.brs == w.brs &&
                          g.bytes == w.bytes;
        if (!same) {
            ADD_FAILURE() << file << " frame " << i << ": got " << show(g) << ", want " << show(w);
            ++shown;
        }
    }
}

TEST(Mf4Corpus, EveryFileDecodesToTheFramesTwoReadersAgreeOn) {
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "corpus folder " << corpus << " is absent";
    const dbc::Database db = testing_dbc::small_database();
    struct Case {
        const char* file;
        std::size_t frames;  // at least: a guard against an empty CSV
    };
    const Case cases[] = {
        {"ce2_fw010301_j1939_lin_unfin", 1},  // unsorted, VLSD data bytes, LIN groups between
        {"ce2_fw010701_multicg_unfin", 1},    // a group per bus, direction, id type; virtual fields
        {"ce2_fw010402_datastore_fin", 1},    // sorted, SD block, time stamps from 2345 s
        {"derived_pycan_writer_fd_err_rtr_dz", 1},  // DZ, CAN FD, error and remote frames
        {"ce2_fw010301_fcbf0606_unfin", 1},         // J1939 traffic with transport protocol
        {"mf4candump_mdf420_empty", 0},             // no records, NUL-padded version
    };
    for (const Case& c : cases) {
        const std::string name = c.file;
        const Expected want = read_csv(corpus / (name + ".frames.csv"));
        ASSERT_GE(want.frames.size(), c.frames) << name;
        testing_reports::CollectedReports reports;
        DecodeOptions options;
        options.missing_attributes = MissingAttributes::UseBuiltIns;
        options.reports = &reports;
        const auto got = decode(corpus / (name + ".mf4"), db, options);
        if (!got.ok()) {
            ADD_FAILURE() << got.error();
            continue;
        }
        EXPECT_EQ(got->format, LogFormat::Mf4) << name;
        EXPECT_TRUE(reports.lines.empty())
            << name << ": " << (reports.lines.empty() ? "" : reports.lines.front());
        expect_same_frames(frames_of(*got), want.frames, name);
        EXPECT_EQ(got->error_frames.size(), want.errors.size()) << name;
        if (got->error_frames.size() != want.errors.size()) continue;
        auto errors = want.errors;
        std::sort(errors.begin(), errors.end());
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_NEAR(got->error_frames[i].time * 1e9, static_cast<double>(errors[i].first),
                        1000.0)
                << name;
            EXPECT_EQ(got->error_frames[i].channel, errors[i].second) << name;
        }
        if (want.start_seconds) {
            EXPECT_EQ(got->start_time, date_time_from_unix_seconds(*want.start_seconds)) << name;
        }
    }
}

}  // namespace
}  // namespace trovo
