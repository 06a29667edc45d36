// Real MF4 files of loggers and a converter decode to exactly the frames that two independent MDF
// readers agree on (NAME.frames.csv beside each file in the shared corpus).
#include <libtrovo/decode.hpp>

#include "calendar.hpp"
#include "collected_reports.hpp"
#include "corpus_frames.hpp"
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

using corpus_frames::Expected;
using corpus_frames::frames_of;
using corpus_frames::read_csv;
using corpus_frames::Seen;
using corpus_frames::show;

const fs::path corpus = fs::path(TROVO_CORPUS_DIR) / "mf4";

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
