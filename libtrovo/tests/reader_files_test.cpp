// Whole files through decode: as CANoe, PCAN-View and candump write them (by hand, from each
// format's documentation), and progress and cancelling in every reader.
#include <libtrovo/decode.hpp>

#include "blf_builder.hpp"
#include "candump/candump_reader.hpp"
#include "collected_reports.hpp"
#include "test_dbc.hpp"
#include "trc/trc_reader.hpp"
#include "vector_asc/vector_asc_reader.hpp"

#include <support/usable_processors.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

using Reports = testing_reports::CollectedReports;

// Gives each test a directory of its own for log files and the small database. Tests write a log,
// decode it by path and compare; the directory goes away with the test.
class ReaderFiles : public ::testing::Test {
protected:
    // Each call makes a new file, so one log never overwrites another within a test. Binary mode
    // keeps the line ends as given, and the stream is a temporary that closes at the end of its
    // statement, so the content is in the file before the path is returned.
    fs::path write(const std::string& content) {
        const fs::path path = dir_ / ("log" + std::to_string(++count_));
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Created while the fixture is constructed, before a test body can call write. The process id
    // keeps test processes that run at the same time out of each other's files.
    fs::path dir_ = [] {
        const fs::path d = fs::temp_directory_path() / ("libtrovo_reader_files_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    int count_ = 0;
    dbc::Database db_ = testing_dbc::small_database();
};

TEST_F(ReaderFiles, AsToolsWriteThem) {
    struct Case {
        const char* what;
        std::string content;
        LogFormat format;
        DateTime start;
        std::vector<std::pair<std::uint32_t, double>> frames;  // key and time, in key then time order
        std::size_t error_frames;
    };
    // In the relative log each time stamp adds to the one before, also on lines that yield no
    // frame: 0.001, then 0.0005 twice for the statistic and the status, then 0.001 put the
    // extended frame at 0.003. The remote frame and the error frame lead on to 0.006. PCAN-View
    // counts milliseconds, so 12.3 becomes 0.0123. The candump times count from the first line,
    // and key 291 collects frames from both can0 and can1.
    const std::vector<Case> cases = {
        {"CANoe, German, decimal, relative",
         "date Sam Mär 18 14:03:27.571 2023\r\n"
         "base dec  timestamps relative\r\n"
         "no internal events logged\r\n"
         "// version 13.0.0\r\n"
         "// Measurement UUID: 9a3b2f1e-0000-4c4b-9d2e-000000000000\r\n"
         "Begin TriggerBlock Sam Mär 18 14:03:27.571 2023\r\n"
         "   0.000000 Start of measurement\r\n"
         "   0.001000 1  291             Rx   d 2 16 255  Length = 238000 BitCount = 122 ID = 291\r\n"
         "   0.000500 1  Statistic: D 1 R 0 XD 0 XR 0 E 0 O 0 B 0.01%\r\n"
         "   0.000500 CAN 1 Status:chip status error active\r\n"
         "   0.001000 1  4660x           Tx   d 1 7  Length = 238000 BitCount = 122 ID = 4660x\r\n"
         "   0.001000 2  291             Rx   r\r\n"
         "   0.001000 1  ErrorFrame\r\n"
         "   0.001000 1  291  Engine     Rx   d 2 1 2\r\n"
         "End TriggerBlock\r\n",
         LogFormat::Asc, {2023, 3, 18, 14, 3, 27}, {{291, 0.001}, {291, 0.006}, {0x80001234u, 0.003}}, 1},
        {"PCAN-View 1.1",
         ";$FILEVERSION=1.1\r\n"
         ";$STARTTIME=44999.88379629630\r\n"
         ";\r\n"
         ";   Start time: 14.03.2023 21:12:40.000.0\r\n"
         ";   Message Number\r\n"
         ";   |         Time Offset (ms)\r\n"
         ";---+--   ----+----  --+--  ----+---  +  -+ -- -- -- -- -- -- --\r\n"
         "     1)         0.5  Rx         0123  2  10 20 \r\n"
         "     2)        12.3  Tx     00001234  1  FF \r\n"
         "     3)        13.0  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY \r\n"
         "     4)        20.0  Rx         0123  8  RTR \r\n"
         "     5)        21.5  Rx         0123  1  30 \r\n",
         LogFormat::Trc, {2023, 3, 14, 21, 12, 40}, {{291, 0.0005}, {291, 0.0215}, {0x80001234u, 0.0123}}, 0},
        {"candump -l",
         "(1678828360.100000) can0 123#1020\n"
         "(1678828360.200000) can0 00001234#FF\n"
         "(1678828360.300000) can0 123#R\n"
         "(1678828360.400000) can0 20000004#0004000000000000\n"
         "(1678828360.600000) can1 123#30\n",
         LogFormat::Candump, {2023, 3, 14, 21, 12, 40}, {{291, 0.0}, {291, 0.5}, {0x80001234u, 0.1}}, 1},
    };
    for (const Case& c : cases) {
        Reports reports;
        DecodeOptions options;
        options.reports = &reports;
        const auto data = decode(write(c.content), db_, options);
        ASSERT_TRUE(data.ok()) << c.what << ": " << data.error();
        EXPECT_EQ(data->format, c.format) << c.what;
        EXPECT_EQ(data->start_time, c.start) << c.what;
        std::vector<std::pair<std::uint32_t, double>> frames;
        // The keys are visited in the order the cases list them, not in the map's order. A missing
        // key is passed over here and shows up as a wrong count below.
        for (const std::uint32_t key : {291u, 0x80001234u}) {
            if (data->frames.count(key) == 0) continue;
            for (const CanFrame& f : data->frames.at(key)) frames.emplace_back(key, f.time);
        }
        ASSERT_EQ(frames.size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].first, c.frames[i].first) << c.what;
            // Allows for a last-place difference, since these times come from sums, differences or
            // a change of unit.
            EXPECT_DOUBLE_EQ(frames[i].second, c.frames[i].second) << c.what;
        }
        EXPECT_EQ(data->error_frames.size(), c.error_frames) << c.what;
        // The statistic, status, remote, warning and comment lines must be recognised and passed
        // over in silence. The text after << is evaluated on failure, so front() is not called on
        // an empty list.
        EXPECT_TRUE(reports.lines.empty()) << c.what << ": " << reports.lines.front();
        EXPECT_EQ(data->metadata.size(), 2u) << c.what;  // extended 0x1234 matched with bit 31
    }
}

// Everything a data set holds, as text that compares whole.
std::string describe(const DataSet& data, std::vector<std::string> reports) {
    std::vector<MessageKey> keys;
    for (const auto& [key, frames] : data.frames) keys.push_back(key);
    // Sorted so that two data sets with equal content give equal text whatever order their maps
    // iterate in.
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const MessageKey key : keys) {
        text += "key " + std::to_string(key) + ":";
        for (const CanFrame& f : data.frames.at(key)) {
            char frame[96];
            // The time is written as its 64 bits in hex, 1.0 as 3ff0000000000000, so even a
            // difference in the last place makes the texts unequal. A rounded decimal could hide
            // it.
            std::snprintf(frame, sizeof frame, " %016llx/%x/%u/%u/%u/",
                          static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(f.time)),
                          f.id, f.channel, f.dlc, static_cast<unsigned>(f.flags));
            text += frame;
            std::uint8_t scratch[in_frame_bytes];
            // Goes through the payload store, so frames longer than 8 bytes are compared by their
            // bytes and not by where those are stored.
            for (const std::uint8_t b : frame_bytes(f, payload_store(data, key), scratch)) {
                std::snprintf(frame, sizeof frame, "%02x", b);
                text += frame;
            }
        }
        text += "\n";
    }
    for (const ErrorFrameRecord& e : data.error_frames) {
        char error[64];
        std::snprintf(error, sizeof error, "error %016llx %u %u\n",
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(e.time)), e.channel, e.ecc);
        text += error;
    }
    text += "skipped " + std::to_string(data.skipped_lines) + "\n";
    // Sorts this function's own copy. The order of the reports is thereby left out of the
    // comparison, but their text and number still count. Error frames, in contrast, are compared
    // in their stored order.
    std::sort(reports.begin(), reports.end());
    for (const std::string& r : reports) text += "report " + r + "\n";
    return text;
}

