// A database built in code, as a user defines signals on the spot, saved with dbc::write_dbc and
// read by an independent tool (Debian's python3-canmatrix): the same frames and signals, and
// decoding the same payloads gives the values trovo's own signal extraction gives.
#include "log_fixture.hpp"

#include <dbc/writer.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace trovo_cli_testing;
namespace fs = std::filesystem;

// Multiplexing is left at its default here; user_database sets it afterwards on the signals that
// need it. The start bit is the DBC one: the least significant bit of a little-endian signal, the
// most significant bit of a big-endian one.
dbc::Signal make_signal(std::string name, std::uint64_t start, std::uint64_t size,
                        dbc::ByteOrder order, dbc::ValueType type, double factor, double offset,
                        std::string unit) {
    dbc::Signal s;
    s.name = std::move(name);
    s.start_bit = start;
    s.size = size;
    s.byte_order = order;
    s.value_type = type;
    s.factor = factor;
    s.offset = offset;
    // The same limits go on every signal, one negative and one with a fraction, so both forms of
    // number pass through the writer and are compared later.
    s.minimum = -1000;
    s.maximum = 1000.5;
    s.unit = std::move(unit);
    s.receivers = {"Logger"};
    return s;
}

constexpr auto little = dbc::ByteOrder::LittleEndian;
constexpr auto big = dbc::ByteOrder::BigEndian;
constexpr auto plain = dbc::ValueType::Unsigned;
constexpr auto sign = dbc::ValueType::Signed;
// The bare 29-bit identifier. Messages carry the extended mark in a separate field, while value
// descriptions need it merged into the number.
constexpr std::uint32_t extended_id = 0x18DAF100;

// Units and value names beyond ASCII, all within ISO 8859-1, which canmatrix reads DBC files as.
dbc::Database user_database() {
    dbc::Database db;
    db.nodes = {"Engine", "Logger"};

    dbc::Message power{"Powertrain", 0x123, false, 8, "Engine", {}};
    power.signals.push_back(make_signal("EngineSpeed", 0, 16, little, plain, 0.25, 0, "rpm"));
    // Big-endian from bit 23, the top bit of byte 2: all of byte 2, then the upper two bits of
    // byte 3.
    power.signals.push_back(make_signal("CoolantTemp", 23, 10, big, sign, 0.5, -40, "°C"));
    power.signals.push_back(make_signal("Torque", 32, 12, little, sign, 0.1, 0, "N·m"));
    // Bit 59 is bit 3 of byte 7, so the four bits are the low half of that byte.
    power.signals.push_back(make_signal("Gear", 59, 4, big, plain, 1, 0, ""));
    db.messages.push_back(power);

    dbc::Message diagnostics{"Diagnostics", extended_id, true, 8, "Engine", {}};
    dbc::Signal page = make_signal("Page", 0, 8, little, plain, 1, 0, "");
    page.multiplexer.kind = dbc::Multiplexer::Kind::Multiplexor;
    diagnostics.signals.push_back(page);
    // Takes the signal by value and returns the changed copy, so it can wrap a make_signal call
    // directly.
    const auto multiplexed = [](dbc::Signal s, std::uint64_t value) {
        s.multiplexer = {dbc::Multiplexer::Kind::Multiplexed, value};
        return s;
    };
    diagnostics.signals.push_back(
        multiplexed(make_signal("Voltage", 8, 16, little, plain, 0.001, 0, "V"), 0));
    // Big-endian from bit 31, so it fills bytes 3 and 4. State on page 1 reuses byte 4, as
    // Pressure reuses the bits of Voltage: only the page tells which reading applies.
    diagnostics.signals.push_back(
        multiplexed(make_signal("Current", 31, 16, big, sign, 0.01, 0, "A"), 0));
    diagnostics.signals.push_back(
        multiplexed(make_signal("Pressure", 8, 16, little, plain, 0.01, 1, "bar"), 1));
    diagnostics.signals.push_back(
        multiplexed(make_signal("State", 39, 8, big, plain, 1, 0, "µm/s²"), 1));
    db.messages.push_back(diagnostics);

    dbc::Message sensors{"Sensors", 0x200, false, 8, "Engine", {}};
    sensors.signals.push_back(make_signal("Ratio", 0, 32, little, sign, 1, 0, ""));
    sensors.signals.push_back(make_signal("Flow", 39, 32, big, sign, 1, 0, "l/min"));
    db.messages.push_back(sensors);
    // Type 1 marks a 32-bit IEEE float in a DBC file. It is kept beside the signals, which
    // themselves still say signed integer with factor 1 and offset 0.
    db.signal_value_types = {{0x200, "Ratio", 1}, {0x200, "Flow", 1}};

    db.value_descriptions.push_back(
        {false, 0x123, "Gear", "", {{0, "Neutral"}, {1, "Erster Gang"}}});
    // The extended flag must be in the identifier here, or the entry would name a standard frame
    // instead of Diagnostics.
    db.value_descriptions.push_back({false,
                                     extended_id | dbc::extended_flag,
                                     "State",
                                     "",
                                     {{0, "Bereit"}, {3, "Übertemperatur"}}});
    // The quotes inside the text are also what delimits strings in a DBC file, so this exercises
    // the writer's quoting.
    db.comments.push_back(
        {dbc::Comment::Target::Message, "", 0x123, "", "", "Made \"on the spot\""});
    return db;
}

