// A J1939 log decoded with a J1939 DBC: frames filed by parameter group once per source, whatever
// their priority; transport-protocol sessions put together into frames of their group; the
// packets themselves still there; the dropped sessions said once.
#include <libtrovo/decode.hpp>
#include <libtrovo/j1939.hpp>

#include "collected_reports.hpp"

#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

// EEC1 (PGN 61444) and EC1 (PGN 65251, 40 bytes: sent by transport protocol); node Engine at 0.
const std::string database =
    "VERSION \"\"\n"
    "BU_: Engine\n"
    "BO_ 2364540158 EEC1: 8 Engine\n"
    " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Vector__XXX\n"
    "BO_ 2566841342 EC1: 40 Engine\n"
    " SG_ LastByte : 312|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
    "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
    "BA_DEF_ BU_ \"NmStationAddress\" HEX 0 255;\n"
    "BA_DEF_DEF_ \"VFrameFormat\" \"ExtendedCAN\";\n"
    "BA_ \"VFrameFormat\" BO_ 2364540158 3;\n"
    "BA_ \"VFrameFormat\" BO_ 2566841342 3;\n"
    "BA_ \"NmStationAddress\" BU_ Engine 0;\n";

// candump -l lines: EEC1 from source 0 at priorities 3 and 6, and from source 1; a BAM of EC1 from
// source 0 (6 packets, 40 bytes), and one from source 1 that loses a packet.
std::string log_text() {
    std::string text;
    const auto line = [&text](double time, const char* id, const std::string& data) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "(%.6f)", 1600000000.0 + time);
        text += std::string(stamp) + " can0 " + id + "#" + data + "\n";
    };
    line(0.00, "0CF00400", "0000001027000000");  // 0x2710 / 8 = 1250 rpm
    line(0.01, "18F00400", "0000002027000000");  // 0x2720 at priority 6
    line(0.02, "0CF00401", "0000003027000000");
    line(0.10, "1CECFF00", "20280006FFE3FE00");  // BAM: 40 bytes, 6 packets, PGN 0xFEE3
    for (int n = 1; n <= 6; ++n) {
        char data[17];
        std::snprintf(data, sizeof data, "%02X%02X%02X%02X%02X%02X%02X%02X", n, 7 * n - 6,
                      7 * n - 5, 7 * n - 4, 7 * n - 3, 7 * n - 2, 7 * n - 1, 7 * n);
        line(0.10 + 0.05 * n, "1CEBFF00", data);
    }
    line(0.50, "1CECFF01", "20280006FFE3FE00");
    line(0.55, "1CEBFF01", "0101020304050607");
    line(0.60, "1CEBFF01", "0301020304050607");  // packet 2 lost
    return text;
}

TEST(J1939Decode, FilesBySourceAndPutsTransportSessionsTogether) {
    const fs::path path =
        fs::temp_directory_path() / ("libtrovo_j1939_" + std::to_string(::getpid()) + ".log");
    std::ofstream(path) << log_text();
    const auto db = dbc::parse(database);
    ASSERT_TRUE(db.ok()) << db.error();
    testing_reports::CollectedReports reports;
    DecodeOptions options;
    options.missing_attributes = MissingAttributes::UseBuiltIns;
    options.reports = &reports;
    const auto data = decode(path, *db, options);
    fs::remove(path);
    ASSERT_TRUE(data.ok()) << data.error();

    // EEC1: one key per source, the DBC's priority; both priorities of source 0 in one series.
    const std::uint32_t eec1_source_0 = j1939::extended_flag | 0x0CF00400;
    const std::uint32_t eec1_source_1 = j1939::extended_flag | 0x0CF00401;
    ASSERT_EQ(data->frames.at(eec1_source_0).size(), 2u);
    EXPECT_EQ(data->frames.at(eec1_source_0)[1].id, j1939::extended_flag | 0x18F00400u)
        << "its own identifier";
    EXPECT_EQ(data->frames.at(eec1_source_1).size(), 1u);
    EXPECT_FALSE(data->frames.contains(j1939::extended_flag | 0x18F00400))
        << "not a series of its own";
    const MessageMetadata& engine = data->metadata.at(eec1_source_0);
    EXPECT_EQ(engine.name, "EEC1");
    EXPECT_EQ(engine.frame_format, "J1939PG")
        << "the DBC message's attributes, not those of the key it is filed under";
    ASSERT_TRUE(engine.j1939);
    EXPECT_EQ(engine.j1939->pgn, 61444u);
    EXPECT_EQ(engine.j1939->source, 0);
    EXPECT_EQ(engine.j1939->source_name, "Engine");
    EXPECT_EQ(data->metadata.at(eec1_source_1).j1939->source_name, "");
    EXPECT_FALSE(data->unknown_ids.contains(eec1_source_0));

    // EC1 put together from source 0's BAM, stamped with its last packet.
    const std::uint32_t ec1_source_0 = j1939::extended_flag | 0x18FEE300;
    ASSERT_EQ(data->frames.at(ec1_source_0).size(), 1u);
    const CanFrame& ec1 = data->frames.at(ec1_source_0)[0];
    EXPECT_DOUBLE_EQ(ec1.time, 0.40);
    EXPECT_EQ(ec1.dlc, 40);
    std::uint8_t scratch[in_frame_bytes];
    const auto bytes = frame_bytes(ec1, payload_store(*data, ec1_source_0), scratch);
    ASSERT_EQ(bytes.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], i + 1) << i;
    EXPECT_EQ(data->metadata.at(ec1_source_0).name, "EC1");
    EXPECT_FALSE(data->frames.contains(j1939::extended_flag | 0x18FEE301))
        << "source 1's session was dropped";

    // The packets stay visible as their own identifiers.
    EXPECT_EQ(data->frames.at(j1939::extended_flag | 0x1CEBFF00).size(), 6u);
    EXPECT_EQ(data->transport, (TransportCounts{.complete = 1, .lost_packet = 1}));
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(
        reports.lines[0],
        "J1939 transport protocol: 1 message put together, 1 session dropped (1 lost a packet)");
    EXPECT_EQ(data->notes, reports.lines);
}

}  // namespace
}  // namespace trovo
