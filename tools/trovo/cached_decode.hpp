// Decoding through the store cache: a valid store of the log and its settings is read instead of
// the log, and a fresh decode is kept as a store for the next run.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/databases.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <string>
#include <vector>

namespace trovo_cli {

// `database_files` are the files `databases` were read from, in the same order. Without
// `use_cache` this is a plain decode that leaves the cache alone.
support::Result<trovo::DataSet> cached_decode(const std::string& log,
                                              const trovo::Databases& databases,
                                              const std::vector<std::string>& database_files,
                                              const trovo::DecodeOptions& options, bool use_cache);

}  // namespace trovo_cli
