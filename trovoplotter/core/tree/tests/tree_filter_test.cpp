// The Signals tab's filter: trimming, subsequence matching over code points, the visible tree.
#include <trovoplotter/core/tree/tree_filter.hpp>

#include <gtest/gtest.h>

#include <string>

namespace trovoplotter {
namespace {

TEST(FilterPattern, TrimsUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        const char* what;
        std::string text;
        std::string pattern;
    } const cases[] = {
        {"empty", "", ""},
        {"blanks only", "   ", ""},
        {"ASCII controls", "\t\n\v\f\r eng \r\n", "eng"},
        {"inner white space kept", "  a b\tc ", "a b\tc"},
        {"next line U+0085", "\xC2\x85x\xC2\x85", "x"},
        {"no-break space U+00A0", "\xC2\xA0x", "x"},
        {"ogham space U+1680", "\xE1\x9A\x80x", "x"},
        {"en quad and hair space", "\xE2\x80\x80x\xE2\x80\x8A", "x"},
        {"line and paragraph separators", "\xE2\x80\xA8x\xE2\x80\xA9", "x"},
        {"narrow no-break and math space", "\xE2\x80\xAFx\xE2\x81\x9F", "x"},
        {"ideographic space", "\xE3\x80\x80x\xE3\x80\x80", "x"},
        {"zero width space is not white space", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
        {"invalid byte is not white space", " \xFF ", "\xFF"},
        {"multi-byte character at the end kept whole", " \xCE\x94", "\xCE\x94"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter_pattern(c.text), c.pattern) << c.what;
    }
}

TEST(FilterMatches, SubsequenceOverCodePointsFoldingAsciiOnly) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } const cases[] = {
        {"", "anything", true},
        {"eng", "0x123  EngineData", true},
        {"RPM", "EngineRpm", true},
        {"RPM", "EngineRoundsPerMinute", true},
        {"RPM", "PumpRate", false},
        {"0x1", "Speed0X1", true},
        {"ab", "a", false},
        {"aa", "a", false},
        {"a b", "a  b", true},
        {"a b", "ab", false},
        {"\xC3\xA9", "caf\xC3\xA9", true},    // é in é
        {"\xC3\x89", "caf\xC3\xA9", false},   // É is not folded to é
        {"\xCE\x94t", "Rpm \xCE\x94t", true},  // Δt
        {"\xCE\xB4", "\xCE\x94", false},      // δ vs Δ
        {"k", "\xE2\x84\xAA", false},         // Kelvin sign is not an ASCII letter
        {"\xC3", "\xC3\xA9", false},          // a lone lead byte is U+FFFD, not a prefix of é
        {"\xEF\xBF\xBD", "a\xFF" "b", true},  // an invalid byte in the text reads as U+FFFD
        {"\xFF\xFE", "\xFF", false},          // two invalid bytes are two U+FFFD
        {"\xFF\xFF", "\xE2\x82" "x\xFE", true},  // a truncated sequence is one U+FFFD
        {"\xFF\xFF\xFF", "\xE2\x82" "x\xFE", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter_matches(c.pattern, c.text), c.matches) << c.pattern << " in " << c.text;
    }
}

std::vector<MessageNode> sample_tree() {
    return {
        {"0x100  EngineData", {{"Rpm", NodeId::signal(0x100, 0)}, {"Temp", NodeId::signal(0x100, 1)}}, NodeId::message(0x100)},
        {"0x20  Body",
         {{"Door0x1", NodeId::signal(0x20, 0)}, {"Light", NodeId::signal(0x20, 1)}, {"X01", NodeId::signal(0x20, 2)}},
         NodeId::message(0x20)},
        {"0x300  Brake", {{"Pressure", NodeId::signal(0x300, 0)}}, NodeId::message(0x300)},
    };
}

// Message ids with the names of their shown signals, in order.
std::vector<std::string> shown(const std::vector<VisibleMessage>& visible) {
    std::vector<std::string> lines;
    for (const VisibleMessage& m : visible) {
        std::string line = std::to_string(m.message->id.raw()) + ":";
        for (const SignalNode* s : m.signals) line += " " + s->name;
        lines.push_back(line);
    }
    return lines;
}

TEST(VisibleTree, LabelMatchShowsAllSignalsElseOnlyMatchingOnes) {
    const auto tree = sample_tree();
    using Lines = std::vector<std::string>;
    struct Case {
        const char* filter;
        Lines expected;
    } const cases[] = {
        {"", {"256: Rpm Temp", "32: Door0x1 Light X01", "768: Pressure"}},
        {"   ", {"256: Rpm Temp", "32: Door0x1 Light X01", "768: Pressure"}},
        {"eng", {"256: Rpm Temp"}},
        {"  eng\t", {"256: Rpm Temp"}},
        {"0x1", {"256: Rpm Temp", "32: Door0x1"}},
        {"rpm", {"256: Rpm"}},
        {"e", {"256: Rpm Temp", "768: Pressure"}},  // Body and its signals have no e
        {"ss", {"768: Pressure"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(visible_tree(tree, c.filter)), c.expected) << "filter '" << c.filter << "'";
    }
}

}  // namespace
}  // namespace trovoplotter
