// Text encodings: UTF-8 passes through untouched, anything else is read as Windows-1252.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

struct EncodingCase {
    const char* what;
    std::string in;
    std::string out;
};

const EncodingCase encoding_cases[] = {
    {"ASCII", "BO_ 1 A: 8 N", "BO_ 1 A: 8 N"},
    {"valid UTF-8 kept", "\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x9A\x97", "\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x9A\x97"},
    {"Latin-1 degree sign", "\xB0" "C", "\xC2\xB0" "C"},
    {"cp1252 euro, quotes and dash", "\x80\x93\x84\x94\x96",
     "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9E\xE2\x80\x9D\xE2\x80\x93"},
    {"cp1252 upper row", "\x8A\x9F\xFF", "\xC5\xA0\xC5\xB8\xC3\xBF"},
    {"undefined cp1252 bytes", "\x81\x8D\x8F\x90\x9D",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    // One bad byte makes the whole text Windows-1252: its valid-looking pairs are two characters.
    {"mixed: whole text converted", "\xC2\xB0 \xB0", "\xC3\x82\xC2\xB0 \xC2\xB0"},
    {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
    {"surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    {"above U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},
    {"truncated sequence at the end", "a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A"},
    {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

TEST(ToUtf8, Conversions) {
    for (const auto& row : encoding_cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(dbc::to_utf8(row.in), row.out);
    }
}

// Every single byte 0xA0..0xFF is the code point of the same number.
TEST(ToUtf8, LatinOneRange) {
    for (int byte = 0xA0; byte <= 0xFF; ++byte) {
        const std::string out = dbc::to_utf8(std::string(1, static_cast<char>(byte)));
        ASSERT_EQ(out.size(), 2u);
        const int code_point = ((static_cast<unsigned char>(out[0]) & 0x1F) << 6) |
                               (static_cast<unsigned char>(out[1]) & 0x3F);
        EXPECT_EQ(code_point, byte);
    }
}

}  // namespace