// A candump -l log of every message with payloads from a fixed generator; the multiplexor takes
// the values 0, 1 and 2 (which selects nothing), and the floats are kept below 2 in magnitude,
// never NaN (which JSON cannot carry).
std::string payload_log() {
    // An xorshift generator with a fixed start, so every run decodes the same payloads. The start
    // must not be zero, since shifts and exclusive-ors of zero stay zero.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::string log;
    char line[64];
    for (int i = 0; i < 60; ++i) {
        for (const std::string id : {"123", "18DAF100", "200"}) {
            std::uint64_t data = next();  // byte n in bits 8n..8n+7
            // Byte 0 holds Page, so only the lowest eight bits are replaced. Over 60 rounds i % 3
            // gives each of 0, 1 and 2 twenty times, which the expected value counts rely on.
            if (id == "18DAF100")
                data = (data & ~std::uint64_t{0xFF}) | static_cast<std::uint64_t>(i % 3);
            // Bit 30 is the top exponent bit of Ratio. Flow is big-endian from byte 4, so its top
            // exponent bit is bit 6 of that byte, bit 38 here. Without it the exponent field is at
            // most 127, which rules out infinities and NaN.
            if (id == "200") data &= ~((std::uint64_t{1} << 30) | (std::uint64_t{1} << 38));
            // The fraction is in microseconds, so rounds are 1 ms apart: i = 5 prints .005000. The
            // three frames of a round share one time stamp.
            std::snprintf(line, sizeof line, "(1700000000.%06d) can0 %s#", 1000 * i, id.c_str());
            log += line;
            for (int byte = 0; byte < 8; ++byte) {
                // The shift binds tighter than the mask, so byte 0 is printed first, from the
                // lowest eight bits.
                std::snprintf(line, sizeof line, "%02X",
                              static_cast<unsigned>(data >> (8 * byte) & 0xFF));
                log += line;
            }
            log += '\n';
        }
    }
    return log;
}

