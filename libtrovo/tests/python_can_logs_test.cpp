// Logs written by python-can (Debian's python3-can, an independent implementation of each format)
// decode frame for frame, CAN FD frames of up to 64 bytes with their flags, to what python-can
// itself reads back from them.
#include <libtrovo/decode.hpp>

#include "collected_reports.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

using NoReports = testing_reports::CollectedReports;

struct Expected {
    double time;
    std::uint8_t channel;
    std::vector<std::uint8_t> bytes;
    FrameFlags flags;
};

struct Case {
    const char* format;      // the script's name for it
    LogFormat decoded_as;
    int channel_offset;      // our channel minus python-can's (it counts BLF and ASC channels from 0)
    // python-can adds and subtracts a Unix start time in floating point, or divides a rounded
    // millisecond value by 1000; our times are the written decimals rounded once.
    double time_tolerance;
    bool relative_to_first;  // our times count from the first line
};

TEST(PythonCanLogs, DecodeFrameForFrameAsPythonCanReadsThem) {
    if (std::system("/usr/bin/python3 -c 'import can' 2>/dev/null") != 0) GTEST_SKIP() << "python3-can missing";
    const fs::path dir = fs::temp_directory_path() / ("libtrovo_python_can_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const dbc::Database db = testing_dbc::small_database();
    const std::vector<Case> cases = {
        {"asc", LogFormat::Asc, 1, 0.0, false},
        {"blf", LogFormat::Blf, 1, 1e-6, false},
        {"blf-plain", LogFormat::Blf, 1, 1e-6, false},
        {"trc", LogFormat::Trc, 0, 1e-12, false},
        {"trc-1.0", LogFormat::Trc, 0, 1e-12, false},
        {"candump", LogFormat::Candump, 0, 1e-6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const fs::path log = dir / (std::string("log.") + c.format);
        const fs::path json = dir / "read_back.json";
        const std::string command = "/usr/bin/python3 " TROVO_LIBTROVO_TESTS_DIR "/python_can_logs.py " +
                                    std::string(c.format) + " " + log.string() + " > " + json.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const nlohmann::json messages = nlohmann::json::parse(std::ifstream(json));

        NoReports reports;
        DecodeOptions options;
        options.reports = &reports;
        const auto decoded = decode(log, db, options);
        ASSERT_TRUE(decoded.ok()) << decoded.error();

        // Identifiers the database does not know are filed per channel in a log of several.
        std::map<MessageKey, std::vector<Expected>> expected;
        std::vector<double> expected_errors;
        const double first = messages.at(0).at("time").get<double>();
        for (const auto& m : messages) {
            const double time = m.at("time").get<double>() - (c.relative_to_first ? first : 0.0);
            if (m.at("error").get<bool>()) {
                expected_errors.push_back(time);
                continue;
            }
            if (m.at("remote").get<bool>()) continue;
            const auto bytes = m.at("data").get<std::vector<std::uint8_t>>();
            FrameFlags flags = m.at("fd").get<bool>() ? FrameFlags::Fd : FrameFlags::None;
            if (m.at("brs").get<bool>()) flags = flags | FrameFlags::BitRateSwitch;
            const auto id = m.at("id").get<std::uint32_t>();
            const std::uint32_t identifier = m.at("extended").get<bool>() ? id | 0x80000000u : id;
            const auto channel =
                static_cast<std::uint8_t>(m.at("channel").get<int>() + c.channel_offset);
            const MessageKey per_channel = message_key(identifier, channel);
            expected[decoded->frames.contains(per_channel) ? per_channel : identifier].push_back(
                {time, channel, bytes, flags});
        }
        EXPECT_EQ(decoded->format, c.decoded_as);
        EXPECT_EQ(decoded->skipped_lines, 0u);
        EXPECT_TRUE(decoded->notes.empty());
        ASSERT_EQ(decoded->frames.size(), expected.size());
        for (const auto& [key, frames] : expected) {
            ASSERT_EQ(decoded->frames.count(key), 1u) << key;
            const FrameSequence& got = decoded->frames.at(key);
            ASSERT_EQ(got.size(), frames.size()) << key;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                SCOPED_TRACE("key " + std::to_string(key) + " frame " + std::to_string(i));
                EXPECT_NEAR(got[i].time, frames[i].time, c.time_tolerance);
                EXPECT_EQ(got[i].channel, frames[i].channel);
                std::uint8_t scratch[in_frame_bytes];
                const auto bytes = frame_bytes(got[i], payload_store(*decoded, key), scratch);
                EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), frames[i].bytes);
                EXPECT_EQ(got[i].flags, frames[i].flags);
                EXPECT_EQ(got[i].id, identifier_of(key));
            }
        }
        ASSERT_EQ(decoded->error_frames.size(), expected_errors.size());
        for (std::size_t i = 0; i < expected_errors.size(); ++i) {
            EXPECT_NEAR(decoded->error_frames[i].time, expected_errors[i], c.time_tolerance);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace trovo
