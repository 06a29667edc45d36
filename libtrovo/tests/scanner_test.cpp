/*
 * Feeds short strings to Scanner and compares what next() yields with expected results. scan_all
 * turns each outcome into text, refused bytes included, so a whole input is checked as one vector.
 * The float tests look at the first token's kind and number directly, one against literals and one
 * against std::from_chars on generated digits. The last test reads token_start() and token_end(),
 * which describe the latest next() call and so have to be read before the following one.
 */
#include <libtrovo/asc/scanner.hpp>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <limits>

#include <string>
#include <vector>

namespace trovo::asc {
namespace {

// Every outcome until the end as text: F<value>, I<value>, Rx, D, E, !<covered bytes>, end.
std::vector<std::string> scan_all(std::string_view text) {
    Scanner scanner(text);
    std::vector<std::string> out;
    // The bound keeps a scanner that stops advancing from hanging the test: after 100 outcomes
    // without End the loop falls through to the failure below. An input can therefore yield at
    // most 99 outcomes before its end.
    for (int guard = 0; guard < 100; ++guard) {
        const ScanResult r = scanner.next();
        if (r.status == ScanStatus::End) {
            out.push_back("end");
            return out;
        }
        // An error does not end the scan; the next call goes on behind the refused bytes, so one
        // input can give several errors. The offsets count from the start of text, which lets
        // substr cut out just those bytes.
        if (r.status == ScanStatus::Error) {
            std::string covered(1, '!');
            covered.append(text.substr(scanner.token_start(), scanner.token_end() - scanner.token_start()));
            out.push_back(std::move(covered));
            continue;
        }
        switch (r.token.kind) {
            case TokenKind::Float: {
                char buf[64];
                // Seventeen significant digits tell any two different doubles apart, and %g drops
                // trailing zeros, so 12.5 prints as F12.5. Expected strings must use this form:
                // 0.1 would print as 0.10000000000000001.
                std::snprintf(buf, sizeof buf, "F%.17g", r.token.number);
                out.push_back(buf);
                break;
            }
            case TokenKind::Integer: {
                std::string integer(1, 'I');
                integer.append(std::to_string(r.token.integer));
                out.push_back(std::move(integer));
                break;
            }
            case TokenKind::Rx: out.push_back("Rx"); break;
            case TokenKind::D: out.push_back("D"); break;
            case TokenKind::Errorframe: out.push_back("E"); break;
        }
    }
    ADD_FAILURE() << "scanner did not reach the end";
    return out;
}

struct Case {
    std::string input;
    std::vector<std::string> expected;
};

// A float needs digits on both sides of its point, so "12." is an integer and a refused point. An
// integer may have 16 digits and reach 4294967295; beyond either limit it is refused whole.
// Keywords are case-sensitive, and a broken one is refused as the longest piece that matched:
// "Errorframe EC" goes as one error, while "Rq" gives R and q apart.
TEST(Scanner, TokenSequences) {
    const std::string arabic_indic_12 = "\xD9\xA1\xD9\xA2";  // U+0661 U+0662
    const std::string fullwidth_7 = "\xEF\xBC\x97";          // U+FF17
    const std::vector<Case> cases = {
        {"12.5", {"F12.5", "end"}},
        {"12.", {"I12", "!.", "end"}},
        {".5", {"!.", "I5", "end"}},
        {"1.2.3", {"F1.2", "!.", "I3", "end"}},
        {"4294967295", {"I4294967295", "end"}},
        {"4294967296", {"!4294967296", "end"}},
        {"0000000000000001", {"I1", "end"}},
        {"00000000000000001", {"!00000000000000001", "end"}},
        {"RxD", {"Rx", "D", "end"}},
        {"Rx8", {"Rx", "I8", "end"}},
        {"R", {"!R", "end"}},
        {"Rq", {"!R", "!q", "end"}},
        {"rx RX d", {"!r", "!x", "!R", "!X", "!d", "end"}},
        {"Dx", {"D", "!x", "end"}},
        {"Errorframe ECC: 10100010", {"E", "I10100010", "end"}},
        {"Errorframe ECC:10", {"E", "I10", "end"}},
        {"Errorframes", {"!Errorframe", "!s", "end"}},
        {"ErrorFrame", {"!Error", "!F", "!r", "!a", "!m", "!e", "end"}},
        {"Errorframe  ECC:", {"!Errorframe ", "!E", "!C", "!C", "!:", "end"}},
        {"Errorframe EC", {"!Errorframe EC", "end"}},
        {"1 D\r\n2", {"I1", "D", "!\r", "I2", "end"}},
        {"\v5", {"!\v", "I5", "end"}},
        {" \t\n\f  \n", {"end"}},
        {"", {"end"}},
        {"-1 1e3 0x1F 1F 123x", {"!-", "I1", "I1", "!e", "I3", "I0", "!x", "I1", "!F", "I1", "!F",
                                 "I123", "!x", "end"}},
        // Digits of other scripts are matched as part of the number, then refused whole.
        {arabic_indic_12 + " 7", {"!" + arabic_indic_12, "I7", "end"}},
        {"1" + fullwidth_7 + ".5", {"!1" + fullwidth_7 + ".5", "end"}},
        {"1." + arabic_indic_12, {"!1." + arabic_indic_12, "end"}},
        {"\xC3\xA9", {"!\xC3", "!\xA9", "end"}},  // é: not a digit, one byte at a time
        // Long blank runs cross the eight-byte steps; tabs and line feeds inside them too.
        {std::string(37, ' ') + "\t   \n        9" + std::string(20, ' '), {"I9", "end"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan_all(c.input), c.expected) << "input: '" << c.input << "'";
    }
}

// The values are compared without tolerance, so a result one bit off fails. Too large and too
// small numbers stay Float tokens: a whole part of 401 digits becomes infinity and 1e-401 becomes
// zero.
TEST(Scanner, FloatsRoundToNearest) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"0.1", 0.1},
        {"1.234567", 1.234567},
        {"123456.999999", 123456.999999},
        {"9007199254740993.0", 9007199254740992.0},  // beyond 2^53: ties to even
        {"0.30000000000000004441", 0.30000000000000004441},
        {"00012.50", 12.5},
        {"1" + std::string(400, '0') + ".0", std::numeric_limits<double>::infinity()},
        {"0." + std::string(400, '0') + "1", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        Scanner scanner(text);
        const ScanResult r = scanner.next();
        ASSERT_EQ(r.status, ScanStatus::Token) << text;
        ASSERT_EQ(r.token.kind, TokenKind::Float) << text;
        EXPECT_EQ(r.token.number, expected) << text;
    }
}

TEST(Scanner, FastFloatPathAgreesWithFromChars) {
    // Time stamps of every shape a log writes: the shortcut must give the same bits.
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // The fixed seed makes each run try the same 20000 texts. Unsigned overflow wraps by
        // definition, and the lengths below come from high bits because the low bits of such a
        // generator repeat quickly.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const auto whole_digits = static_cast<unsigned>(1 + (state >> 60) % 10);
        const auto fraction_digits = static_cast<unsigned>(1 + (state >> 52) % 12);
        std::string text;
        std::uint64_t digits = state;
        // One value keeps shrinking through both loops, so the fraction's digits continue from
        // where the whole part's stopped. Leading zeros can occur and are valid input.
        for (unsigned k = 0; k < whole_digits; ++k, digits /= 7) text += char('0' + digits % 10);
        text += '.';
        for (unsigned k = 0; k < fraction_digits; ++k, digits /= 3) text += char('0' + digits % 10);
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::fixed);
        Scanner scanner(text);
        const ScanResult r = scanner.next();
        // An assertion, not an expectation: the first mismatch ends the test instead of printing
        // thousands alike.
        ASSERT_EQ(r.token.kind, TokenKind::Float) << text;
        ASSERT_EQ(r.token.number, expected) << text;
    }
}

TEST(Scanner, ReportsTokenPositions) {
    Scanner scanner("  12.5 Rx");
    ASSERT_EQ(scanner.next().status, ScanStatus::Token);
    // Offsets count from the start of the input and the end is exclusive: after two blanks, 12.5
    // covers bytes 2 to 5. Skipped blanks belong to no token.
    EXPECT_EQ(scanner.token_start(), 2u);
    EXPECT_EQ(scanner.token_end(), 6u);
    ASSERT_EQ(scanner.next().token.kind, TokenKind::Rx);
    EXPECT_EQ(scanner.token_start(), 7u);
    EXPECT_EQ(scanner.token_end(), 9u);
}

}  // namespace
}  // namespace trovo::asc
