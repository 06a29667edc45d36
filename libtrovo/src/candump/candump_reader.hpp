// Reading a whole `candump -l` log.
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

namespace trovo::candump {

// Why the first lines are a candump log: the first line that starts with "(" is a candump line
// (the lines before it are comments). Nothing when they are not.
std::optional<std::string> recognise(const FirstLines& first);

// Times are seconds since the first frame line's time stamp; start_time is that stamp in UTC.
// `text` is the mapping of the file open as `fd`, whose chunks the workers read with pread; with
// no file (-1) they read the text in place.
support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd = -1);

}  // namespace trovo::candump