// Checks the written file in two stages: first the structure against the database in memory, then
// the values decoded from one log by both programs. The scripts' standard error is discarded; if
// one prints nothing, parsing its output throws and the test fails.
TEST(WrittenDbc, CanmatrixReadsWhatWeWrite) {
    if (!python_has("can, canmatrix")) GTEST_SKIP() << "python3-can or python3-canmatrix missing";
    const fs::path dir = temporary_dir("written_dbc");
    const dbc::Database db = user_database();
    const std::string dbc_path = (dir / "user.dbc").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // another process opens it.
    std::ofstream(dbc_path, std::ios::binary) << dbc::write_dbc(db);

    // The structure as canmatrix reads it.
    const nlohmann::json frames = nlohmann::json::parse(
        output_of("/usr/bin/python3 " TROVO_CLI_TESTS_DIR "/canmatrix_dump.py " +
                  shell_quoted(dbc_path) + " 2>/dev/null"));
    // Must stop the test on a mismatch, because the loop indexes both lists by the same position.
    // Order is therefore checked too.
    ASSERT_EQ(frames.size(), db.messages.size());
    for (std::size_t m = 0; m < db.messages.size(); ++m) {
        const dbc::Message& message = db.messages[m];
        const nlohmann::json& frame = frames[m];
        SCOPED_TRACE(message.name);
        EXPECT_EQ(frame["name"], message.name);
        EXPECT_EQ(frame["id"], message.id);
        EXPECT_EQ(frame["extended"], message.extended);
        EXPECT_EQ(frame["size"], message.size);
        ASSERT_EQ(frame["signals"].size(), message.signals.size());
        for (std::size_t i = 0; i < message.signals.size(); ++i) {
            const dbc::Signal& s = message.signals[i];
            const nlohmann::json& theirs = frame["signals"][i];
            SCOPED_TRACE(s.name);
            EXPECT_EQ(theirs["name"], s.name);
            const bool is_little = s.byte_order == dbc::ByteOrder::LittleEndian;
            EXPECT_EQ(theirs["little_endian"], is_little);
            EXPECT_EQ(theirs["dbc_start_bit"], s.start_bit);
            // canmatrix keeps a big-endian signal's start as MSB0: bit 7 of byte 0 is 0.
            const std::uint64_t msb0 = s.start_bit / 8 * 8 + 7 - s.start_bit % 8;
            // For Gear, which starts at 59, msb0 is 56 + 7 - 3 = 60; for CoolantTemp, 23 becomes
            // 16 + 7 - 7 = 16.
            EXPECT_EQ(theirs["start_bit"], is_little ? s.start_bit : msb0);
            EXPECT_EQ(theirs["size"], s.size);
            EXPECT_EQ(theirs["signed"], s.value_type == dbc::ValueType::Signed);
            // Sensors is the one message whose signals are listed in signal_value_types.
            EXPECT_EQ(theirs["float"], message.name == "Sensors");
            EXPECT_EQ(theirs["factor"], s.factor);
            EXPECT_EQ(theirs["offset"], s.offset);
            EXPECT_EQ(theirs["min"], s.minimum);
            EXPECT_EQ(theirs["max"], s.maximum);
            EXPECT_EQ(theirs["unit"], s.unit);
            switch (s.multiplexer.kind) {
                case dbc::Multiplexer::Kind::None:
                    EXPECT_TRUE(theirs["multiplex"].is_null());
                    break;
                case dbc::Multiplexer::Kind::Multiplexor:
                    EXPECT_EQ(theirs["multiplex"], "Multiplexor");
                    break;
                default: EXPECT_EQ(theirs["multiplex"], s.multiplexer.switch_value); break;
            }
            std::map<std::string, std::string> values;
            for (const dbc::ValueDescriptions& v : db.value_descriptions) {
                // Matching by signal name alone is enough because no two messages of this database
                // share one. A signal without descriptions expects an empty map.
                if (v.signal != s.name) continue;
                for (const auto& d : v.descriptions) values[std::to_string(d.value)] = d.text;
            }
            EXPECT_EQ(theirs["values"].get<decltype(values)>(), values);
        }
    }

    // The same payloads decoded by canmatrix and by trovo export (built-in attribute defaults:
    // the database has none of its own).
    const std::string log = (dir / "payloads.log").string();
    std::ofstream(log, std::ios::binary) << payload_log();
    for (const dbc::Message& message : db.messages) {
        SCOPED_TRACE(message.name);
        const nlohmann::json expected = nlohmann::json::parse(
            output_of("/usr/bin/python3 " TROVO_CLI_TESTS_DIR "/canmatrix_decode.py " +
                      shell_quoted(dbc_path) + " " + shell_quoted(log) + " " + message.name +
                      " 2>/dev/null"));
        std::vector<std::string> args = {"export", dbc_path, log, "--default-attributes"};
        for (const dbc::Signal& s : message.signals) args.push_back(message.name + "." + s.name);
        const ProcessRun run = run_trovo(args);
        ASSERT_EQ(run.status, 0) << run.err;
        std::map<std::string, std::vector<double>> ours;
        const std::vector<std::string> lines = lines_of(run.out);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // Each line starts with the message and signal names: for "Powertrain.Gear," the name
            // begins at 11 and has 15 - 10 - 1 = 4 characters.
            const std::string name =
                line.substr(message.name.size() + 1, line.find(',') - message.name.size() - 1);
            ours[name].push_back(std::strtod(line.substr(line.rfind(',') + 1).c_str(), nullptr));
        }
        for (const dbc::Signal& s : message.signals) {
            SCOPED_TRACE(s.name);
            const std::vector<double> theirs = expected.at(s.name).get<std::vector<double>>();
            // A signal absent from the export yields an empty list here, which the count below
            // then reports.
            const std::vector<double>& values = ours[s.name];
            // 60 frames; a multiplexed signal in those whose multiplexor selects it.
            EXPECT_EQ(values.size(),
                      s.multiplexer.kind == dbc::Multiplexer::Kind::Multiplexed ? 20u : 60u);
            // Guards the indexing of theirs; values are paired by position.
            ASSERT_EQ(values.size(), theirs.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                double value = values[i];
                if (message.name == "Sensors") {
                    // trovo's extraction reads SIG_VALTYPE_ floats as the raw integer (factor 1,
                    // offset 0): compared as the float those bits are.
                    const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
                    // The raw integer 1065353216 is 0x3F800000, which is 1.0. Negative values went
                    // through a signed 64-bit integer first, since converting a negative double
                    // straight to an unsigned type is undefined.
                    value = static_cast<double>(std::bit_cast<float>(bits));
                    if (std::isnan(value) && std::isnan(theirs[i])) continue;
                    // Exact equality is right here: nothing is scaled, and every float fits a
                    // double.
                    EXPECT_EQ(value, theirs[i]) << "frame " << i;
                    continue;
                }
                // canmatrix scales in decimal arithmetic, trovo in two rounded double steps.
                EXPECT_NEAR(value, theirs[i], 1e-9 * std::max(1.0, std::fabs(theirs[i])))
                    << "frame " << i;
            }
        }
    }
    // A failed ASSERT returns earlier and leaves the folder behind.
    fs::remove_all(dir);
}

}  // namespace
