// J1939 frames match DBC messages by parameter group: whatever their priority and source, in PDU1
// format by destination only where the DBC names one, and only for messages the DBC (or the
// reader's choice) makes J1939.
#include "j1939/matcher.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/j1939.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace trovo::j1939 {
namespace {

dbc::Database parse_ok(const std::string& text) {
    auto db = dbc::parse(text);
    EXPECT_TRUE(db.ok()) << db.error();
    return db.ok() ? std::move(db).value() : dbc::Database{};
}

// EEC1 (PDU2, 0x0CF004FE), a PDU1 request to any destination (0x18EAFFFE), a PDU1 message for
// destination 0x17 only (0x18EF17FE), a plain extended message not marked J1939 (0x18FF0001) and a
// standard one. Node "Engine" has source address 0, "Cab" 23, "Gateway" only the default.
const std::string database =
    "VERSION \"\"\n"
    "BU_: Engine Cab Gateway\n"
    "BO_ 2364540158 EEC1: 8 Engine\n"
    " SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Vector__XXX\n"
    "BO_ 2565537790 Request: 3 Cab\n"
    "BO_ 2565806078 ToCab: 8 Engine\n"
    "BO_ 2566848513 Plain: 8 Engine\n"
    "BO_ 256 Standard: 8 Engine\n"
    "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
    "BA_DEF_ BU_ \"NmStationAddress\" HEX 0 255;\n"
    "BA_DEF_DEF_ \"VFrameFormat\" \"StandardCAN\";\n"
    "BA_DEF_DEF_ \"NmStationAddress\" 1;\n"
    "BA_ \"NmStationAddress\" BU_ Engine 0;\n"
    "BA_ \"NmStationAddress\" BU_ Cab 23;\n"
    "BA_ \"VFrameFormat\" BO_ 2364540158 3;\n"
    "BA_ \"VFrameFormat\" BO_ 2565537790 3;\n"
    "BA_ \"VFrameFormat\" BO_ 2565806078 3;\n"
    "BA_ \"VFrameFormat\" BO_ 2566848513 1;\n";

constexpr std::uint32_t ext = extended_flag;

TEST(J1939Matcher, ByParameterGroupPerSourceAndDestinationOnlyWhereTheDbcNamesOne) {
    const dbc::Database db = parse_ok(database);
    const Matcher matcher(db, false);
    ASSERT_FALSE(matcher.empty());
    const struct {
        const char* what;
        std::uint32_t key;
        std::optional<std::uint32_t> filed;
    } cases[] = {
        {"the DBC's own identifier", ext | 0x0CF004FE, ext | 0x0CF004FE},
        {"another source", ext | 0x0CF00400, ext | 0x0CF00400},
        {"another priority: the DBC's", ext | 0x18F00400, ext | 0x0CF00400},
        {"data page bit: another group", ext | 0x0DF00400, std::nullopt},
        {"PDU1 to any destination: the DBC's global address", ext | 0x18EA1700, ext | 0x18EAFF00},
        {"PDU1 to the global address", ext | 0x18EAFF31, ext | 0x18EAFF31},
        {"PDU1 to the destination the DBC names", ext | 0x18EF1700, ext | 0x18EF1700},
        {"PDU1 to another destination than the DBC names", ext | 0x18EF2000, std::nullopt},
        {"not marked J1939: its exact identifier only", ext | 0x18FF0001, std::nullopt},
        {"a group the DBC does not have", ext | 0x18FEF100, std::nullopt},
        {"a standard identifier", 0x100, std::nullopt},
        {"a standard key with the same low bits", 0x4FE, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto match = matcher.match(c.key);
        ASSERT_EQ(match.has_value(), c.filed.has_value()) << c.what;
        if (!match) continue;
        EXPECT_EQ(match->key, *c.filed) << c.what;
        EXPECT_EQ(match->source, static_cast<std::uint8_t>(c.key)) << c.what;
        EXPECT_EQ(match->pgn, split(c.key).pgn) << c.what;
    }
    EXPECT_EQ(matcher.node_of(0), "Engine");
    EXPECT_EQ(matcher.node_of(23), "Cab");
    EXPECT_EQ(matcher.node_of(1), "")
        << "the default is nobody's address (Gateway has none of its own)";
}

TEST(J1939Matcher, TheNetworkOrTheReaderMayMakeEveryExtendedMessageJ1939) {
    // The transport-protocol demo marks its 40-byte message ExtendedCAN and says nothing of J1939.
    const std::string tp =
        "VERSION \"\"\n"
        "BO_ 2566841342 EC1: 40 Vector__XXX\n"
        "BO_ 256 Standard: 8 Vector__XXX\n"
        "BA_DEF_ BO_ \"VFrameFormat\" ENUM "
        "\"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\",\"ExtendedCAN_FD\","
        "\"J1939PG\";\n"
        "BA_DEF_ \"ProtocolType\" STRING ;\n"
        "BA_DEF_DEF_ \"VFrameFormat\" \"\";\n"
        "BA_DEF_DEF_ \"ProtocolType\" \"J1939PG\";\n"
        "BA_ \"ProtocolType\" \"\";\n"
        "BA_ \"VFrameFormat\" BO_ 2566841342 1;\n";
    const dbc::Database db = parse_ok(tp);
    EXPECT_TRUE(Matcher(db, false).empty());
    const Matcher read_as_j1939(db, true);
    EXPECT_EQ(read_as_j1939.match(ext | 0x18FEE300)->key, ext | 0x18FEE300);
    EXPECT_FALSE(read_as_j1939.match(0x100)) << "standard messages keep their identifier";

    dbc::Database network = db;
    for (dbc::AttributeAssignment& a : network.attribute_values) {
        if (a.name == "ProtocolType") a.value = std::string("J1939");
    }
    EXPECT_FALSE(Matcher(network, false).empty())
        << "a J1939 network makes its extended messages J1939";
}

}  // namespace
}  // namespace trovo::j1939
