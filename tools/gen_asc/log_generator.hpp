// Writing a plausible decimal ASC log for the messages of a DBC: every message at its own period
// with jitter, smoothly varying signal values, now and then an error frame. Deterministic: the
// same seed gives the same bytes on every platform (own PRNG, no std distributions).
//
// Messages that need CAN FD (more than 8 bytes, or a VFrameFormat of StandardCAN_FD or
// ExtendedCAN_FD) are sent as CAN FD frames with Options::fd, and not at all without it. They
// draw from a random stream of their own, so the classic frames are the same with and without.
// With Options::j1939 the extended messages are J1939 traffic (see j1939_traffic.hpp).
#pragma once

#include <dbc/database.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <queue>
#include <string_view>
#include <utility>
#include <vector>

namespace gen_asc {

struct Options {
    std::uint64_t seed = 1;
    std::uint64_t max_bytes = 0;  // stop before passing this size (0: no limit)
    double duration = 0.0;        // seconds of traffic (0: no limit)
    double max_rate = 0.0;        // frames per second per message at most (0: as the DBC says)
    int compression = 6;    // BLF containers and MF4 data blocks: zlib level, 0 stores them plain
    bool unsorted = false;  // MF4: one data group with record ids instead of one per kind
    bool fd = false;              // send the messages that need CAN FD (else they are left out)
    // Send every extended message as a J1939 parameter group from several sources, those longer
    // than 8 bytes (and not CAN FD) in transport protocol sessions.
    bool j1939 = false;
};

class SplitMix64;
struct MessageModel;
struct PendingFrame;

// The traffic every writer writes: frames in time order, each message at its own period.
class Traffic {
public:
    struct Event {
        double time = 0;
        unsigned channel = 1;
        std::uint32_t key = 0;  // extended identifiers carry bit 31
        unsigned dlc = 0;       // data bytes: up to 8, or a CAN FD length up to 64 (not its code)
        std::array<std::uint8_t, 64> data{};  // bytes from dlc on are zero
        bool fd = false;
        bool bit_rate_switch = false;  // CAN FD frames only
        std::string_view name;         // the DBC's name of the message; empty for a stranger
        bool error_frame = false;      // an error frame on channel 1 follows the frame
        std::uint8_t error_bits = 0;
    };

    Traffic(const dbc::Database& db, const Options& options);
    ~Traffic();
    // False once the duration is over.
    bool next(Event& event);

private:
    Options options_;
    std::unique_ptr<SplitMix64> random_;
    std::unique_ptr<SplitMix64> fd_random_;  // for the CAN FD messages alone
    std::vector<MessageModel> models_;
    using Due = std::pair<double, std::size_t>;  // next time, message index
    std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
    // Frames of transport sessions under way, earliest first.
    std::priority_queue<PendingFrame, std::vector<PendingFrame>, std::greater<>> sessions_;
    std::uint64_t session_frames_ = 0;  // keeps frames of the same time in the order they were made
};

// The decimal ASC dialect. Returns the number of bytes written.
std::uint64_t write_log(const dbc::Database& db, const Options& options, std::FILE* out);

}  // namespace gen_asc
