// The header of a PEAK trace: ";$FILEVERSION=2.1", ";$STARTTIME=43008.920986006946" (days since
// 1899-12-30), ";$COLUMNS=N,O,T,B,I,d,R,L,D", or in version 1.0 the comment
// ";   Start time: 11.09.2002 16:00:20.682".
#pragma once

#include "trc_line.hpp"

#include <libtrovo/data_set.hpp>

#include <optional>
#include <string_view>

namespace trovo::trc {

struct Header {
    bool has_version = false;  // a ;$FILEVERSION line
    Layout layout;
    std::optional<DateTime> start_time;
};

// Reads the comment lines at the start of the file. An unknown version or columns that are not
// understood give nothing.
std::optional<Header> read_header(std::string_view text);

// The start of ;$STARTTIME (days since 1899-12-30 with their fraction), to the nearest second.
std::optional<DateTime> start_time_from_days(std::string_view days);

}  // namespace trovo::trc