// The text readers read a file's chunks with pread, a window of whole lines at a time: they must
// find what they find in the mapped text, whatever line a window ends in, with lines longer than
// a window, relative time stamps carried across chunks, and reports.
TEST_F(ReaderFiles, ReadingTheFileFindsWhatTheTextHolds) {
    using InPlace = std::function<support::Result<DataSet>(std::string_view, std::size_t, const dbc::Database&,
                                                           const DecodeOptions&)>;
    struct Case {
        const char* what;
        std::string header;
        std::vector<std::string> lines;  // drawn at random
        InPlace in_place;
    };
    const std::string long_line = std::string(300000, 'x');
    // Each set mixes lines for frames and error frames with lines the reader cannot use. In the
    // relative log any line lost or read twice at a window's edge would also shift the times of
    // the frames after it.
    const std::vector<Case> cases = {
        {"Vector ASC, relative",
         "date Sam M\xC3\xA4r 18 14:03:27.571 2023\r\nbase dec  timestamps relative\r\n",
         {"   0.001000 1  291             Rx   d 2 16 255  Length = 238000 BitCount = 122 ID = "
          "291\r\n",
          "   0.000500 1  4660x           Tx   d 1 7\r\n", "   0.001000 1  ErrorFrame\r\n",
          "   0.000300 2  291  Engine     Rx   d 2 1 2\r\n", "not a line of the log\r\n", "\r\n"},
         [](auto&&... a) { return vector_asc::decode(a...); }},
        {"PCAN-View 2.1",
         ";$FILEVERSION=2.1\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n",
         {"      1      1000.000 DT  1     0123 Rx -  2    01 02\r\n",
          "      2      1000.500 DT  2 00001234 Rx -  1    FF\r\n",
          "      3      1001.000 ER  1   -   Rx -  5 00 00 00 00 00\r\n", "garbage\r\n"},
         [](auto&&... a) { return trc::decode(a...); }},
        {"candump -l",
         "",
         {"(1678828360.100000) can0 123#1020\n", "(1678828360.200000) can0 00001234#FF\n",
          "(1678828360.400000) can0 20000004#0004000000000000\n",
          "(1678828361.000000) can1 123#R\n", "# a comment\n", "(1678828361.500000) can1 12#R\n"},
         [](auto&&... a) { return candump::decode(a...); }},
    };
    const std::size_t threads = support::usable_processors();
    for (const Case& c : cases) {
        // A fixed seed, and a generator whose sequence the standard lays down, give the same log
        // on each run, so a failure can be repeated.
        std::mt19937 random(7);
        std::string content = c.header;
        for (int i = 0; i < 40000; ++i) {
            content += c.lines[random() % c.lines.size()];
            // The long lines hold no frame. They are placed near the start, in the first quarter
            // and in the last, so they meet windows at different places in the file.
            if (i == 50 || i == 9000 || i == 30000) content += long_line + "\n";
        }
        // Cuts the line feed alone; in the CRLF formats the carriage return stays as the last byte
        // of the file.
        content += c.lines.front().substr(0, c.lines.front().size() - 1);  // the last line has no line feed

        Reports from_file;
        DecodeOptions options;
        options.reports = &from_file;
        const auto read = decode(write(content), db_, options);
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error();
        // A second collector, because the reports of the two runs are compared with each other.
        // The options are otherwise the same for both.
        Reports in_text;
        options.reports = &in_text;
        // The same content decoded in place is the yardstick, with as many threads as there are
        // usable processors.
        const auto expected = c.in_place(content, threads, db_, options);
        ASSERT_TRUE(expected.ok()) << c.what << ": " << expected.error();
        // Two empty results would compare equal, so the yardstick itself must hold several keys
        // and more skipped lines than the three long ones.
        EXPECT_GT(expected->frames.size(), 1u) << c.what;
        EXPECT_GT(expected->skipped_lines, 3u) << c.what;
        EXPECT_EQ(describe(*read, from_file.lines), describe(*expected, in_text.lines)) << c.what;
    }
}

