// ENUM attributes read as their labels, whatever position a file gives each label.
#include <dbc/attributes.hpp>
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Checks how a stored attribute value, or the default in its place, is turned into a label of the
// file's own enumeration. Two small databases are parsed from text and then queried by message key
// or for the whole network. A parse error is reported here and yields an empty Database, so the
// test carries on with failed expectations instead of reading a missing value.
dbc::Database parse_ok(const std::string& text) {
    auto db = dbc::parse(text);
    EXPECT_TRUE(db.ok()) << db.error();
    return db.ok() ? std::move(db).value() : dbc::Database{};
}

// The first two identifiers have bit 31 set and so are extended: 2364540158 is 0x8CF004FE and
// 2566841342 is 0x98FEE3FE.
const std::string messages =
    "VERSION \"\"\n"
    "BO_ 2364540158 EEC1: 8 Vector__XXX\n"
    "BO_ 2566841342 Big: 40 Vector__XXX\n"
    "BO_ 256 Fd: 64 Vector__XXX\n"
    "BO_ 257 Plain: 8 Vector__XXX\n";

TEST(EnumAttributes, LabelsComeFromTheFilesOwnEnumeration) {
    // Two real layouts: J1939PG is label 3 in one file and 4 in the other.
    const dbc::Database short_list =
        parse_ok(messages +
                 "BA_DEF_ BO_  \"VFrameFormat\" ENUM  "
                 "\"StandardCAN\",\"ExtendedCAN\",\"reserved\",\"J1939PG\";\n"
                 "BA_DEF_  \"ProtocolType\" STRING ;\n"
                 "BA_DEF_DEF_  \"VFrameFormat\" \"J1939PG\";\n"
                 "BA_ \"VFrameFormat\" BO_ 2364540158 3;\n"
                 "BA_ \"VFrameFormat\" BO_ 256 1;\n");
    // Position 4 is J1939PG here, and message 257 stores 9 although there are five labels.
    const dbc::Database long_list =
        parse_ok(messages +
                 "BA_DEF_ BO_  \"VFrameFormat\" ENUM  "
                 "\"StandardCAN\",\"ExtendedCAN\",\"StandardCAN_FD\",\"ExtendedCAN_FD\","
                 "\"J1939PG\";\n"
                 "BA_DEF_ \"BusType\" ENUM \"CAN\",\"CAN FD\";\n"
                 "BA_DEF_DEF_  \"VFrameFormat\" \"\";\n"
                 "BA_DEF_DEF_  \"BusType\" \"CAN\";\n"
                 "BA_ \"VFrameFormat\" BO_ 2566841342 4;\n"
                 "BA_ \"VFrameFormat\" BO_ 256 2;\n"
                 "BA_ \"VFrameFormat\" BO_ 257 9;\n"
                 "BA_ \"BusType\" 1;\n");
    // The key is the identifier as the file writes it, flag included. nullopt means that no label
    // is expected.
    const struct {
        const dbc::Database* db;
        std::uint32_t key;
        std::optional<std::string> expected;
    } cases[] = {
        {&short_list, 0x80000000u | 0x0CF004FEu, "J1939PG"},  // extended: bit 31 in the key
        {&short_list, 256, "ExtendedCAN"},
        {&short_list, 257, "J1939PG"},  // no value of its own: the default
        {&long_list, 0x80000000u | 0x18FEE3FEu, "J1939PG"},
        {&long_list, 256, "StandardCAN_FD"},
        {&long_list, 257, std::nullopt},                        // a position past the labels
        {&long_list, 0x80000000u | 0x0CF004FEu, std::nullopt},  // the default "" is no label
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dbc::message_enum_label(*c.db, "VFrameFormat", c.key), c.expected) << c.key;
    }
    EXPECT_EQ(dbc::network_enum_label(long_list, "BusType"), "CAN FD");
    // ProtocolType is defined as a STRING, so there are no labels to choose from; the attribute in
    // the next check is not defined at all.
    EXPECT_EQ(dbc::network_enum_label(short_list, "ProtocolType"), std::nullopt) << "not an ENUM";
    EXPECT_EQ(dbc::message_enum_label(short_list, "Nothing", 256), std::nullopt);
}

}  // namespace
