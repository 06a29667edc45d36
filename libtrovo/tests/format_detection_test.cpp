// Which reader a file goes to, decided from its first bytes: the decimal dialect keeps every file
// it reads, the other readers get what it refuses or a file whose first frames are another tool's.
#include <libtrovo/decode.hpp>

#include "collected_reports.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

using Reports = testing_reports::CollectedReports;

TEST(FormatDetection, FromTheContent) {
    struct Case {
        const char* what;
        std::string content;
        std::optional<LogFormat> format;  // none: the decode fails
        std::size_t frames;
    };
    const std::string decimal_header = "date Tue Mar 14 09:12:40 pm 2023\r\n";
    const std::vector<Case> cases = {
        {"decimal", decimal_header + "base dec  timestamps absolute\r\n1.0 1 291 Rx D 1 1\r\n",
         LogFormat::AscDecimal, 1},
        {"decimal without frames", decimal_header + "end of log\r\n", LogFormat::AscDecimal, 0},
        {"decimal frame first, Vector line later", decimal_header + "1.0 1 291 Rx D 1 1\r\n1.1 1 123 Rx d 1 01\r\n",
         LogFormat::AscDecimal, 1},
        {"Vector ASC whose header has whole seconds",
         decimal_header + "base hex  timestamps absolute\r\n   0.1 1  123  Rx   d 1 01\r\n1.0 1 291 Rx D 1 1\r\n",
         LogFormat::Asc, 1},
        {"Vector ASC, milliseconds, LF",
         "date Tue Mar 14 09:12:40.123 pm 2023\nbase hex  timestamps absolute\n   0.1 1  123  Rx   d 1 01\n",
         LogFormat::Asc, 1},
        {"Vector ASC without a header", "   0.1 1  123  Rx   d 1 01\n", LogFormat::Asc, 1},
        {"Vector ASC, header only", "date Tue Mar 14 09:12:40.123 pm 2023\nbase hex timestamps absolute\n",
         LogFormat::Asc, 0},
        {"candump", "(1436509052.249713) vcan0 044#2A366C2BBA\n", LogFormat::Candump, 1},
        {"trace 2.1", ";$FILEVERSION=2.1\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n  1  1.5 DT 1 0123 Rx - 0\r\n",
         LogFormat::Trc, 1},
        {"trace 1.0", ";###\r\n     1)      1841  0001  0\r\n", LogFormat::Trc, 1},
        {"BLF", std::string("LOGG\x48\0\0\0", 8) + std::string(64, '\0'), LogFormat::Blf, 0},
        // What the decimal dialect refuses and no other reader takes fails with its reason.
        {"decimal with LF only", "date Tue Mar 14 09:12:40 pm 2023\n1.0 1 291 Rx D 0\n", std::nullopt, 0},
        {"a comment", "; hello\n", std::nullopt, 0},
        {"text", "hello\r\n", std::nullopt, 0},
    };
    const fs::path path = fs::temp_directory_path() / ("libtrovo_detect_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.content;
        Reports reports;
        DecodeOptions options;
        options.reports = &reports;
        const auto data = decode(path, testing_dbc::small_database(), options);
        ASSERT_EQ(data.ok(), c.format.has_value()) << c.what << ": " << (data ? "" : data.error());
        if (!data) continue;
        EXPECT_EQ(data->format, *c.format) << c.what;
        std::size_t frames = 0;
        for (const auto& [key, sequence] : data->frames) frames += sequence.size();
        EXPECT_EQ(frames, c.frames) << c.what;
    }
    fs::remove(path);
}

}  // namespace
}  // namespace trovo
