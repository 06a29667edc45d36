// Signal lines and message headers: each row is a snippet and the fields it must produce.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbc::ByteOrder;
using dbc::Multiplexer;
using dbc::ValueType;
using Kind = dbc::Multiplexer::Kind;

// The line is a bare SG_ statement; the test supplies the message it has to stand in.
struct SignalCase {
    const char* line;
    dbc::Signal expected;
};

// The braces fill dbc::Signal by position, so the order here has to follow the order of its
// members. The member at the end is left empty, and the Fields test does not compare it.
dbc::Signal make(std::string name, Kind kind, std::uint64_t switch_value, std::uint64_t start,
                 std::uint64_t size, ByteOrder order, ValueType type, double factor, double offset,
                 double minimum, double maximum, std::string unit,
                 std::vector<std::string> receivers) {
    return dbc::Signal{std::move(name), Multiplexer{kind, switch_value}, start, size, order, type,
                       factor, offset, minimum, maximum, std::move(unit), std::move(receivers), std::nullopt};
}

// The digit after '@' is the byte order, 1 for little endian and 0 for big endian, and the sign
// behind it is the value type, '+' for unsigned and '-' for signed. That sign is a token of its
// own: in "@1-(1E-005" it does not belong to the factor. Receivers may be split by commas, blanks
// or both, so "A,B , C D" gives four. Raw string literals keep the quotes of the unit readable.
const SignalCase signal_cases[] = {
    {R"( SG_ Speed : 0|16@1+ (0.01,0) [0|655.35] "km/h" ABS)",
     make("Speed", Kind::None, 0, 0, 16, ByteOrder::LittleEndian, ValueType::Unsigned, 0.01, 0, 0,
          655.35, "km/h", {"ABS"})},
    {R"( SG_ Temp : 7|8@0- (1,-40) [-40|215] "°C" A,B , C D)",
     make("Temp", Kind::None, 0, 7, 8, ByteOrder::BigEndian, ValueType::Signed, 1, -40, -40, 215,
          "°C", {"A", "B", "C", "D"})},
    {R"( SG_ Mux M : 0|8@1+ (1,0) [0|0] "" Vector__XXX)",
     make("Mux", Kind::Multiplexor, 0, 0, 8, ByteOrder::LittleEndian, ValueType::Unsigned, 1, 0, 0,
          0, "", {"Vector__XXX"})},
    {R"( SG_ Page m12 : 8|8@1+ (1,0) [0|0] "" X)",
     make("Page", Kind::Multiplexed, 12, 8, 8, ByteOrder::LittleEndian, ValueType::Unsigned, 1, 0,
          0, 0, "", {"X"})},
    {R"( SG_ Sub m3M : 8|4@1+ (1,0) [0|0] "" X)",
     make("Sub", Kind::MultiplexedMultiplexor, 3, 8, 4, ByteOrder::LittleEndian,
          ValueType::Unsigned, 1, 0, 0, 0, "", {"X"})},
    // Exponents, a fraction without leading digits, no receivers, no blanks around ':'.
    {R"( SG_ Tiny:63|64@1-(1E-005,-.5)[-1.84467440737096E+019|1.84467440737096e+19]"")",
     make("Tiny", Kind::None, 0, 63, 64, ByteOrder::LittleEndian, ValueType::Signed, 1e-5, -0.5,
          -1.84467440737096e19, 1.84467440737096e19, "", {})},
    // Numbers with a leading '+', next to the '+' of the value type with no blank after it.
    {R"( SG_ Plus : 8|8@1+(+1,+.5) [-128|+127] "" X)",
     make("Plus", Kind::None, 0, 8, 8, ByteOrder::LittleEndian, ValueType::Unsigned, 1, 0.5, -128,
          127, "", {"X"})},
    {R"( SG_ PlusExp : +0|+8@0- (+1E+2,+0) [+0|+1.5e3] "" X)",
     make("PlusExp", Kind::None, 0, 0, 8, ByteOrder::BigEndian, ValueType::Signed, 100, 0, 0, 1500,
          "", {"X"})},
    // A name may start with digits; a unit may hold an escaped quote.
    {R"( SG_ 0_COUNTER : 35|4@0+ (1,0) [0|15] "in \"s\"" X)",
     make("0_COUNTER", Kind::None, 0, 35, 4, ByteOrder::BigEndian, ValueType::Unsigned, 1, 0, 0,
          15, "in \"s\"", {"X"})},
};

