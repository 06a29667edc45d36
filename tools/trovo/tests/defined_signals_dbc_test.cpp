// Signals defined on an identifier's bits in the window, saved as a DBC of the user's own: an
// independent tool (Debian's python3-canmatrix) reads the same messages and signals from it, and
// the values agree three ways: the window's series of the definitions on a log decoded without
// any database, `trovo export` with the saved file loaded like any DBC (no --default-attributes:
// the file carries the four attributes), and canmatrix decoding the same payloads.
#include "log_fixture.hpp"

#include <libtrovo/decode.hpp>
#include <trovoplotter/core/app/defined_signals_dbc.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace trovo_cli_testing;
using namespace trovoplotter;
namespace fs = std::filesystem;

constexpr std::uint32_t extended = 0x80000000u;

dbc::Signal bits(std::string name, std::uint64_t start, std::uint64_t size, dbc::ByteOrder order,
                 dbc::ValueType type, double factor, double offset, std::string unit) {
    dbc::Signal s;
    s.name = std::move(name);
    s.start_bit = start;
    s.size = size;
    s.byte_order = order;
    s.value_type = type;
    s.factor = factor;
    s.offset = offset;
    s.unit = std::move(unit);
    return s;
}

DefinedSignals definitions() {
    using enum dbc::ByteOrder;
    using enum dbc::ValueType;
    DefinedSignals defined;
    // The frames of the log below are 8 bytes long, but for 0x2F0's.
    const auto define = [&defined](std::uint32_t identifier, std::optional<std::uint8_t> channel,
                                   const dbc::Signal& s) {
        defined.signals.push_back({defined.next_number++, identifier, channel,
                                   identifier == 0x2F0 ? 0u : 8u, defined_signal_metadata(s)});
    };
    define(0x1A0, std::nullopt, bits("Speed", 0, 16, LittleEndian, Unsigned, 0.01, 0, "km/h"));
    define(0x18FEF100 | extended, std::nullopt,
           bits("Load", 8, 8, LittleEndian, Unsigned, 0.4, 0, "%"));
    define(0x1A0, std::nullopt, bits("Temp", 23, 10, BigEndian, Signed, 0.5, -40, "degC"));
    define(0x1A0, 1, bits("Flag", 63, 1, LittleEndian, Unsigned, 1, 0, ""));
    // Reaching byte 9, defined without a frame length: the message becomes a CAN FD one of 12
    // bytes.
    define(0x2F0, std::nullopt, bits("Far", 79, 12, BigEndian, Unsigned, 1, 0, ""));
    return defined;
}

// A candump -l log of 0x1A0 and 0x18FEF100 (8 bytes) and 0x2F0 (12 bytes, CAN FD) with
// payloads from a fixed generator.
std::string payload_log() {
    std::uint64_t state = 0x243F6A8885A308D3u;
    const auto next_byte = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<unsigned>(state >> 56);
    };
    std::string log;
    char text[64];
    for (int i = 0; i < 40; ++i) {
        for (const auto& [id, length] : {std::pair{"1A0", 8}, {"18FEF100", 8}, {"2F0", 12}}) {
            std::snprintf(text, sizeof text, "(1700000000.%06d) can1 %s#%s", 1000 * i, id,
                          length > 8 ? "#0" : "");
            log += text;
            for (int byte = 0; byte < length; ++byte) {
                std::snprintf(text, sizeof text, "%02X", next_byte());
                log += text;
            }
            log += '\n';
        }
    }
    return log;
}

// The values of one signal in a `trovo export` CSV of several (series name, time, value).
std::map<std::string, std::vector<double>> exported_values(const std::string& csv) {
    std::map<std::string, std::vector<double>> values;
    const std::vector<std::string> lines = lines_of(csv);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        values[line.substr(0, line.find(','))].push_back(
            std::strtod(line.substr(line.rfind(',') + 1).c_str(), nullptr));
    }
    return values;
}

