// Reading a whole MDF 4 file of CAN bus logging.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <string_view>

namespace trovo::mf4 {

// The file starts with "MDF     " or, not finalized, "UnFinMF ".
bool looks_like(std::string_view text);

// Frames of every channel group that logs CAN frames; times are seconds from the header's start
// time, which becomes the data set's start time.
support::Result<DataSet> decode(std::string_view text, std::size_t threads,
                                const dbc::Database& dbc, const DecodeOptions& options);

}  // namespace trovo::mf4
