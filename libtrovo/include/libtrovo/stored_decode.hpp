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
    // Whether a store's frame arrays are checked before the data set is returned: a caller that
    // uses only names and counts (a tree) need not read them all.
    bool check_arrays = true;
};

// With a database whose content hash is unknown, or for a log under 10 MB (which decodes faster
// than its store is written; the environment variable TROVO_STORE_MIN_BYTES sets another size),
// this is a plain decode too. A store that cannot be read or written only costs a decode (a failed
// write says why on standard error); the lines a decode reported are reported again when its store
// is read.
support::Result<DataSet> decode_through_store(const std::string& log, const Databases& databases,
                                              const DecodeOptions& options, const StoreUse& use);

using SharedDecode = support::Result<std::shared_ptr<const DataSet>>;

// The same for a caller that shows the data set: `ready` gets it (or the failure) as soon as it is
// read or decoded, and a fresh decode is written to its store only after that, while the caller
// already shows it. A data set read from a store has its arrays checked after `ready` got it;
// when they turn out damaged, the log is decoded again and `ready` called a second time with
// that decode, to replace the first.
void decode_through_store(const std::string& log, const Databases& databases,
                          const DecodeOptions& options, const StoreUse& use,
                          const std::function<void(SharedDecode)>& ready);

}  // namespace trovo