TEST(DefinedSignalsDbc, OtherToolsAndTheDecoderReadTheSameSignals) {
    const fs::path dir = temporary_dir("defined_signals_dbc");
    const DefinedSignals defined = definitions();
    const fs::path dbc_path = dir / "mine.dbc";
    ASSERT_TRUE(save_defined_signals(defined, dbc_path).ok());
    const fs::path log = dir / "drive.log";
    std::ofstream(log, std::ios::binary) << payload_log();

    // The window's series: the definitions on the log decoded without a database.
    trovo::DecodeOptions options;
    auto data = trovo::decode(log, trovo::Databases{}, options);
    ASSERT_TRUE(data) << data.error();
    std::map<std::string, std::vector<double>> window;
    for (const DefinedSignal& signal : defined.signals) {
        const auto series = compute_series(
            *data, defined,
            SeriesKey::values_of(NodeId::defined_signal(signal.identifier, signal.number)));
        ASSERT_TRUE(series) << signal.metadata.name;
        for (const SeriesPoint& point : series->points)
            window[signal.metadata.name].push_back(point.value);
        EXPECT_EQ(window[signal.metadata.name].size(), 40u) << signal.metadata.name;
    }

    // The saved file, loaded like any DBC.
    const std::vector<std::pair<std::string, std::string>> messages = {{"ID_1A0", "Speed"},
                                                                       {"ID_1A0", "Temp"},
                                                                       {"ID_1A0", "Flag"},
                                                                       {"ID_18FEF100x", "Load"},
                                                                       {"ID_2F0", "Far"}};
    std::vector<std::string> args = {"export", dbc_path.string(), log.string()};
    for (const auto& [message, signal] : messages) args.push_back(message + "." + signal);
    const ProcessRun run = run_trovo(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::vector<double>> exported = exported_values(run.out);
    for (const auto& [message, signal] : messages) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(exported[message + "." + signal], window[signal]);
    }

    if (!python_has("can, canmatrix")) GTEST_SKIP() << "python3-can or python3-canmatrix missing";
    const nlohmann::json frames = nlohmann::json::parse(
        output_of("/usr/bin/python3 " TROVO_CLI_TESTS_DIR "/canmatrix_dump.py " +
                  shell_quoted(dbc_path.string()) + " 2>/dev/null"));
    ASSERT_EQ(frames.size(), 3u);
    const std::map<std::string, std::tuple<unsigned, bool, unsigned, std::size_t>> expected_frames =
        {{"ID_1A0", {0x1A0, false, 8, 3}},
         {"ID_18FEF100x", {0x18FEF100, true, 8, 1}},
         {"ID_2F0", {0x2F0, false, 12, 1}}};
    for (const nlohmann::json& frame : frames) {
        const auto& [id, is_extended, size, signal_count] =
            expected_frames.at(frame["name"].get<std::string>());
        EXPECT_EQ(frame["id"], id);
        EXPECT_EQ(frame["extended"], is_extended);
        EXPECT_EQ(frame["size"], size);
        EXPECT_EQ(frame["signals"].size(), signal_count);
    }
    for (const auto& [message, signal] : messages) {
        SCOPED_TRACE(signal);
        const nlohmann::json theirs = nlohmann::json::parse(
            output_of("/usr/bin/python3 " TROVO_CLI_TESTS_DIR "/canmatrix_decode.py " +
                      shell_quoted(dbc_path.string()) + " " + shell_quoted(log.string()) + " " +
                      message + " 2>/dev/null"));
        const std::vector<double> values = theirs.at(signal).get<std::vector<double>>();
        const std::vector<double>& ours = window[signal];
        ASSERT_EQ(values.size(), ours.size());
        // canmatrix scales in decimal arithmetic, we in two rounded double steps.
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(ours[i], values[i], 1e-9 * std::max(1.0, std::fabs(values[i])))
                << "frame " << i;
    }
    fs::remove_all(dir);
}

}  // namespace
