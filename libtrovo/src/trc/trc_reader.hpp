// Reading a whole PEAK PCAN-View trace.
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

namespace trovo::trc {

// Why the first lines are a PEAK trace: the file opens with comment lines (";") and either names
// a version this reader knows (;$FILEVERSION) or its first other line is a numbered version 1.0
// line ("1)"). Nothing when they are not.
std::optional<std::string> recognise(const FirstLines& first);

// Times are the offsets in seconds; start_time from ;$STARTTIME or the "Start time:" comment.
// `text` is the mapping of the file open as `fd`, whose chunks the workers read with pread; with
// no file (-1) they read the text in place.
support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd = -1);

}  // namespace trovo::trc
