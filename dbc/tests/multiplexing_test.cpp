// Which multiplexor and which of its raw values select each multiplexed signal: the plain "mN"
// rule, SG_MUL_VAL_ entries deciding over it, nesting through "mNM" signals, and entries that
// cannot apply.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using dbc::MultiplexSelection;
using dbc::RawRange;
using Selection = std::optional<MultiplexSelection>;

// Checks which multiplexor, and which of its raw values, the reader assigns to each signal. A
// table gives the signals of one message, extra statements and the expected selections; the test
// builds DBC text from a row, parses it and compares signal by signal. The first argument here is
// the multiplexor's index in the message, not a switch value. Separate tests cover extended
// identifiers and the range test itself.
Selection by(std::uint32_t multiplexor, std::vector<RawRange> values) {
    return MultiplexSelection{multiplexor, std::move(values)};
}
const Selection none = std::nullopt;

// All signals share the same eight bits, since just the indicator matters here. An empty indicator
// leaves two blanks before the colon, which the reader has to accept.
std::string signal_line(const std::string& name, const std::string& indicator) {
    return " SG_ " + name + " " + indicator + " : 0|8@1+ (1,0) [0|0] \"\" X\n";
}

// expected runs parallel to signals, and the index inside a selection refers to that same order.
struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> signals;  // name, indicator ("" for none)
    std::string extra;                                         // statements after the message
    std::vector<Selection> expected;                           // per signal, in order
};

// In the row with the loop, A takes B and B takes C. C naming A would lead back to the start, so C
// is left without a selection; the order of the entries decides which link is dropped.
const Case cases[] = {
    {"plain: each mN is selected by the M signal's value N",
     {{"Mux", "M"}, {"A", "m0"}, {"B", "m3"}, {"C", ""}},
     "",
     {none, by(0, {{0, 0}}), by(0, {{3, 3}}), none}},
    {"plain: the M signal need not come first",
     {{"A", "m1"}, {"Mux", "M"}},
     "",
     {by(1, {{1, 1}}), none}},
    {"plain: mNM keeps its multiplexed role; its own signals fall back to M without entries",
     {{"Root", "M"}, {"Sub", "m1M"}, {"Leaf", "m2"}},
     "",
     {none, by(0, {{1, 1}}), by(0, {{2, 2}})}},
    {"extended: nested, several ranges, a signal without entry keeps the plain rule",
     {{"Root", "M"}, {"Sub", "m1M"}, {"Leaf", "m2"}, {"Other", "m3"}},
     "SG_MUL_VAL_ 100 Sub Root 1-1;\nSG_MUL_VAL_ 100 Leaf Sub 2-2, 4-6;\n",
     {none, by(0, {{1, 1}}), by(1, {{2, 2}, {4, 6}}), by(0, {{3, 3}})}},
    {"extended: entries decide over N and gather in file order; another switch is ignored",
     {{"Mux", "M"}, {"Alt", "m7M"}, {"A", "m5"}},
     "SG_MUL_VAL_ 100 A Mux 0-1;\nSG_MUL_VAL_ 100 A Alt 9-9;\nSG_MUL_VAL_ 100 A Mux 7-7;\n",
     {none, by(0, {{7, 7}}), by(0, {{0, 1}, {7, 7}})}},
    {"extended: an unknown switch, the signal itself as switch, an unknown signal, another "
     "message and a signal that is not multiplexed change nothing",
     {{"Mux", "M"}, {"A", "m2"}, {"Plain", ""}},
     "SG_MUL_VAL_ 100 A Nowhere 5-5;\nSG_MUL_VAL_ 100 A A 5-5;\nSG_MUL_VAL_ 100 Ghost Mux 5-5;\n"
     "SG_MUL_VAL_ 101 A Mux 5-5;\nSG_MUL_VAL_ 100 Plain Mux 5-5;\n",
     {none, by(0, {{2, 2}}), none}},
    {"extended: only mNM switches and no M signal",
     {{"S1", "m0M"}, {"S2", "m1M"}, {"Leaf", "m4"}, {"Orphan", "m4"}},
     "SG_MUL_VAL_ 100 Leaf S2 4-4;\nSG_MUL_VAL_ 100 S2 S1 3-3;\n",
     {none, by(0, {{3, 3}}), by(1, {{4, 4}}), none}},
    {"extended: a multiplexor that would close a loop is not taken",
     {{"A", "m1M"}, {"B", "m1M"}, {"C", "m1M"}},
     "SG_MUL_VAL_ 100 A B 1-1;\nSG_MUL_VAL_ 100 B C 1-1;\nSG_MUL_VAL_ 100 C A 1-1;\n",
     {by(1, {{1, 1}}), by(2, {{1, 1}}), none}},
    {"extended: a reversed range is kept as written",
     {{"Mux", "M"}, {"A", "m1"}},
     "SG_MUL_VAL_ 100 A Mux 5-3;\n",
     {none, by(0, {{5, 3}})}},
};

