// Reading a whole `candump -l` log.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <string_view>

namespace trovo::candump {

// The first line that is not blank is a candump line.
bool looks_like(std::string_view text);

// Times are seconds since the first line's time stamp; start_time is that stamp in UTC.
// `text` is the mapping of the file open as `fd`, whose chunks the workers read with pread; with
// no file (-1) they read the text in place.
support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd = -1);

}  // namespace trovo::candump
