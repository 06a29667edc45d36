// The statements around messages: attributes, comments, value descriptions and the sections the
// model keeps but nothing decodes with, plus skipping of what the reader does not know.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using dbc::AttributeValue;
using dbc::AttributeValueKind;

// EXPECT_TRUE is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. A failed parse is recorded together with its input and gives an empty
// Database; the size assertions in the tests then stop them before they index into an empty list.
dbc::Database parse_ok(const std::string& text) {
    auto db = dbc::parse(text);
    EXPECT_TRUE(db.ok()) << db.error() << "\nin:\n" << text;
    return db.ok() ? std::move(db).value() : dbc::Database{};
}

// The kind of a literal decides whether decoding accepts an attribute as an unsigned integer.
struct ValueCase {
    // Pasted unchanged in front of the ';', so a string literal has to bring its own quotes.
    const char* literal;
    // Built from an explicitly typed value, so a row fixes the kind as well as the number: 10 and
    // 10.0 are different expectations.
    AttributeValue expected;
};

// Plain digits, with or without '+', give an unsigned integer. A '-' gives a signed one, even for
// -0, whose value is simply 0. A point or an exponent gives a double, so 1e3 is 1000.0 and not the
// integer 1000. 18446744073709551615 is the largest value of 64 bits; the error table in
// parse_error_test.cpp holds the number after it, which is refused.
const ValueCase value_cases[] = {
    {"10", AttributeValue{std::uint64_t{10}}},
    {"18446744073709551615", AttributeValue{std::uint64_t{18446744073709551615u}}},
    {"-3", AttributeValue{std::int64_t{-3}}},
    {"-0", AttributeValue{std::int64_t{0}}},
    {"2.5", AttributeValue{2.5}},
    {"1e3", AttributeValue{1000.0}},
    {"10.0", AttributeValue{10.0}},
    {"\"CAN FD\"", AttributeValue{std::string("CAN FD")}},
    {"+10", AttributeValue{std::uint64_t{10}}},
    {"+2.5", AttributeValue{2.5}},
};

// Each literal goes through a default (BA_DEF_DEF_) and a value (BA_), so the two statements
// cannot come to treat the same literal differently.
TEST(ParseAttributes, LiteralKindIsKept) {
    for (const auto& row : value_cases) {
        SCOPED_TRACE(row.literal);
        // There is no BA_DEF_ for "A", so the kind can come only from the way the literal is
        // written, not from a declared type.
        const auto db = parse_ok(std::string("BA_DEF_DEF_ \"A\" ") + row.literal + ";\n" +
                                 "BA_ \"A\" BO_ 2147483649 " + row.literal + ";\n");
        ASSERT_EQ(db.attribute_defaults.size(), 1u);
        ASSERT_EQ(db.attribute_values.size(), 1u);
        EXPECT_EQ(db.attribute_defaults[0].value, row.expected);
        EXPECT_EQ(db.attribute_values[0].value, row.expected);
        // 2147483649 is 2^31 + 1. An attribute keeps the identifier as the file has it, with bit
        // 31 in place, whereas dbc::Message splits that bit off into its extended flag.
        EXPECT_EQ(db.attribute_values[0].message_id, 2147483649u);
    }
}

