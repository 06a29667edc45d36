#include <trovoplotter/core/display_name.hpp>
#include <trovoplotter/core/utf8.hpp>

#include <gtest/gtest.h>

#include <string>

namespace trovoplotter {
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
        EXPECT_EQ(to_utf8_lossy(c.input), c.expected) << c.input;
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.input;
    }
}

TEST(DisplayName, ShowsTheFileNameOrTheWholePath) {
    struct Case {
        std::string path;
        std::string shown;     // in the file list
        std::string dbc_row;   // on the DBC row
    };
    const Case cases[] = {
        {"/data/logs/run1.asc", "run1.asc", "run1.asc"},
        {"vehicle.dbc", "vehicle.dbc", "vehicle.dbc"},
        {"/data/logs/", "logs", "logs"},
        {"/data/logs/.", "/data/logs/.", ""},
        {"/data/logs/..", "/data/logs/..", ""},
        {"..", "..", ""},
        {"/", "/", ""},
        {"/data/caf\xE9.asc", "caf" + fffd + ".asc", "caf" + fffd + ".asc"},  // Latin-1 bytes
        {"/bad\xFF/..", "/bad" + fffd + "/..", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_name(c.path), c.shown) << c.path;
        EXPECT_EQ(dbc_display_name(c.path), c.dbc_row) << c.path;
    }
}

}  // namespace
}  // namespace trovoplotter