TEST(ParseSignal, Fields) {
    for (const auto& row : signal_cases) {
        SCOPED_TRACE(row.line);
        // The BO_ line is required, because a signal outside a message is an error.
        const auto db = dbc::parse(std::string("BO_ 100 M: 8 N\n") + row.line + "\n");
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_EQ(db->messages.size(), 1u);
        ASSERT_EQ(db->messages[0].signals.size(), 1u);
        const dbc::Signal& got = db->messages[0].signals[0];
        const dbc::Signal& want = row.expected;
        // The members are compared one at a time so that a failure names the one that differs.
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.multiplexer.kind, want.multiplexer.kind);
        EXPECT_EQ(got.multiplexer.switch_value, want.multiplexer.switch_value);
        // The start bit is kept as written, for big-endian signals too: 7|8@0 stays 7 and is not
        // converted to another numbering.
        EXPECT_EQ(got.start_bit, want.start_bit);
        EXPECT_EQ(got.size, want.size);
        EXPECT_EQ(got.byte_order, want.byte_order);
        EXPECT_EQ(got.value_type, want.value_type);
        // The comparison is exact on purpose: the parsed number must be the same double that the
        // compiler makes of the literal in the table.
        EXPECT_EQ(got.factor, want.factor);
        EXPECT_EQ(got.offset, want.offset);
        EXPECT_EQ(got.minimum, want.minimum);
        EXPECT_EQ(got.maximum, want.maximum);
        EXPECT_EQ(got.unit, want.unit);
        EXPECT_EQ(got.receivers, want.receivers);
    }
}

// Decimal literals must come out as the nearest double, as a careful strtod would give.
TEST(ParseSignal, NumbersRoundCorrectly) {
    const auto db = dbc::parse(
        "BO_ 1 M: 8 N\n SG_ S : 0|8@1+ (0.1,0.30000000000000004) [1e-300|1.7976931348623157e308] \"\" N\n");
    ASSERT_TRUE(db.ok()) << db.error();
    const auto& s = db->messages[0].signals[0];
    EXPECT_EQ(s.factor, 0.1);
    // In doubles 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so a parser that drops the last of
    // the 17 digits fails here.
    EXPECT_EQ(s.offset, 0.1 + 0.2);
    EXPECT_EQ(s.minimum, 1e-300);
    // This is the largest finite double; an error of one step upwards would already be infinity.
    EXPECT_EQ(s.maximum, 1.7976931348623157e308);
}

// The id is the identifier without the extended mark, while key() puts the mark back as bit 31, so
// a standard and an extended message with the same id have different keys.
struct MessageCase {
    const char* header;
    std::uint32_t id;
    bool extended;
    std::uint32_t key;
    std::uint64_t size;
};

// Bit 31 of the written number marks an extended identifier: 2147483939 is 0x80000123, which gives
// id 0x123 = 291 and the extended flag. With all 32 bits set, id loses only bit 31 and is
// 0x7FFFFFFF, while the key keeps the low 29 bits plus bit 31 and is 0x9FFFFFFF. The final row has
// size 0, which is accepted, and a blank before the colon.
const MessageCase message_cases[] = {
    {"BO_ 291 A: 8 N", 291, false, 291, 8},
    {"BO_ 2147483939 A: 8 N", 291, true, 2147483939u, 8},
    {"BO_ 2566844672 A: 8 N", 0x18FEF100, true, 0x98FEF100u, 8},
    {"BO_ 4294967295 A: 64 N", 0x7FFFFFFF, true, 0x9FFFFFFFu, 64},
    {"BO_ 0 A : 0 Vector__XXX", 0, false, 0, 0},
};

TEST(ParseMessage, IdentifiersAndExtendedFlag) {
    for (const auto& row : message_cases) {
        SCOPED_TRACE(row.header);
        // The header is passed without a line end, so the end of the file has to complete the
        // statement as well.
        const auto db = dbc::parse(row.header);
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_EQ(db->messages.size(), 1u);
        const auto& m = db->messages[0];
        EXPECT_EQ(m.id, row.id);
        EXPECT_EQ(m.extended, row.extended);
        EXPECT_EQ(m.key(), row.key);
        EXPECT_EQ(m.size, row.size);
    }
}

// Signals belong to the message above them, blank lines or not; order is kept.
TEST(ParseMessage, SignalsStayWithTheirMessage) {
    const auto db = dbc::parse(
        "BU_: A B\n"
        "BO_ 1 First: 8 A\n"
        " SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" B\n"
        "\n"
        "\tSG_ S2 : 8|8@1+ (1,0) [0|0] \"\" B\n"
        "BO_ 2 Empty: 0 A\n"
        "BO_ 3 Third: 8 B\n"
        " SG_ S3 : 0|8@1+ (1,0) [0|0] \"\" A\n");
    ASSERT_TRUE(db.ok()) << db.error();
    ASSERT_EQ(db->messages.size(), 3u);
    ASSERT_EQ(db->messages[0].signals.size(), 2u);
    EXPECT_EQ(db->messages[0].signals[1].name, "S2");
    // The message without signals keeps its place in the list, and S3 must go to the message after
    // it.
    EXPECT_TRUE(db->messages[1].signals.empty());
    ASSERT_EQ(db->messages[2].signals.size(), 1u);
    EXPECT_EQ(db->messages[2].transmitter, "B");
    EXPECT_EQ(db->nodes, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
