// Reading a whole Vector ASC log.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <string_view>

namespace trovo::vector_asc {

// For a file the decimal dialect refuses: its header has a "base hex|dec" line, or its first line
// with a frame, among the first lines, is a Vector ASC frame line.
bool looks_like(std::string_view text);

// For a file whose header the decimal dialect accepts: among the first lines, a Vector ASC frame
// line comes before any line the decimal dialect would store.
bool frames_come_first(std::string_view text);

// Times as written (relative time stamps summed up); start_time from the "date" line (the Unix
// epoch without one). Fails when relative time stamps add up past LineParser::relative_limit.
// `text` is the mapping of the file open as `fd`, whose chunks the workers read with pread; with
// no file (-1) they read the text in place.
support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd = -1);

}  // namespace trovo::vector_asc