// Logs of 60000 frames of key 291 in each format, long enough to be read in several pieces.
std::vector<std::string> long_logs() {
    std::string decimal = "date Tue Mar 14 09:12:40 pm 2023\r\n";
    std::string asc = "date Tue Mar 14 09:12:40.000 pm 2023\nbase hex  timestamps absolute\n";
    std::string trc = ";$FILEVERSION=2.1\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n";
    std::string candump;
    std::string stream;
    // Each log holds the same message in its own notation: 291 in decimal is 123 in hex, and
    // 0x0201 is the bytes 1 and 2, lowest first. That lets the tests below expect key 291 and the
    // same count from each format.
    for (unsigned i = 0; i < 60000; ++i) {
        decimal += "1.0 1 291 Rx D 2 1 2\r\n";
        asc += "   1.000000 1  123             Rx   d 2 01 02\n";
        trc += "      1      1000.000 DT  1     0123 Rx -  2    01 02\r\n";
        candump += "(1678828360.100000) can0 123#0102\n";
        stream += testing_blf::object(1, i, testing_blf::can_message(1, 0, 2, 291, 0x0201));
    }
    return {decimal, asc, trc, candump, testing_blf::packed(stream, 128 * 1024)};
}

TEST_F(ReaderFiles, ProgressReachesTheSizeAndCancellingStopsEveryReader) {
    for (const std::string& log : long_logs()) {
        const std::string* const content = &log;
        const fs::path path = write(*content);
        DecodeProgress progress;
        DecodeOptions options;
        options.progress = &progress;
        const auto data = decode(path, db_, options);
        ASSERT_TRUE(data.ok()) << data.error();
        EXPECT_EQ(data->frames.at(291).size(), 60000u);
        EXPECT_EQ(progress.bytes_total.load(), content->size());
        // The total is the whole file, header included, and the parsed count must end exactly
        // there, so a reader has to account also for bytes that give no frame.
        EXPECT_EQ(progress.bytes_parsed.load(), content->size()) << format_name(data->format);

        // A fresh object, so nothing carries over from the finished run. The flag is set before
        // decode starts, which makes the outcome independent of how fast the reader is; a whole
        // file decoded in spite of it fails the test.
        DecodeProgress cancelled;
        cancelled.cancel = true;
        options.progress = &cancelled;
        const auto none = decode(path, db_, options);
        ASSERT_FALSE(none.ok()) << format_name(data->format);
        EXPECT_EQ(none.error(), "Cannot decode \"" + path.string() + "\": decoding was cancelled");
    }
}

