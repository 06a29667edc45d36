// Decoding one ASC log file into a DataSet on all cores.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/databases.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <filesystem>

namespace trovo {

// A complete data set, or a message that names the file and the reason; never a partial one. Every
// identifier of the log has metadata: that of the first database describing it on its channel, or
// the raw description of its data bytes (and it is then one of the unknown identifiers).
support::Result<DataSet> decode(const std::filesystem::path& path, const Databases& databases,
                                const DecodeOptions& options = {});

// With one database, on every channel, under the options' attribute and J1939 choices.
support::Result<DataSet> decode(const std::filesystem::path& path, const dbc::Database& dbc,
                                const DecodeOptions& options = {});

}  // namespace trovo
