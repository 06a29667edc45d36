/*
 * Checks how a header's date line becomes a DateTime and how a DateTime is printed. Two tests feed
 * whole lines through parse_header_date, one table expecting exact values and the other an empty
 * result; the third goes the opposite way through to_iso8601 and depends on no parsing.
 */
#include <libtrovo/header_date.hpp>

#include <gtest/gtest.h>

namespace trovo {
namespace {

TEST(HeaderDate, Accepted) {
    struct Case {
        std::string text;
        DateTime expected;
    };
    // The hour cases pin down the 12-hour clock: 9 pm gives 21, 12 am gives 0 and 12 pm stays 12.
    // The leading no-break space is a literal of its own because the \xA0 escape would otherwise
    // take the "da" of "date" as further hex digits.
    const std::vector<Case> cases = {
        {"date Tue Mar 14 09:12:40 pm 2023", {2023, 3, 14, 21, 12, 40}},
        {"  \t date Tue Mar 14 09:12:40 pm 2023 \t", {2023, 3, 14, 21, 12, 40}},
        {"\xC2\xA0" "date Tue Mar 14 09:12:40 am 2023\xE2\x80\x83", {2023, 3, 14, 9, 12, 40}},
        {"date Wed Mar  1 12:00:00 am 2023", {2023, 3, 1, 0, 0, 0}},   // space-padded day, midnight
        {"date Wed Mar 1 12:59:59 pm 2023", {2023, 3, 1, 12, 59, 59}},  // noon hour
        {"date Thu Feb 29 1:02:03 PM 2024", {2024, 2, 29, 13, 2, 3}},
        {"date mon jan 01 01:00:00 am 2024", {2024, 1, 1, 1, 0, 0}},
        {"date Thu Jan 1 12:00:00 am 1970", {1970, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_header_date(c.text);
        // Has to stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(HeaderDate, Refused) {
    const char* cases[] = {
        "date Tue Mar 14 09:12:40.123 pm 2023",  // fraction of a second
        "date Wed Mar 14 09:12:40 pm 2023",      // weekday disagrees with the date
        "date Tue Mar 14 09:12:40 pm 2023 x",    // text left over
        "date Tue Mar 14 09:12:40 pm 2023\n1.0 1 291 Rx D 0",  // header spanning two lines
        "Date Tue Mar 14 09:12:40 pm 2023",
        "date Tue Mar 14 13:12:40 pm 2023",      // 12-hour clock
        "date Tue Mar 14 00:12:40 pm 2023",
        "date Tue Mar 14 09:60:40 pm 2023",
        "date Tue Mar 14 09:12:61 pm 2023",
        "date Tue Mar 14 09:12:40 xm 2023",
        "date Tue Mar 14 09:12:40 pm 23",
        "date Tue Mar 14 09:12:40 pm 20233",
        "date Thu Feb 29 01:00:00 pm 2023",      // no such day
        "date Tue Mar 0 09:12:40 pm 2023",
        "date Tue Mrz 14 09:12:40 pm 2023",
        "date Tue Mar 14 09:12:40pm 2023",
        "date Tuesday Mar 14 09:12:40 pm 2023",
        "date Tue Mar 14 09:12:40 pm 2023\xFF",  // not UTF-8
        "",
        "date",
    };
    for (const char* text : cases) EXPECT_FALSE(parse_header_date(text).has_value()) << text;
}

TEST(HeaderDate, Iso8601) {
    EXPECT_EQ(to_iso8601({2023, 3, 14, 21, 12, 40}), "2023-03-14T21:12:40");
    // A default DateTime is the first second of 1970, so its month and day start at 1, not 0.
    EXPECT_EQ(to_iso8601(DateTime{}), "1970-01-01T00:00:00");
}

}  // namespace
}  // namespace trovo
