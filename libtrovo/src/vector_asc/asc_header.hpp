// The header of a Vector ASC log: "date Sam Mär 14 21:12:40.123 2023" (English or German names,
// 12- or 24-hour clock, milliseconds or not) and "base hex  timestamps absolute".
#pragma once

#include "vector_asc_line.hpp"

#include <libtrovo/data_set.hpp>

#include <optional>
#include <string_view>

namespace trovo::vector_asc {

// The date of a "date ..." line, to whole seconds (milliseconds dropped). The weekday is not
// checked against the date.
std::optional<DateTime> parse_date_line(std::string_view line);

struct Header {
    Settings settings;
    std::optional<DateTime> date;
    bool has_base = false;  // a "base hex|dec" line came before the first time stamp
};

// Reads the lines before the first line that starts with a time stamp (among the first 4096).
Header read_header(std::string_view text);

}  // namespace trovo::vector_asc
