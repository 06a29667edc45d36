// J1939 traffic for gen_asc: a parameter group sent by several controllers at once (other source
// addresses, now and then another priority), and groups longer than 8 bytes sent in transport
// protocol sessions, broadcast (BAM) or to one destination (RTS/CTS), a few of them broken as on
// a real bus.
#pragma once

#include <dbc/database.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace gen_asc {

// One controller sending a parameter group: the identifier its frames carry.
struct J1939Sender {
    std::uint32_t key = 0;  // extended identifier with bit 31
    std::uint8_t source = 0;
    std::uint8_t destination = 255;  // of a transport session
    bool broadcast = true;           // a transport session as BAM, else RTS/CTS
};

// The senders of an extended DBC message: its own source address, and two more, one of them at
// another priority. Transport sessions of the first go out as BAM (unless the DBC names a
// destination), of the others to a destination.
std::vector<J1939Sender> j1939_senders(const dbc::Message& message);

// How a transport session goes wrong, if it does.
enum class SessionFault { None, LostPacket, RepeatedPacket, Aborted, Stalled };

// A fault for roughly one session in eight, from a random draw.
SessionFault session_fault(std::uint64_t draw);

// A frame of a session: when, which identifier, 8 data bytes.
struct SessionFrame {
    double time = 0;
    std::uint32_t key = 0;
    std::array<std::uint8_t, 8> data{};
};

// The frames of one session carrying `bytes` (9 to 1,785 of them) of group `pgn` from `sender`,
// starting at `start`: BAM packets 50 ms apart, RTS/CTS in blocks of 4 packets 5 ms apart.
std::vector<SessionFrame> transport_session(std::uint32_t pgn, std::span<const std::uint8_t> bytes,
                                            const J1939Sender& sender, double start,
                                            SessionFault fault);

// Seconds a session of `size` bytes takes at most; a sender starts no new one before.
double session_duration(std::uint64_t size);

}  // namespace gen_asc
