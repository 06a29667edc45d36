// Decoding through the store cache: a valid store of the log and its settings is read instead of
// the log, and a fresh decode is kept as a store for the next run.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/databases.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <functional>
#include <memory>
#include <string>

namespace trovo {

// Without `use_store`, with a database whose content hash is unknown, or for a log under 10 MB
// (which decodes faster than its store is written; the environment variable
// TROVO_STORE_MIN_BYTES sets another size), this is a plain decode that leaves the cache alone. A
// store that cannot be read or written only costs a decode (a failed write says why on standard
// error); the lines a decode reported are reported again when its store is read.
support::Result<DataSet> decode_through_store(const std::string& log, const Databases& databases,
                                              const DecodeOptions& options, bool use_store);

using SharedDecode = support::Result<std::shared_ptr<const DataSet>>;

// The same for a caller that shows the data set: `ready` gets it (or the failure) as soon as it is
// read or decoded, and a fresh decode is written to its store only after that, while the caller
// already shows it. A data set read from a store has its arrays checked after `ready` got it;
// when they turn out damaged, the log is decoded again and `ready` called a second time with
// that decode, to replace the first.
void decode_through_store(const std::string& log, const Databases& databases,
                          const DecodeOptions& options, bool use_store,
                          const std::function<void(SharedDecode)>& ready);

}  // namespace trovo
