// Reading a whole Vector ASC log.
#pragma once

#include "../first_lines.hpp"

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trovo::vector_asc {

// Why the first lines are a Vector ASC log: their header has a "base hex|dec" line, or a frame
// line comes before any line this reader would report. Nothing when they are not.
std::optional<std::string> recognise(const FirstLines& first);

// The first of the lines that holds a Vector ASC frame (data, remote or error frame).
std::optional<std::size_t> first_frame_line(const FirstLines& first);

// Times as written (relative time stamps summed up); start_time from the "date" line (the Unix
// epoch without one). Fails when relative time stamps add up past LineParser::relative_limit.
// `text` is the mapping of the file open as `fd`, whose chunks the workers read with pread; with
// no file (-1) they read the text in place.
support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd = -1);

}  // namespace trovo::vector_asc
