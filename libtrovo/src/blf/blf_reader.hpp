// Reading a whole BLF file.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <string_view>

namespace trovo::blf {

// The file starts with the "LOGG" signature.
bool looks_like(std::string_view text);

// Times are the objects' time stamps in seconds; start_time from the file header.
support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options);

}  // namespace trovo::blf