// A logger rotating its file or a copy overwriting it shrinks the file while it is read: the
// pages gone from a mapping would end the process with SIGBUS. Every reader must fail cleanly
// instead, with no data and no reports about the zeros it read where the file was.
TEST_F(ReaderFiles, FileShrunkWhileReadFailsCleanlyInEveryReader) {
    const long page = ::sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure, which the cast to an unsigned size further down would turn into
    // a huge number.
    ASSERT_GT(page, 0);
    for (const std::string& content : long_logs()) {
        struct Shrink {
            const char* what;
            // The lengths differ in what a read past the new end meets. Where whole pages are
            // gone, a mapping would fault. Where the last page stays, the missing byte merely
            // reads as zero and no signal comes, so the change has to be noticed in another way.
            std::size_t length;
        } const shrinks[] = {
            {"to nothing", 0},
            {"to half, mid-page", content.size() / 2 + 100},
            {"by one byte: the last page stays", content.size() - 1},
            {"by a page and a byte", content.size() - static_cast<std::size_t>(page) - 1},
        };
        for (const Shrink& shrink : shrinks) {
            // Written anew for each length, since the round before left its file shortened.
            const fs::path path = write(content);
            Reports reports;
            DecodeOptions options;
            options.reports = &reports;
            // The hook has to run after decode has taken note of the file's size; a file shortened
            // earlier would simply be a shorter log. It captures by reference, which is fine
            // because path and shrink outlive the call to decode.
            options.before_parsing = [&] { fs::resize_file(path, shrink.length); };
            const auto data = decode(path, db_, options);
            ASSERT_FALSE(data.ok()) << shrink.what << ", " << content.substr(0, 12);
            EXPECT_EQ(data.error(), "Cannot decode \"" + path.string() + "\": the file changed while it was read")
                << shrink.what;
            for (const std::string& line : reports.lines) {
                // A NUL in a report would mean that zeros read past the new end were taken for a
                // line. Reports are not forbidden as such.
                EXPECT_EQ(line.find('\0'), std::string::npos) << shrink.what << ": " << line;
            }
        }
        // Growing is not changing: a logger still appending leaves the part that was read whole.
        const fs::path path = write(content);
        DecodeOptions options;
        // The temporary stream closes within the hook, so the added bytes are in the file before
        // parsing goes on.
        options.before_parsing = [&] { std::ofstream(path, std::ios::app) << content.substr(0, 4096); };
        const auto data = decode(path, db_, options);
        ASSERT_TRUE(data.ok()) << data.error();
        // The appended piece is the log's own beginning and holds further frames of key 291 in the
        // text formats. A count of exactly 60000 shows that reading stopped at the size the file
        // had at first.
        EXPECT_EQ(data->frames.at(291).size(), 60000u);
    }
}

}  // namespace
}  // namespace trovo
