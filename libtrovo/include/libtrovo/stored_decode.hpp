// Decoding through the store cache: a valid store of the log and its settings is read instead of
// the log, and a fresh decode is kept as a store for the next run.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/databases.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <string>

namespace trovo {

// Without `use_store`, or with a database whose content hash is unknown, this is a plain decode
// that leaves the cache alone. A store that cannot be read or
// written only costs a decode (a failed write says why on standard error); the lines a decode
// reported are reported again when its store is read.
support::Result<DataSet> decode_through_store(const std::string& log, const Databases& databases,
                                              const DecodeOptions& options, bool use_store);

}  // namespace trovo
