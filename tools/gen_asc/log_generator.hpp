// Writing a plausible decimal ASC log for the messages of a DBC: every message at its own period
// with jitter, smoothly varying signal values, now and then an error frame. Deterministic: the
// same seed gives the same bytes on every platform (own PRNG, no std distributions).
#pragma once

#include <dbc/database.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

namespace gen_asc {

struct Options {
    std::uint64_t seed = 1;
    std::uint64_t max_bytes = 0;  // stop before passing this size (0: no limit)
    double duration = 0.0;        // seconds of traffic (0: no limit)
    double max_rate = 0.0;        // frames per second per message at most (0: as the DBC says)
    int compression = 6;          // BLF containers: zlib level, 0 stores them plain
};

class SplitMix64;
struct MessageModel;

// The traffic every writer writes: frames in time order, each message at its own period.
class Traffic {
public:
    struct Event {
        double time = 0;
        unsigned channel = 1;
        std::uint32_t key = 0;  // extended identifiers carry bit 31
        unsigned dlc = 0;
        std::uint64_t data = 0;
        bool error_frame = false;  // an error frame on channel 1 follows the frame
        std::uint8_t error_bits = 0;
    };

    Traffic(const dbc::Database& db, const Options& options);
    ~Traffic();
    // False once the duration is over.
    bool next(Event& event);

private:
    Options options_;
    std::unique_ptr<SplitMix64> random_;
    std::vector<MessageModel> models_;
    using Due = std::pair<double, std::size_t>;  // next time, message index
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
};

// The decimal ASC dialect. Returns the number of bytes written.
std::uint64_t write_log(const dbc::Database& db, const Options& options, std::FILE* out);

}  // namespace gen_asc
