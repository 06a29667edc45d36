/*
 * Checks the way from log text to a DataSet at three levels: cutting text into chunks at line
 * ends, sorting one message's frames by time, and decoding whole files. The file tests share the
 * DecodeFile fixture, which writes a log into a directory of the running process, decodes it and
 * removes the directory afterwards. Logs small enough that each line is a chunk check exact
 * values, while logs of tens of thousands of lines check that what separate chunks produced is
 * joined in file order and sorted. Further tests cover failures, report sinks, progress,
 * cancelling and attribute defaults.
 */
#include <libtrovo/chunk_plan.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/frame_sort.hpp>

#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <mutex>
#include <random>

namespace trovo {
namespace {

namespace fs = std::filesystem;

// A boundary is the offset where a chunk starts, and the last one is the text's length, so n
// chunks need n + 1 entries. In the last case the line feed at byte 19 lies just before the cut at
// 20 and none follows, so all 22 bytes stay one chunk.
TEST(ChunkPlan, Boundaries) {
    struct Case {
        std::string text;
        std::size_t threads, page_size;
        std::size_t chunk_size;
        std::vector<std::size_t> boundaries;
    };
    const std::vector<Case> cases = {
        // Smaller than page_size * threads: every line a chunk, and an empty last one.
        {"a\nbb\nc\n", 2, 4096, 0, {0, 2, 5, 7, 7}},
        {"a\nbb\nc", 2, 4096, 0, {0, 2, 5, 6}},
        {"", 2, 4096, 0, {0, 0}},
        // 20 bytes, page 4, 2 threads: 2 pages each, chunk 8; cut moves to after the next LF.
        {"aaaaaaaaaa\nbbbbbbbb\n", 2, 4, 8, {0, 11, 20, 20}},
        {"aaaaaaa\nbbbbbbbbbbb\n", 2, 4, 8, {0, 20, 20}},  // the cut at 8 looks from byte 8 on
        {"aaaaaaaaaaaaaaaaaaaa", 2, 4, 8, {0, 20}},        // no line feed after the cut
        {"aaaaaaaa\nbbbbbbbbbb\ncc", 1, 4, 20, {0, 22}},
    };
    for (const Case& c : cases) {
        const ChunkPlan plan = plan_chunks(c.text, c.threads, c.page_size);
        EXPECT_EQ(plan.chunk_size, c.chunk_size) << c.text;
        EXPECT_EQ(plan.pages_per_thread * c.page_size, plan.chunk_size);
        EXPECT_EQ(plan.boundaries, c.boundaries) << c.text;
    }
}

TEST(FrameSort, SortsByTime) {
    for (std::size_t n : {0u, 1u, 2u, 100u, 257u, 5000u}) {
        std::mt19937_64 random(n);
        FrameSequence frames;
        for (std::size_t i = 0; i < n; ++i) {
            // Mixed signs and magnitudes, some equal times, payload remembers the time.
            const double t = static_cast<double>(static_cast<std::int64_t>(random() % 2001) - 1000) *
                             (random() % 2 ? 0.001 : 1000.0);
            frames.push_back({t, std::bit_cast<std::uint64_t>(t), 1, 0, FrameFlags::None, 0});
        }
        FrameSequence expected = frames;
        // Frames of equal time are identical here, as the payload is made from the time, so their
        // order cannot show; MessagesSpanningChunksStayInFileOrder checks it.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const CanFrame& a, const CanFrame& b) { return a.time < b.time; });
        sort_by_time(frames);
        ASSERT_EQ(frames.size(), expected.size());
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(frames[i].time, expected[i].time) << "n " << n << " at " << i;
            // The payload must still match its own frame's time, which fails if a sort moves the
            // times without the rest of the frame.
            ASSERT_EQ(frames[i].data, std::bit_cast<std::uint64_t>(frames[i].time));
        }
    }
}

class DecodeFile : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before decode opens it. Binary mode keeps each \r\n as written.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    support::Result<DataSet> run(const fs::path& path, const dbc::Database& db) {
        // Without a report sink the skipped lines go to stderr, so a capture around the call
        // collects them. It has to end before returning, since GoogleTest allows one stderr
        // capture at a time.
        testing::internal::CaptureStderr();
        auto result = decode(path, db);
        reports_ = testing::internal::GetCapturedStderr();
        return result;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_ = [] {
        const fs::path d = fs::temp_directory_path() / ("libtrovo_decode_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    dbc::Database db_ = testing_dbc::small_database();
    std::string reports_;
};

// A 12-hour time: 09:12:40 pm is expected as 21:12:40. The \r\n matters, as a log without any
// carriage return is refused.
constexpr const char* header = "date Tue Mar 14 09:12:40 pm 2023\r\n";

TEST_F(DecodeFile, SmallLogEveryLineItsOwnChunk) {
    const std::string text = std::string(header) +
                             "base dec  timestamps absolute\r\n"
                             "1.0 1 291 Rx D 1 1\r\n"
                             "3.0 1 291 Rx D 1 3\r\n"
                             "2.0 1 291 Rx D 1 2\r\n"
                             "1.5 1 2147488308 Rx D 1 9\r\n"
                             "1.7 1 4660 Rx D 0\r\n"
                             "2.5 2 Errorframe ECC: 11\r\n"
                             "0.5 2 Errorframe ECC: 1\r\n";
    const auto result = run(write("small.asc", text), db_);
    ASSERT_TRUE(result.ok()) << result.error();
    const DataSet& d = *result;
    EXPECT_EQ(d.start_time, (DateTime{2023, 3, 14, 21, 12, 40}));
    // The text is shorter than one page, so no thread gets a whole page and the plan falls back to
    // a chunk per line, whatever the number of threads.
    EXPECT_EQ(d.chunk_size, 0u);
    EXPECT_EQ(d.pages_per_thread, 0u);
    EXPECT_GE(d.threads, 1u);
    EXPECT_EQ(d.page_size, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    const FrameSequence& engine = d.frames.at(291);
    // The log holds these at 1.0, 3.0 and 2.0, so the payloads come out as 1, 2, 3 only after
    // sorting.
    ASSERT_EQ(engine.size(), 3u);
    EXPECT_EQ(engine[0].data, 1u);
    EXPECT_EQ(engine[1].data, 2u);
    EXPECT_EQ(engine[2].data, 3u);
    // 2147488308 is 0x80000000 + 0x1234. Bit 31 marks an extended identifier and stays part of the
    // key, so this message and 4660 (0x1234) are kept apart.
    EXPECT_EQ(d.frames.at(0x80001234u).size(), 1u);
    EXPECT_EQ(d.frames.at(4660).size(), 1u);  // the extended id written without bit 31
    EXPECT_EQ(d.unknown_ids, KeySet{4660});
    EXPECT_EQ(d.metadata.size(), 3u);
    // The unknown identifier is described by its bytes: none, as its one frame has none.
    EXPECT_TRUE(d.metadata.at(4660).raw);
    EXPECT_TRUE(d.metadata.at(4660).signals.empty());
    EXPECT_FALSE(d.metadata.at(291).raw);
    EXPECT_EQ(d.metadata.at(0x80001234u).signals.at(0).name, "Door");
    ASSERT_EQ(d.error_frames.size(), 2u);  // file order, not sorted
    // The digits after ECC are read as binary, so 11 gives 3.
    EXPECT_EQ(d.error_frames[0].ecc, 3);
    EXPECT_EQ(d.error_frames[1].time, 0.5);
    // Each line is a chunk of its own here, so the two reports may come in either order.
    const std::string first = "Couldn't parse line: 'date Tue Mar 14 09:12:40 pm 2023\r'\n";
    const std::string second = "Couldn't parse line: 'base dec  timestamps absolute\r'\n";
    EXPECT_TRUE(reports_ == first + second || reports_ == second + first) << reports_;
}

TEST_F(DecodeFile, BigLogAcrossChunksKeepsFileOrderAndSorts) {
    std::string text = header;
    const std::size_t frames = 40000;
    for (std::size_t i = 0; i < frames; ++i) {
        // Times run backwards every 1000 lines, so sequences need sorting across chunks.
        const double t = static_cast<double>(i % 1000) * 0.001 + static_cast<double>(40 - i / 1000);
        char line[96];
        std::snprintf(line, sizeof line, "   %.6f 1  %u  Rx   D 2  %zu  %zu\r\n", t, i % 3 == 0 ? 291u : 77u,
                      i % 256, (i / 256) % 256);
        text += line;
    }
    const auto result = run(write("big.asc", text), db_);
    ASSERT_TRUE(result.ok()) << result.error();
    const DataSet& d = *result;
    EXPECT_GT(d.chunk_size, 0u);
    std::size_t total = 0;
    for (const auto& [key, sequence] : d.frames) {
        total += sequence.size();
        for (std::size_t i = 1; i < sequence.size(); ++i) ASSERT_LE(sequence[i - 1].time, sequence[i].time);
        for (const CanFrame& f : sequence) ASSERT_EQ(f.id, key);
    }
    EXPECT_EQ(total, frames);
    EXPECT_EQ(d.frames.at(291).size(), frames / 3 + 1);
    EXPECT_EQ(d.metadata.size(), 2u);
    EXPECT_EQ(d.unknown_ids, KeySet{77});
    ASSERT_EQ(d.metadata.at(77).signals.size(), 2u);
    EXPECT_EQ(d.metadata.at(77).signals[1].name, "B1");
}

TEST_F(DecodeFile, MessagesSpanningChunksStayInFileOrder) {
    // Times never fall, and runs of equal times span the cut between chunks: the joined
    // sequences must be exactly the file's lines of each message, in file order.
    std::string text = header;
    std::map<std::uint32_t, std::vector<std::uint64_t>> expected;
    std::vector<std::uint8_t> expected_ecc;
    const std::uint32_t keys[] = {291, 77, 0x80001234u, 4660};
    for (std::size_t i = 0; i < 60000; ++i) {
        char line[96];
        const double t = static_cast<double>(i / 8) * 0.01;
        // Every 5000th line is an error frame, 12 in all, with ECC 1 and 11 by turns, expected as
        // 1 and 3.
        if (i % 5000 == 4999) {
            std::snprintf(line, sizeof line, "%.2f 1 Errorframe ECC: %d\r\n", t, i / 5000 % 2 ? 11 : 1);
            expected_ecc.push_back(i / 5000 % 2 ? 3 : 1);
        } else {
            const std::uint32_t key = keys[i % 7 % 4];
            // Writes i as three bytes, lowest first, so the decoded data equals i: 1000 becomes
            // 232 3 0, and 232 + 3 * 256 = 1000.
            std::snprintf(line, sizeof line, "%.2f 1 %u Rx D 3 %zu %zu %zu\r\n", t, key, i % 256,
                          i / 256 % 256, i / 65536);
            expected[key].push_back(i);
        }
        text += line;
    }
    const auto result = run(write("spanning.asc", text), db_);
    ASSERT_TRUE(result.ok()) << result.error();
    const DataSet& d = *result;
    EXPECT_GT(d.chunk_size, 0u);
    ASSERT_EQ(d.frames.size(), expected.size());
    for (const auto& [key, lines] : expected) {
        const FrameSequence& sequence = d.frames.at(key);
        ASSERT_EQ(sequence.size(), lines.size()) << key;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            ASSERT_EQ(sequence[j].data, lines[j]) << "key " << key << ", frame " << j;
            ASSERT_EQ(sequence[j].id, key);
        }
    }
    ASSERT_EQ(d.error_frames.size(), expected_ecc.size());
    for (std::size_t j = 0; j < expected_ecc.size(); ++j) EXPECT_EQ(d.error_frames[j].ecc, expected_ecc[j]);
    EXPECT_EQ(d.unknown_ids, (KeySet{77, 4660}));
}

TEST_F(DecodeFile, Failures) {
    dbc::Database no_defaults = db_;
    no_defaults.attribute_defaults.clear();
    struct Case {
        const char* what;
        std::string content;
        const dbc::Database* db;
        const char* reason;  // part of the message
    };
    // Two cases have a bare \n after the date but different reasons. With no \r in the file, the
    // missing carriage return is named; a \r further down makes the date and the frame line after
    // it one header, which is not a date.
    const std::vector<Case> cases = {
        {"empty", "", &db_, "empty"},
        {"bare line feeds", "date Tue Mar 14 09:12:40 pm 2023\n1.0 1 291 Rx D 0\n", &db_, "carriage return"},
        {"fraction in header", "date Tue Mar 14 09:12:40.123 pm 2023\r\n", &db_, "is not a date"},
        {"wrong weekday", "date Wed Mar 14 09:12:40 pm 2023\r\n", &db_, "is not a date"},
        {"header over two lines", "date Tue Mar 14 09:12:40 pm 2023\n1.0 1 291 Rx D 0\r\n", &db_, "is not a date"},
        {"metadata", std::string(header) + "1.0 1 291 Rx D 0\r\n", &no_defaults, "no default value"},
    };
    for (const Case& c : cases) {
        const fs::path path = write("failing.asc", c.content);
        const auto result = run(path, *c.db);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_NE(result.error().find(path.string()), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
    }
    for (const fs::path& path : {dir_ / "missing.asc", dir_}) {
        const auto result = run(path, db_);
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find(path.string()), std::string::npos) << result.error();
    }
}

// Collects reports in memory; workers may call it at once.
class CollectedReports final : public ReportSink {
public:
    void report(std::string_view line) override {
        const std::lock_guard lock(mutex_);
        lines.emplace_back(line);
    }
    std::vector<std::string> lines;

private:
    std::mutex mutex_;
};

TEST_F(DecodeFile, ReportsGoToTheSinkAndProgressReachesTheFileSize) {
    std::string text = header;
    for (std::size_t i = 0; i < 50000; ++i) {
        // The junk lines are 7, 1007, ..., 49007, so 50 of them, which with the header make the 51
        // expected below.
        text += i % 1000 == 7 ? "junk " + std::to_string(i) + "\r\n" : "1.0 1 291 Rx D 1 1\r\n";
    }
    CollectedReports reports;
    DecodeProgress progress;
    DecodeOptions options;
    options.reports = &reports;
    options.progress = &progress;
    testing::internal::CaptureStderr();
    const auto result = decode(write("reports.asc", text), db_, options);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->skipped_lines, 51u);  // the header line is reported too
    EXPECT_EQ(reports.lines.size(), 51u);
    // Workers may report in any order. After sorting, the header's report comes first, since the
    // 'd' of date sorts before the 'j' of junk.
    std::sort(reports.lines.begin(), reports.lines.end());
    EXPECT_EQ(reports.lines.front(), "Couldn't parse line: 'date Tue Mar 14 09:12:40 pm 2023\r'");
    EXPECT_EQ(progress.bytes_total.load(), text.size());
    // Skipped lines count as parsed too, so progress ends exactly at the file size.
    EXPECT_EQ(progress.bytes_parsed.load(), text.size());
}

TEST_F(DecodeFile, CancelledBeforeItEndsGivesNoDataSet) {
    std::string text = header;
    for (std::size_t i = 0; i < 100000; ++i) text += "1.0 1 291 Rx D 1 1\r\n";
    DecodeProgress progress;
    // Set before decoding starts, so the result does not depend on how fast the workers are.
    progress.cancel = true;
    DecodeOptions options;
    options.progress = &progress;
    const fs::path path = write("cancelled.asc", text);
    const auto result = decode(path, db_, options);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Cannot decode \"" + path.string() + "\": decoding was cancelled");
}

TEST_F(DecodeFile, BuiltInAttributesOnRequest) {
    dbc::Database no_defaults = db_;
    no_defaults.attribute_defaults.clear();
    DecodeOptions options;
    // The same content and database fail in the "metadata" case of Failures, where
    // missing_attributes keeps its default.
    options.missing_attributes = MissingAttributes::UseBuiltIns;
    const auto result = decode(write("defaults.asc", std::string(header) + "1.0 1 291 Rx D 0\r\n"),
                               no_defaults, options);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->metadata.at(291).signals.at(0).scale, 1);
}

TEST_F(DecodeFile, NoFrameLinesIsAValidEmptyDataSet) {
    // Both lines are skipped, yet the result is a DataSet without frames, unlike an empty file,
    // which is an error.
    const auto result = run(write("header_only.asc", std::string(header) + "end of log\r\n"), db_);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result->frames.empty());
    EXPECT_TRUE(result->metadata.empty());
    EXPECT_TRUE(result->unknown_ids.empty());
}

}  // namespace
}  // namespace trovo
