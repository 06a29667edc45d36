// The bundled example database: what the demo log, the tree and the decoder rely on.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

// Pins down the content of the example file: its messages and keys, some varied signals, and the
// attributes used for decoding. The fixture reads the file afresh for each test, and these lookups
// return pointers into its database, or null when a name is missing. Several checks address
// signals by position, so reordering signals in the example breaks them even if the content stays
// the same.
const dbc::Message* find_message(const dbc::Database& db, std::string_view name) {
    for (const auto& message : db.messages) {
        if (message.name == name) return &message;
    }
    return nullptr;
}

// Returns the value of the first default with this name, and null if there is none, which the
// caller must rule out before using it.
const dbc::AttributeValue* default_of(const dbc::Database& db, std::string_view name) {
    for (const auto& entry : db.attribute_defaults) {
        if (entry.name == name) return &entry.value;
    }
    return nullptr;
}

class DemoDbc : public ::testing::Test {
protected:
    void SetUp() override {
        auto result = dbc::read_file(std::string(TROVO_EXAMPLES_DIR) + "/demo.dbc");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // parsed database.
        ASSERT_TRUE(result.ok()) << result.error();
        db = std::move(result).value();
    }
    dbc::Database db;
};

TEST_F(DemoDbc, MessagesAndIdentifiers) {
    EXPECT_EQ(db.nodes.size(), 3u);
    // key is the identifier with bit 31 set for an extended message: 0x8CF00400 stands for the
    // extended id 0x0CF00400.
    struct Row {
        const char* name;
        std::uint32_t key;
        bool extended;
    };
    const Row rows[] = {
        {"EngineData", 0x123, false},       {"VehicleSpeed", 0x1A0, false},
        {"BatteryStatus", 0x300, false},    {"Diagnostics", 0x400, false},
        {"EEC1", 0x8CF00400u, true},        {"CCVS1", 0x98FEF100u, true},
        {"WheelSpeeds", 0x98FF1017u, true}, {"BatteryCells", 0x310, false},
    };
    // Equal counts plus a match for each distinct name below mean that the file holds these
    // messages and no others.
    ASSERT_EQ(db.messages.size(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* message = find_message(db, row.name);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->key(), row.key);
        EXPECT_EQ(message->extended, row.extended);
    }
}

TEST_F(DemoDbc, SignalVariety) {
    const auto& engine = *find_message(db, "EngineData");
    // The name is checked first, so a changed signal order shows up here and not as a puzzling
    // unit or type.
    EXPECT_EQ(engine.signals[1].name, "EngineTemp");
    EXPECT_EQ(engine.signals[1].unit, "\u00B0C");
    EXPECT_EQ(engine.signals[1].value_type, dbc::ValueType::Signed);
    const auto& speed = find_message(db, "VehicleSpeed")->signals[0];
    EXPECT_EQ(speed.byte_order, dbc::ByteOrder::BigEndian);
    // Bit 7 is the top bit of byte 0, so this big-endian signal starts at the very beginning of
    // the data.
    EXPECT_EQ(speed.start_bit, 7u);
    EXPECT_EQ(speed.factor, 0.01);
    const auto& diag = find_message(db, "Diagnostics")->signals;
    EXPECT_EQ(diag[0].multiplexer.kind, dbc::Multiplexer::Kind::Multiplexor);
    EXPECT_EQ(diag[1].multiplexer.kind, dbc::Multiplexer::Kind::None);
    EXPECT_EQ(diag[5].multiplexer.kind, dbc::Multiplexer::Kind::Multiplexed);
    EXPECT_EQ(diag[5].multiplexer.switch_value, 1u);
    EXPECT_FALSE(db.value_tables.empty());
    EXPECT_FALSE(db.value_descriptions.empty());
    EXPECT_FALSE(db.comments.empty());
}

// Decoding needs the four defaults, each an unsigned integer literal.
TEST_F(DemoDbc, DecodingAttributes) {
    // The values are std::uint64_t so that AttributeValue takes its unsigned alternative. Variants
    // with different alternatives are unequal, so a default written as 10.0 would not match 10.
    const std::pair<const char*, std::uint64_t> defaults[] = {
        {"Frequency", 10}, {"tv_shift", 0}, {"tv_scale", 1}, {"tv_decimal_places", 2}};
    for (const auto& [name, value] : defaults) {
        SCOPED_TRACE(name);
        const auto* found = default_of(db, name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, dbc::AttributeValue{value});
    }
    // Beyond the defaults, at least one signal must have its own number of decimal places and one
    // message its own frequency. The flags gather this over all entries, and a value of another
    // kind does not count.
    bool own_decimal_places = false;
    bool own_frequency = false;
    for (const auto& entry : db.attribute_values) {
        own_decimal_places |= entry.name == "tv_decimal_places" &&
                              entry.object == dbc::AttributeObject::Signal &&
                              dbc::kind_of(entry.value) == dbc::AttributeValueKind::Uint;
        own_frequency |= entry.name == "Frequency" && entry.object == dbc::AttributeObject::Message &&
                         dbc::kind_of(entry.value) == dbc::AttributeValueKind::Uint;
    }
    EXPECT_TRUE(own_decimal_places);
    EXPECT_TRUE(own_frequency);
}

}  // namespace
