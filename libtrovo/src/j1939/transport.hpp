// The J1939 transport protocol: parameter groups of more than 8 bytes (up to 1,785) travel as a
// connection management frame (TP.CM: a broadcast announce, BAM, or a request to send, RTS,
// answered by clear to send, CTS) and numbered data transfer frames (TP.DT, 7 bytes each).
// Sessions are put back together per originator and destination, in time order; a session
// that aborts, times out, skips or repeats a packet, or is replaced by a new one, is dropped.
#pragma once

#include <libtrovo/data_set.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace trovo::j1939 {

// Time limits of the protocol, in seconds: between data packets (T1), from a CTS to its data
// (T2), from the last packet of a block to the next CTS (T3), and of a CTS that holds the
// connection open (T4).
inline constexpr double t1 = 0.75;
inline constexpr double t2 = 1.25;
inline constexpr double t3 = 1.25;
inline constexpr double t4 = 1.05;

// A TP.CM or TP.DT frame.
struct TransportFrame {
    double time = 0.0;
    std::uint32_t key = 0;  // its identifier: who sent it to whom
    std::uint8_t channel = 0;
    std::array<std::uint8_t, 8> bytes{};  // unused ones zero
};

// Whether frames of this key are TP.CM or TP.DT packets.
bool transport_key(std::uint32_t key);

// A frame as the sessions take it; a frame of more than 8 bytes (no transport packet has them)
// gives zeros.
TransportFrame transport_frame(const CanFrame& frame);

// A parameter group put together: filed as a frame of `key` (its group from its originator to its
// destination, at the priority of its TP.CM), stamped with its last packet's time.
struct ReassembledMessage {
    double time = 0.0;
    std::uint32_t key = 0;
    std::uint8_t channel = 0;
    std::vector<std::uint8_t> bytes;
};

struct Reassembly {
    std::vector<ReassembledMessage> messages;  // in the order they completed
    TransportCounts counts;
};

// `frames` in ascending time.
Reassembly reassemble(std::span<const TransportFrame> frames);

class Sessions;

// The same, one frame at a time (live capture). Sessions still open are simply not counted yet.
class TransportSessions {
public:
    TransportSessions();
    ~TransportSessions();
    // `frame` is later than every frame before; the messages it completes go to `completed`.
    void take(const TransportFrame& frame, std::vector<ReassembledMessage>& completed);
    const TransportCounts& counts() const;

private:
    std::unique_ptr<Sessions> sessions_;
};

}  // namespace trovo::j1939
