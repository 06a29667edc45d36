#include <support/utf8.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, LossyConversionReplacesEachMaximalIllFormedSubsequence) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"Δt °C", "Δt °C"},
        {"a\xFF" "b", "a" + fffd + "b"},
        {"\xC0\xAF", fffd + fffd},                  // overlong lead bytes are never valid
        {"\xE2\x82", fffd},                         // truncated three-byte sequence: one replacement
        {"\xE2\x82x", fffd + "x"},
        {"\xED\xA0\x80", fffd + fffd + fffd},       // surrogate: second byte out of range
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},    // a four-byte character survives
        {"\x80\x80", fffd + fffd},                  // lone continuation bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(support::utf8::to_lossy(c.input), c.expected) << c.input;
        EXPECT_EQ(support::utf8::is_valid(c.input), c.input == c.expected) << c.input;
    }
}

TEST(Utf8, NextYieldsCodePointsAndResumesBehindABrokenSequence) {
    const std::string text = "A\xCE\x94\xE2\x82x\xEF\xBF\xBD";  // A, Δ, broken €, x, a real U+FFFD
    struct Step {
        char32_t value;
        std::size_t length;
        bool well_formed;
    };
    const Step expected[] = {{'A', 1, true}, {0x394, 2, true}, {0xFFFD, 2, false}, {'x', 1, true}, {0xFFFD, 3, true}};
    std::size_t pos = 0;
    for (const auto& step : expected) {
        const auto c = support::utf8::next(text, pos);
        EXPECT_EQ(c.value, step.value) << pos;
        EXPECT_EQ(c.length, step.length) << pos;
        EXPECT_EQ(c.well_formed, step.well_formed) << pos;
        pos += c.length;
    }
    EXPECT_EQ(pos, text.size());
}

}  // namespace
