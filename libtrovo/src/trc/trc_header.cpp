// PEAK trace header lines.
#include "trc_header.hpp"

#include "../calendar.hpp"
#include "../text_fields.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace trovo::trc {

namespace {

// Days from 1899-12-30, the zero of this date count, to 1970-01-01.
constexpr std::int64_t days_to_unix_epoch = 25569;

// The match is exact, so "2.10" gives nothing. The numbers keep the order of the versions ("1.3"
// is 13, "2.0" is 20), which lets LineParser choose its columns with plain comparisons.
std::optional<unsigned> version_of(std::string_view text) {
    constexpr std::pair<std::string_view, unsigned> versions[] = {
        {"1.0", 10}, {"1.1", 11}, {"1.2", 12}, {"1.3", 13}, {"2.0", 20}, {"2.1", 21}};
    for (const auto& [name, number] : versions) {
        if (text == name) return number;
    }
    return std::nullopt;
}

// "N,O,T,B,I,d,R,L,D" -> "NOTBIdRLD"; the data must come last.
std::optional<std::string> columns_of(std::string_view text) {
    std::string columns;
    for (char c : text) {
        // Separators are dropped, not counted, so "N,O,T" and "NOT" give the same columns and each
        // column has to be a single letter.
        if (c == ',' || c == ' ') continue;
        if (std::string_view("NOTBIdRlLD").find(c) == std::string_view::npos) return std::nullopt;
        columns += c;
    }
    // The emptiness test has to come first, as back() needs a character. LineParser stops at 'D'
    // and takes the remaining words as bytes, and it cannot use a line without a time or a type.
    if (columns.empty() || columns.back() != 'D' || columns.find('O') == std::string::npos ||
        columns.find('T') == std::string::npos) {
        return std::nullopt;
    }
    return columns;
}

// "11.09.2002 16:00:20.682"
std::optional<DateTime> start_time_comment(std::string_view text) {
    unsigned day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    // sscanf needs a terminating zero, which a string_view does not promise.
    std::string copy(text);
    // The last %u stops at the point, so "16:00:20.682" gives second 20 and the milliseconds are
    // dropped.
    if (std::sscanf(copy.c_str(), "%u.%u.%u %u:%u:%u", &day, &month, &year, &hour, &minute, &second) != 6 ||
        day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 9999 || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    return DateTime{static_cast<int>(year), month, day, hour, minute, second};
}

}  // namespace

// For 43008.920986006946 the whole part is 17439 days after 1970-01-01, and the fraction times
// 86400 is about 79573.19, so the result is 2017-09-30 22:06:13.
std::optional<DateTime> start_time_from_days(std::string_view days) {
    const char* p = days.data();
    const char* end = p + days.size();
    FixedDecimal value;
    if (!parse_fixed_decimal(p, end, value) || p != end) return std::nullopt;
    std::uint64_t scale = 1;
    // The units hold the digits without the point: 125 with scale 1 is 12.5, which splits into 12
    // and 5/10.
    for (unsigned i = 0; i < value.scale; ++i) scale *= 10;
    const std::uint64_t whole = value.units / scale;
    if (whole > 3000000) return std::nullopt;  // beyond the year 9999
    const long double fraction = static_cast<long double>(value.units % scale) / static_cast<long double>(scale);
    // A fraction just below 1 can round up to 86400. Since it is added to the seconds of the whole
    // days, that carries into midnight of the next day.
    const auto seconds_of_day = static_cast<std::int64_t>(std::llround(fraction * 86400.0L));
    return date_time_from_unix_seconds((static_cast<std::int64_t>(whole) - days_to_unix_epoch) * 86400 + seconds_of_day);
}

std::optional<Header> read_header(std::string_view text) {
    Header header;
    std::optional<std::string> columns;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = next_line(text, pos);
        LineFields fields(line);
        if (fields.at_end()) continue;
        if (fields.peek() != ';') break;
        const std::string_view rest(fields.position() + 1, static_cast<std::size_t>(fields.end() - fields.position() - 1));
        // Without '=' the whole rest becomes the key and the value stays empty. The npos case
        // needs its own branch below, because npos + 1 wraps to 0 and would make the whole rest
        // the value.
        const std::size_t equals = rest.find('=');
        const std::string_view key = rest.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : rest.substr(equals + 1);
        if (key == "$FILEVERSION") {
            const auto version = version_of(LineFields(value).word());
            if (!version) return std::nullopt;
            header.layout.version = *version;
            header.has_version = true;
        } else if (key == "$STARTTIME") {
            // A value that cannot be read leaves the start empty and does not fail the header.
            // This assignment is unconditional while the comment form below only fills an empty
            // start, so a readable $STARTTIME wins in either order.
            header.start_time = start_time_from_days(LineFields(value).word());
        } else if (key == "$COLUMNS") {
            columns = columns_of(value);
            if (!columns) return std::nullopt;
        } else {
            // The phrase is searched for anywhere in the comment because blanks precede it; 11 is
            // its length.
            const std::size_t at = rest.find("Start time:");
            if (at != std::string_view::npos && !header.start_time) {
                LineFields time(rest.substr(at + 11));
                time.skip_blanks();
                header.start_time = start_time_comment(std::string_view(time.position(), static_cast<std::size_t>(time.end() - time.position())));
            }
        }
    }
    // Columns are applied after the loop so that $COLUMNS may stand before or after $FILEVERSION.
    // The defaults differ in 'l' (length code) and 'L' (byte count). Version 1 leaves them empty,
    // its order being fixed in LineParser.
    if (header.layout.version == 20) header.layout.columns = columns.value_or("NOTIdlD");
    if (header.layout.version == 21) header.layout.columns = columns.value_or("NOTBIdRLD");
    return header;
}

}  // namespace trovo::trc