TEST(Multiplexing, SelectionOfEachSignal) {
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        std::string text = "VERSION \"\"\nBO_ 100 Paged: 8 X\n";
        for (const auto& [name, indicator] : row.signals) text += signal_line(name, indicator);
        // The second message has a signal A as well, so an entry for message 100 that were matched
        // by signal name alone would show up there.
        text += "BO_ 101 Other: 8 X\n";
        text += signal_line("A", "");
        text += row.extra;
        const auto db = dbc::parse(text);
        ASSERT_TRUE(db.ok()) << db.error() << "\n" << text;
        const auto& signals = db->messages[0].signals;
        // Has to stop the test on a mismatch, because the loop indexes expected with the positions
        // of signals.
        ASSERT_EQ(signals.size(), row.expected.size());
        for (std::size_t i = 0; i < signals.size(); ++i) {
            EXPECT_EQ(signals[i].selected_by, row.expected[i]) << signals[i].name;
        }
        EXPECT_FALSE(db->messages[1].signals[0].selected_by) << "another message's entries apply";
    }
}

// Entries name the message as written: with the extended flag for an extended message.
TEST(Multiplexing, ExtendedMessageIdentifier) {
    // 2147483748 is 2147483648 + 100, so both messages have the id 100 once the flag is taken off.
    // The entry must reach the extended one alone.
    const auto db = dbc::parse(
        "BO_ 2147483748 Ext: 8 X\n" + signal_line("Mux", "M") + signal_line("A", "m1") +
        "BO_ 100 Std: 8 X\n" + signal_line("Mux", "M") + signal_line("A", "m1") +
        "SG_MUL_VAL_ 2147483748 A Mux 8-9;\n");
    ASSERT_TRUE(db.ok()) << db.error();
    // The entry's range 8-9 replaces the 1 of m1, while the standard message below keeps its 1.
    EXPECT_EQ(db->messages[0].signals[1].selected_by, by(0, {{8, 9}}));
    EXPECT_EQ(db->messages[1].signals[1].selected_by, by(0, {{1, 1}}));
}

TEST(Multiplexing, SelectsInsideAnyRange) {
    // Both bounds are inclusive, so 4 and 6 are selected and 3 and 7 are not. The reversed range
    // 9-7 selects nothing, not even 8, and the last range checks the upper limit of the type.
    const MultiplexSelection selection{0, {{2, 2}, {4, 6}, {9, 7}, {UINT64_MAX, UINT64_MAX}}};
    const std::pair<std::uint64_t, bool> rows[] = {
        {1, false}, {2, true}, {3, false}, {4, true}, {6, true}, {7, false}, {8, false},
        {UINT64_MAX, true}};
    for (const auto& [raw, selected] : rows) EXPECT_EQ(selection.selects(raw), selected) << raw;
    // A default-made selection has no ranges, so it selects no value, not even 0.
    EXPECT_FALSE(MultiplexSelection{}.selects(0));
}

}  // namespace
