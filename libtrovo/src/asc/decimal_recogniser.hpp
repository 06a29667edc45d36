// What tells a file of the decimal ASC dialect: its header date before the first carriage return,
// and frame lines of its grammar among the first lines.
#pragma once

#include "../first_lines.hpp"

#include <libtrovo/data_set.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace trovo::asc {

// The header date (everything before the first carriage return), or why the file has none: no
// carriage return, or a header line that is no date.
support::Result<DateTime> header_date(std::string_view text);

// True when header_date must fail, known from the first 64 KiB alone: they hold no carriage
// return, and two of their lines hold ASCII text, which would put a line feed inside the header.
// Spares a file of bare line feeds the search of every page for a carriage return.
bool header_date_fails_early(std::string_view text);

// The first of the lines that holds a data or error frame of the dialect.
std::optional<std::size_t> first_frame_line(const FirstLines& first);

}  // namespace trovo::asc
