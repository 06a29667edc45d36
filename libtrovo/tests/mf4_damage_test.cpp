// Damaged MF4 files: every corpus file cut anywhere or with bytes flipped decodes or fails with a
// message, never crashes or hangs; a logger that lost power leaves the frames before the cut.
#include "mf4/mf4_reader.hpp"

#include "collected_reports.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace trovo {
namespace {

namespace fs = std::filesystem;

const fs::path corpus = fs::path(TROVO_CORPUS_DIR) / "mf4";

std::string read_file(const fs::path& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::size_t frame_count(const DataSet& data) {
    std::size_t n = 0;
    for (const auto& [key, frames] : data.frames) n += frames.size();
    return n;
}

// What any data set must hold, whatever the input.
void expect_sound(const support::Result<DataSet>& result, const std::string& what) {
    if (!result) {
        // A failure is an accepted outcome as long as it says something.
        EXPECT_FALSE(result.error().empty()) << what;
        return;
    }
    for (const auto& [key, frames] : result->frames) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const CanFrame& f = frames[i];
            // A failed ASSERT leaves this helper but not the calling test, so one bad frame ends
            // the check of this result and the next damaged input still runs.
            ASSERT_EQ(f.id, key) << what;
            // 64 bytes is the longest CAN FD payload; dlc is compared with a byte count below, so
            // it holds a length, not the 4-bit code.
            ASSERT_LE(f.dlc, 64) << what;
            std::uint8_t scratch[in_frame_bytes];
            ASSERT_EQ(frame_bytes(f, payload_store(*result, key), scratch).size(), f.dlc) << what;
            if (i > 0) {
                // Times may repeat but not go back, and the order is checked within one key's
                // frames, not between keys.
                ASSERT_LE(frames[i - 1].time, f.time) << what;
            }
        }
    }
}

class Mf4Damage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(corpus)) GTEST_SKIP() << "corpus folder " << corpus << " is absent";
        for (const auto& entry : fs::directory_iterator(corpus)) {
            if (entry.path().extension() == ".mf4") files_.push_back(entry.path());
        }
        // Directory order is unspecified. Sorting matters for the flipped bytes, where one random
        // sequence runs on through the files: another order would damage them differently.
        std::sort(files_.begin(), files_.end());
        options_.missing_attributes = MissingAttributes::UseBuiltIns;
        // The options keep a pointer to the fixture's own collector, which gathers lines over the
        // decodes of one test.
        options_.reports = &reports_;
    }
    support::Result<DataSet> decode(const std::string& bytes) {
        return mf4::decode(bytes, 3, db_, options_);
    }

    std::vector<fs::path> files_;
    dbc::Database db_ = testing_dbc::small_database();
    testing_reports::CollectedReports reports_;
    DecodeOptions options_;
};

TEST_F(Mf4Damage, CutAnywhereDecodesOrFailsCleanly) {
    for (const fs::path& path : files_) {
        const std::string whole = read_file(path);
        for (std::size_t step = 0; step <= 96; ++step) {
            // Multiplying first keeps the steps even: 1000 bytes at step 50 cut at 520. Step 0
            // gives an empty file and step 96 the whole one.
            const std::size_t cut = whole.size() * step / 96;
            expect_sound(decode(whole.substr(0, cut)),
                         path.filename().string() + " cut at " + std::to_string(cut));
        }
    }
}

TEST_F(Mf4Damage, FlippedBytesDecodeOrFailCleanly) {
    // A set seed makes the same damage in each run, so the round number in a failure message is
    // enough to repeat it.
    std::mt19937 random(7);
    for (const fs::path& path : files_) {
        const std::string whole = read_file(path);
        for (int round = 0; round < 150; ++round) {
            std::string damaged = whole;
            // Mostly the structure at the front, where links and counts are.
            const std::size_t reach =
                round % 2 == 0 ? std::min<std::size_t>(whole.size(), 16384) : whole.size();
            // Four single-bit flips per round; two may hit the same bit and cancel out.
            for (int i = 0; i < 4; ++i) {
                const std::size_t at = random() % reach;
                damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^
                                                (1u << (random() % 8)));
            }
            expect_sound(decode(damaged),
                         path.filename().string() + " round " + std::to_string(round));
        }
    }
}

// A logger that lost power: the file ends anywhere in its open data block. What was written
// before keeps its frames.
TEST_F(Mf4Damage, UnfinalizedFileCutKeepsTheFramesBefore) {
    for (const fs::path& path : files_) {
        if (path.filename().string().find("_unfin") == std::string::npos) continue;
        const std::string whole = read_file(path);
        const auto full = decode(whole);
        ASSERT_TRUE(full.ok()) << full.error();
        // The open block is the last one written.
        const std::size_t data = whole.rfind("##DT");
        ASSERT_NE(data, std::string::npos) << path;
        std::size_t before = 0;
        // Shares must rise, since each cut is compared with the one before. Starting from zero,
        // the cut at 0.3 already has to yield a frame. With 1000 bytes from the block's start to
        // the file's end, the cuts fall 300, 600 and 900 bytes into it.
        for (const double share : {0.3, 0.6, 0.9}) {
            const auto at =
                data + static_cast<std::size_t>(static_cast<double>(whole.size() - data) * share);
            const auto cut = decode(whole.substr(0, at));
            ASSERT_TRUE(cut.ok()) << path << ": " << cut.error();
            const std::size_t n = frame_count(*cut);
            EXPECT_GT(n, before) << path << " at " << share;
            // Strictly fewer frames than the whole file shows that the cut really removed records.
            EXPECT_LT(n, frame_count(*full)) << path << " at " << share;
            before = n;
        }
    }
}

}  // namespace
}  // namespace trovo
