// The date of an ASC log's header line, e.g. "date Tue Mar 14 09:12:40 pm 2023".
#pragma once

#include <libtrovo/data_set.hpp>

#include <optional>
#include <string_view>

namespace trovo {

// Parses the header text (everything before the first carriage return): it must be valid UTF-8
// and, with Unicode white space trimmed at both ends, match "date %a %b %e %I:%M:%S %P %Y" in
// whole: weekday and month as English abbreviations, the day space-padded or not, a 12-hour
// clock with am or pm, whole seconds, a four-digit year. The weekday must agree with the date.
// Independent of the locale.
std::optional<DateTime> parse_header_date(std::string_view header);

}  // namespace trovo
