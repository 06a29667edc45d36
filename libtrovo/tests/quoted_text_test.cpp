// File content quoted in failure texts: every byte shown, printable, cut at a length.
#include "quoted_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovo {
namespace {

TEST(QuotedExcerpt, ShowsEveryBytePrintably) {
    struct Case {
        std::string bytes;
        std::size_t max;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"date Tue Mar 14", 40, "'date Tue Mar 14'"},
        {std::string("MDF \0\0x", 7), 40, "'MDF \\x00\\x00x'"},  // NUL ends no C string here
        {"a\tb\\c\r\x1b[1m\x7f", 40, "'a\\tb\\\\c\\x0D\\x1B[1m\\x7F'"},
        {"M\xc3\xa4rz \xe2\x82\xac", 40, "'M\xc3\xa4rz \xe2\x82\xac'"},  // UTF-8 stays as it is
        {"M\xe4rz", 40, "'M\\xE4rz'"},                                   // Windows-1252 does not
        {"\xe2\x82", 40, "'\\xE2\\x82'"},                                // nor a cut sequence
        {"a\xc2\x85"
         "b\xe2\x80\xae"
         "c\xef\xbb\xbf",
         40, "'a\\u0085b\\u202Ec\\uFEFF'"},  // invisible ones
        {"0123456789", 10, "'0123456789'"},
        {"0123456789a", 10, "'0123456789...'"},
        {std::string("abc\0\0", 5), 6, "'abc...'"},                // an escape is not split
        {"\xc3\xa4\xc3\xa4\xc3\xa4", 2, "'\xc3\xa4\xc3\xa4...'"},  // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(quoted_excerpt(c.bytes, c.max), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace trovo