TEST(ParseAttributes, DefinitionsAndTargets) {
    // Definitions, defaults and values go to three separate lists, each in file order, so the
    // indexes below follow the order of these lines. Inserting a line in the middle shifts the
    // ones after it.
    const auto db = parse_ok(
        "BA_DEF_ BO_ \"Frequency\" INT 0 65535;\n"
        "BA_DEF_ \"BusType\" STRING ;\n"
        "BA_DEF_ SG_ \"Kind\" ENUM \"No\",\"Yes\";\n"
        "BA_DEF_ BU_  \"Addr\" HEX 128 255;\n"
        "BA_DEF_ EV_ \"Gain\" FLOAT -1.5 1.5;\n"
        "BA_DEF_REL_ BU_SG_REL_ \"Timeout\" INT 0 100;\n"
        "BA_DEF_DEF_REL_ \"Timeout\" 7;\n"
        "BA_ \"BusType\" \"CAN\";\n"
        "BA_ \"Addr\" BU_ Engine 200;\n"
        "BA_ \"Kind\" SG_ 291 Speed 1;\n"
        "BA_ \"Gain\" EV_ Volume 0.5;\n"
        "BA_REL_ \"Timeout\" BU_SG_REL_ Engine SG_ 291 Speed 50;\n"
        "BA_REL_ \"Timeout\" BU_BO_REL_ Engine 291 60;\n");
    // Five BA_DEF_ lines and one BA_DEF_REL_ line: relations share the list with ordinary
    // definitions and are told apart by their relation flag.
    ASSERT_EQ(db.attribute_definitions.size(), 6u);
    const auto& freq = db.attribute_definitions[0];
    EXPECT_EQ(freq.object, dbc::AttributeObject::Message);
    EXPECT_EQ(freq.type, dbc::AttributeDefinition::Type::Int);
    EXPECT_EQ(freq.maximum, 65535.0);
    // With no object keyword between BA_DEF_ and the name, the attribute belongs to the network as
    // a whole.
    EXPECT_EQ(db.attribute_definitions[1].object, dbc::AttributeObject::Network);
    EXPECT_EQ(db.attribute_definitions[2].enum_values, (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(db.attribute_definitions[3].type, dbc::AttributeDefinition::Type::Hex);
    EXPECT_EQ(db.attribute_definitions[4].minimum, -1.5);
    EXPECT_TRUE(db.attribute_definitions[5].relation);
    EXPECT_EQ(db.attribute_definitions[5].object, dbc::AttributeObject::NodeSignal);
    ASSERT_EQ(db.attribute_defaults.size(), 1u);
    EXPECT_TRUE(db.attribute_defaults[0].relation);

    // Four BA_ and two BA_REL_ statements, again in one list.
    ASSERT_EQ(db.attribute_values.size(), 6u);
    EXPECT_EQ(db.attribute_values[0].object, dbc::AttributeObject::Network);
    EXPECT_EQ(db.attribute_values[1].node, "Engine");
    EXPECT_EQ(db.attribute_values[2].object, dbc::AttributeObject::Signal);
    EXPECT_EQ(db.attribute_values[2].message_id, 291u);
    EXPECT_EQ(db.attribute_values[2].signal, "Speed");
    EXPECT_EQ(db.attribute_values[3].environment_variable, "Volume");
    EXPECT_EQ(db.attribute_values[4].object, dbc::AttributeObject::NodeSignal);
    EXPECT_EQ(db.attribute_values[4].node, "Engine");
    EXPECT_EQ(db.attribute_values[4].signal, "Speed");
    EXPECT_EQ(db.attribute_values[5].object, dbc::AttributeObject::NodeMessage);
    // BU_SG_REL_ has SG_ between the node and the identifier, BU_BO_REL_ has the identifier
    // straight after the node. The value is therefore 60, and a reader that lost its place would
    // come out with 291.
    EXPECT_EQ(db.attribute_values[5].value, AttributeValue{std::uint64_t{60}});
}

TEST(ParseComments, AllTargetsAndMultiLineText) {
    // The doubled escapes are for C++: the DBC text itself holds \"two\" with one backslash before
    // each quote.
    const auto db = parse_ok(
        "CM_ \"Network\nspanning \\\"two\\\" lines\";\n"
        "CM_ BU_ Engine \"node\";\n"
        "CM_ BO_ 2566844672 \"message\";\n"
        "CM_ SG_ 291 Speed \"signal; with semicolon\";\n"
        "CM_ EV_ Volume \"variable\";\n");
    ASSERT_EQ(db.comments.size(), 5u);
    EXPECT_EQ(db.comments[0].target, dbc::Comment::Target::Network);
    // A line end inside quotes is part of the text, and \" is turned into a bare quote.
    EXPECT_EQ(db.comments[0].text, "Network\nspanning \"two\" lines");
    EXPECT_EQ(db.comments[1].node, "Engine");
    // 2566844672 is 0x98FEF100, too large for a signed 32-bit integer; it is kept whole, with bit
    // 31 set.
    EXPECT_EQ(db.comments[2].message_id, 2566844672u);
    EXPECT_EQ(db.comments[3].signal, "Speed");
    // The ';' inside the quotes must not end the statement, or the text would be cut after
    // "signal".
    EXPECT_EQ(db.comments[3].text, "signal; with semicolon");
    EXPECT_EQ(db.comments[4].target, dbc::Comment::Target::EnvironmentVariable);
}

TEST(ParseValues, TablesAndDescriptions) {
    // The blank before the closing ';' is optional, so the lines have it both ways.
    const auto db = parse_ok(
        "VAL_TABLE_ Gears 0 \"P\" 1 \"R\" -1 \"Fault\" ;\n"
        "VAL_ 291 Gear 0 \"Park\" 4294967295 \"SNA\" ;\n"
        "VAL_ Volume 1 \"loud\";\n"
        "VAL_ 292 Empty ;\n");
    ASSERT_EQ(db.value_tables.size(), 1u);
    EXPECT_EQ(db.value_tables[0].name, "Gears");
    ASSERT_EQ(db.value_tables[0].descriptions.size(), 3u);
    EXPECT_EQ(db.value_tables[0].descriptions[2].value, -1);
    EXPECT_EQ(db.value_tables[0].descriptions[2].text, "Fault");
    ASSERT_EQ(db.value_descriptions.size(), 3u);
    EXPECT_EQ(db.value_descriptions[0].message_id, 291u);
    EXPECT_EQ(db.value_descriptions[0].signal, "Gear");
    // 2^32 - 1 must stay a positive number. Squeezed into 32 signed bits it would turn into -1,
    // which is a different raw value and one that the table above really uses.
    EXPECT_EQ(db.value_descriptions[0].descriptions[1].value, 4294967295);
    // What follows VAL_ decides the target: a number is a message identifier with a signal name
    // behind it, a name is an environment variable.
    EXPECT_TRUE(db.value_descriptions[1].for_environment_variable);
    EXPECT_EQ(db.value_descriptions[1].environment_variable, "Volume");
    // A statement without a single pair is still kept, with an empty list.
    EXPECT_TRUE(db.value_descriptions[2].descriptions.empty());
}

TEST(ParseSections, HeaderSymbolsAndNodes) {
    const auto db = parse_ok(
        "VERSION \"1.2\"\n\n\nNS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\nBS_:\n\n"
        "BU_:\n\tNEO\n\tMCU XXX\n"
        "BO_ 1 M: 8 NEO\n");
    EXPECT_EQ(db.version, "1.2");
    // CM_ and BA_DEF_ open statements elsewhere, but in the list under NS_ they are only names.
    // The list runs over blank lines and ends at BS_.
    EXPECT_EQ(db.new_symbols, (std::vector<std::string>{"NS_DESC_", "CM_", "BA_DEF_"}));
    // Nodes may be spread over several lines, with one or more on each; the list ends at BO_.
    EXPECT_EQ(db.nodes, (std::vector<std::string>{"NEO", "MCU", "XXX"}));
    EXPECT_EQ(db.messages.size(), 1u);
}

TEST(ParseSections, RarelyUsedSections) {
    // BS_, ENVVAR_DATA_, SGTYPE_, CAT_DEF_ and FILTER have no field checked below. For them the
    // test asks only that they parse and do not disturb their neighbours.
    const auto db = parse_ok(
        "BS_: 500 : 12,34\n"
        "BO_TX_BU_ 291 : Engine,Gateway;\n"
        "EV_ Volume: 0 [0|100] \"dB\" 5 1 DUMMY_NODE_VECTOR0 Vector__XXX;\n"
        "ENVVAR_DATA_ Volume: 4;\n"
        "SGTYPE_ T : 8@1+ (1,0) [0|0] \"\" 0, Table ;\n"
        "SIG_VALTYPE_ 291 Speed : 1;\n"
        "SIG_GROUP_ 291 Group 1 : Speed Gear;\n"
        "SG_MUL_VAL_ 291 Page Mux 0-0, 3-5, 7 - 9;\n"
        "BA_DEF_SGTYPE_ \"X\" INT 0 1;\n"
        "CAT_DEF_ 1 Cat 0;\nFILTER 0 Cat;\n");
    ASSERT_EQ(db.message_transmitters.size(), 1u);
    EXPECT_EQ(db.message_transmitters[0].transmitters,
              (std::vector<std::string>{"Engine", "Gateway"}));
    ASSERT_EQ(db.environment_variables.size(), 1u);
    const auto& ev = db.environment_variables[0];
    EXPECT_EQ(ev.maximum, 100.0);
    EXPECT_EQ(ev.unit, "dB");
    EXPECT_EQ(ev.initial_value, 5.0);
    EXPECT_EQ(ev.access_type, "DUMMY_NODE_VECTOR0");
    ASSERT_EQ(db.signal_value_types.size(), 1u);
    EXPECT_EQ(db.signal_value_types[0].type, 1u);
    ASSERT_EQ(db.signal_groups.size(), 1u);
    // The 1 before the colon belongs to the group and must not turn up among the signal names.
    EXPECT_EQ(db.signal_groups[0].signals, (std::vector<std::string>{"Speed", "Gear"}));
    ASSERT_EQ(db.extended_multiplexing.size(), 1u);
    // The hyphen separates two bounds and is not a sign: 3-5 is the range from 3 to 5, not 3
    // followed by -5. Blanks around it, as in "7 - 9", change nothing.
    EXPECT_EQ(db.extended_multiplexing[0].ranges,
              (std::vector<dbc::RawRange>{{0, 0}, {3, 5}, {7, 9}}));
    // BA_DEF_SGTYPE_ starts like BA_DEF_ but adds no attribute definition.
    EXPECT_TRUE(db.attribute_definitions.empty());
}

// A keyword the reader does not know is skipped to its ';' (strings included), or to the next
// line that starts with a keyword when it has no ';'.
TEST(ParseSections, UnknownSectionsAreSkipped) {
    const auto db = parse_ok(
        "VERSION \"\"\n"
        "NEW_THING_ 1 2 \"quoted ; semicolon\" 3;\n"
        "BO_ 1 A: 8 N\n"
        "FUTURE_ without terminator\n"
        "BO_ 2 B: 8 N\n"
        "CM_ \"last, without ';'\"\n"
        "BO_ 3 C: 8 N\n"
        "CM_ BO_ 3 \"end of file without ';'\"");
    // Message B is the delicate one. FUTURE_ has no ';' of its own, so a skip that kept looking
    // for one would run past BO_ 2 and lose it.
    ASSERT_EQ(db.messages.size(), 3u);
    EXPECT_EQ(db.messages[1].name, "B");
    // Both comments lack their ';', one before a new line and one at the end of the file, and both
    // are kept. Only further text on the same line makes the missing ';' an error, as in the
    // "missing semicolon mid-line" row of parse_error_test.cpp.
    EXPECT_EQ(db.comments.size(), 2u);
}

// "//" starts a comment up to the end of its line, wherever it stands outside quotes.
TEST(ParseSections, SlashCommentsAnywhere) {
    const auto db = parse_ok(
        "// written by hand\n"
        "VERSION \"1\" // the version\n"
        "NS_ :\n"
        "\tCM_\n"
        "// among the symbols\n"
        "\tBA_\n"
        "BU_: A // the only node\n"
        "  // B\n"
        "BO_ 1 First: 8 A\n"
        "// SG_ Old : 0|8@1+ (1,0) [0|0] \"\" A\n"
        " SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" A // receivers end here\n"
        "\t//\n"
        " SG_ S2 : 8|8@1+ (1,0) [0|0] \"\" A\n"
        "//BO_ 2 Gone: 8 A\n"
        "CM_ SG_ 1 S1 \"a // b\";\n"
        "BA_DEF_DEF_ \"X\" +5; // after the statement\n"
        "VAL_ 1 S2 +1 \"one\" // no ';' before the comment\n"
        "// the last line, without a line end");
    EXPECT_EQ(db.version, "1");
    // The comment line between CM_ and BA_ neither ends the list nor adds its words to it.
    EXPECT_EQ(db.new_symbols, (std::vector<std::string>{"CM_", "BA_"}));
    EXPECT_EQ(db.nodes, (std::vector<std::string>{"A"}));
    ASSERT_EQ(db.messages.size(), 1u);
    // The disabled SG_ line and the bare "//" stand between S1 and S2, and S2 must still belong to
    // the message.
    ASSERT_EQ(db.messages[0].signals.size(), 2u);
    EXPECT_EQ(db.messages[0].signals[0].name, "S1");
    // Receivers may be separated by blanks alone, so without the comment rule "receivers", "end"
    // and "here" would be read as three more nodes.
    EXPECT_EQ(db.messages[0].signals[0].receivers, (std::vector<std::string>{"A"}));
    ASSERT_EQ(db.comments.size(), 1u);
    // Inside quotes "//" is ordinary text.
    EXPECT_EQ(db.comments[0].text, "a // b");
    ASSERT_EQ(db.attribute_defaults.size(), 1u);
    EXPECT_EQ(db.attribute_defaults[0].value, AttributeValue{std::uint64_t{5}});
    ASSERT_EQ(db.value_descriptions.size(), 1u);
    EXPECT_EQ(db.value_descriptions[0].descriptions[0].value, 1);
}

TEST(ParseSections, ByteOrderMarkAndLineEndings) {
    // The first three bytes are the UTF-8 byte order mark. If it were not skipped, the first token
    // would not be VERSION. The lines end in CR LF, so the CR has to count as a blank.
    const auto db = parse_ok("\xEF\xBB\xBFVERSION \"x\"\r\nBO_ 1 A: 8 N\r\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" N\r\n");
    EXPECT_EQ(db.version, "x");
    ASSERT_EQ(db.messages.size(), 1u);
    EXPECT_EQ(db.messages[0].signals.size(), 1u);
}

}  // namespace
