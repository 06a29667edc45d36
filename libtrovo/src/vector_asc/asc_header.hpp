// The header of a Vector ASC log: "date Sam Mär 14 21:12:40.123 2023" (English or German names,
// 12- or 24-hour clock, milliseconds or not) and "base hex  timestamps absolute".
#pragma once

#include "vector_asc_line.hpp"

#include "../first_lines.hpp"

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
    std::optional<std::size_t> base_line;  // the "base hex|dec" line, before the first time stamp
};

// Reads the lines before the first line that starts with a time stamp.
Header read_header(const FirstLines& window);

}  // namespace trovo::vector_asc
