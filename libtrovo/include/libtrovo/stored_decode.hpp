// Decoding through the store cache: a valid store of the log and its settings is read instead of
// the log, and a fresh decode is kept as a store for the next run.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/databases.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trovo {

// How a decode uses the store cache. Off, it is a plain decode that leaves the cache alone. On,
// writing a store trims the cache folder to `limit_bytes` (see trim_stores); without a limit, to
// default_store_limit of the folder.
struct StoreUse {
    bool on = false;
    std::optional<std::uint64_t> limit_bytes = std::nullopt;
};

// With a database whose content hash is unknown, too, this is a plain decode. A store that cannot
// be read or written only costs a decode (a failed write says why on standard error); the lines a
// decode reported are reported again when its store is read.
support::Result<DataSet> decode_through_store(const std::string& log, const Databases& databases,
                                              const DecodeOptions& options, const StoreUse& use);

using SharedDecode = support::Result<std::shared_ptr<const DataSet>>;

// The same for a caller that shows the data set: `ready` gets it (or the failure) as soon as it is
// read or decoded, and a fresh decode is written to its store only after that, while the caller
// already shows it.
void decode_through_store(const std::string& log, const Databases& databases,
                          const DecodeOptions& options, const StoreUse& use,
                          const std::function<void(SharedDecode)>& ready);

}  // namespace trovo
