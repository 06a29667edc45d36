// Decoding one ASC log file into a DataSet on all cores.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <filesystem>

namespace trovo {

// A complete data set, or a message that names the file and the reason; never a partial one.
support::Result<DataSet> decode(const std::filesystem::path& path, const dbc::Database& dbc,
                                const DecodeOptions& options = {});

}  // namespace trovo
