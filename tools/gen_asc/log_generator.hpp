// Writing a plausible decimal ASC log for the messages of a DBC: every message at its own period
// with jitter, smoothly varying signal values, now and then an error frame. Deterministic: the
// same seed gives the same bytes on every platform (own PRNG, no std distributions).
#pragma once

#include <dbc/database.hpp>

#include <cstdint>
#include <cstdio>

namespace gen_asc {

struct Options {
    std::uint64_t seed = 1;
    std::uint64_t max_bytes = 0;  // stop before passing this size (0: no limit)
    double duration = 0.0;        // seconds of traffic (0: no limit)
    double max_rate = 0.0;        // frames per second per message at most (0: as the DBC says)
};

// Returns the number of bytes written.
std::uint64_t write_log(const dbc::Database& db, const Options& options, std::FILE* out);

}  // namespace gen_asc
