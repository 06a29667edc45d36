// The senders and transport sessions of gen_asc's J1939 traffic.
#include "j1939_traffic.hpp"

#include <algorithm>

namespace gen_asc {
namespace {

// Identifiers use 29 bits; bit 31 lies outside them and marks the extended kind.
constexpr std::uint32_t extended_flag = 0x80000000u;
constexpr std::uint32_t tp_cm = 0xEC00, tp_dt = 0xEB00;
constexpr std::uint8_t transport_priority = 7;
constexpr double bam_gap = 0.05, packet_gap = 0.005, answer_gap = 0.01;
constexpr unsigned packets_per_cts = 4;

// The mask clears the low byte of `pdu`, where the destination goes. Priority 7, tp_cm,
// destination 0xFF and source 0x21 give 0x1CECFF21, or 0x9CECFF21 with the flag.
std::uint32_t identifier(std::uint8_t priority, std::uint32_t pdu, std::uint8_t destination,
                         std::uint8_t source) {
    return extended_flag | std::uint32_t{priority} << 26 | (pdu & 0x3FF00u) << 8 |
           std::uint32_t{destination} << 8 | source;
}

// The group number fills the last three bytes, lowest first: 0xFEF1 becomes F1 FE 00.
std::array<std::uint8_t, 8> management(std::uint8_t control, std::uint8_t b1, std::uint8_t b2,
                                       std::uint8_t b3, std::uint8_t b4, std::uint32_t pgn) {
    return {control,
            b1,
            b2,
            b3,
            b4,
            static_cast<std::uint8_t>(pgn),
            static_cast<std::uint8_t>(pgn >> 8),
            static_cast<std::uint8_t>(pgn >> 16)};
}

}  // namespace

std::vector<J1939Sender> j1939_senders(const dbc::Message& message) {
    const std::uint32_t id = message.key() & 0x1FFFFFFFu;
    const auto priority = static_cast<std::uint8_t>(id >> 26);
    const auto own = static_cast<std::uint8_t>(id);
    const auto pdu_format = static_cast<std::uint8_t>(id >> 16);
    const auto pdu_specific = static_cast<std::uint8_t>(id >> 8);
    std::vector<J1939Sender> senders;
    // Addresses 254 (null) and 255 (global) send nothing.
    const std::uint8_t sources[] = {static_cast<std::uint8_t>(own % 254),
                                    static_cast<std::uint8_t>((own + 0x21) % 254),
                                    static_cast<std::uint8_t>((own + 0x47) % 254)};
    // A group the DBC sends to one controller goes there, never to all.
    const bool named = pdu_format < 240 && pdu_specific != 255;
    // The sum is taken as int, so it wraps at 254 and not at 256: an own address of 250 gives
    // sources 250, 29 and 67. The two offsets keep the three sources distinct.
    for (std::size_t i = 0; i < 3; ++i) {
        J1939Sender s;
        s.source = sources[i];
        // Adding 3 modulo 8 always yields another priority within three bits, such as 6 to 1.
        const std::uint8_t at = i == 2 ? static_cast<std::uint8_t>((priority + 3) % 8) : priority;
        // The mask keeps bits 8 to 25, the group and any destination; priority and source are
        // replaced.
        s.key = extended_flag | std::uint32_t{at} << 26 | (id & 0x03FFFF00u) | s.source;
        s.broadcast = i == 0 && !named;
        if (!s.broadcast) {
            s.destination = named ? pdu_specific : 0x00;          // else the engine
            if (s.destination == s.source) s.destination = 0xF9;  // a service tool
        }
        senders.push_back(s);
    }
    return senders;
}

SessionFault session_fault(std::uint64_t draw) {
    switch (draw % 32) {
        case 0: return SessionFault::LostPacket;
        case 1: return SessionFault::RepeatedPacket;
        case 2: return SessionFault::Aborted;
        case 3: return SessionFault::Stalled;
        default: return SessionFault::None;
    }
}

// Counts the broadcast gap for both kinds, as it is the slower one: 20 bytes make 3 packets, hence
// 0.17 s. An RTS/CTS session with a repeated packet still fits.
double session_duration(std::uint64_t size) {
    const double packets = static_cast<double>((size + 6) / 7);
    return packets * bam_gap + 2 * answer_gap;
}

// Builds the frames in time order by advancing `t` before each one after the first. A fault
// strikes at packet 1, so even a session of two packets shows it.
std::vector<SessionFrame> transport_session(std::uint32_t pgn, std::span<const std::uint8_t> bytes,
                                            const J1939Sender& sender, double start,
                                            SessionFault fault) {
    // 1785 is 255 packets of 7 bytes, the most that a one-byte packet number can count.
    const std::size_t size = std::min<std::size_t>(bytes.size(), 1785);
    const auto packets = static_cast<unsigned>((size + 6) / 7);
    const std::uint8_t to = sender.broadcast ? 255 : sender.destination;
    const std::uint32_t forth = identifier(transport_priority, tp_cm, to, sender.source);
    // Source and destination swapped: the receiver's answers travel under this identifier.
    const std::uint32_t back = identifier(transport_priority, tp_cm, sender.source, to);
    const std::uint32_t data = identifier(transport_priority, tp_dt, to, sender.source);
    const auto lo = static_cast<std::uint8_t>(size), hi = static_cast<std::uint8_t>(size >> 8);
    const auto count = static_cast<std::uint8_t>(packets);

    std::vector<SessionFrame> frames;
    double t = start;
    frames.push_back({t, forth,
                      sender.broadcast ? management(32, lo, hi, count, 255, pgn)
                                       : management(16, lo, hi, count, packets_per_cts, pgn)});
    // A broadcast cannot be aborted: its sender just stops.
    if (fault == SessionFault::Aborted && sender.broadcast) fault = SessionFault::Stalled;
    // Packets are numbered from 1, and unused bytes are filled with 0xFF. With 9 bytes, packet 2
    // holds bytes 7 and 8 and five fillers.
    const auto packet = [&](unsigned n) {
        SessionFrame f{t, data, {}};
        f.data[0] = static_cast<std::uint8_t>(n);
        for (std::size_t i = 0; i < 7; ++i) {
            const std::size_t at = (n - 1) * std::size_t{7} + i;
            f.data[i + 1] = at < size ? bytes[at] : 0xFF;
        }
        frames.push_back(f);
    };
    // Returns false once the session ends early.
    const auto send = [&](unsigned n) {
        t += sender.broadcast ? bam_gap : packet_gap;
        // The time has already moved on, so the loss leaves a gap where the packet would have
        // been, and the session continues.
        if (n == 1 && fault == SessionFault::LostPacket) return true;
        packet(n);
        if (n != 1) return true;
        switch (fault) {
            case SessionFault::RepeatedPacket:
                t += packet_gap;
                packet(1);
                return true;
            case SessionFault::Aborted:
                t += packet_gap;
                // The sender itself aborts; returning false makes the caller stop, so no further
                // answer follows.
                frames.push_back({t, forth, management(255, 3, 255, 255, 255, pgn)});
                return false;
            case SessionFault::Stalled: return false;
            default: return true;
        }
    };
    if (sender.broadcast) {
        for (unsigned n = 1; n <= packets; ++n) {
            if (!send(n)) return frames;
        }
        return frames;
    }
    // Each round is one clearance from the receiver and the packets it allows. Ten packets go as
    // blocks of 4, 4 and 2, starting at 1, 5 and 9.
    for (unsigned next = 1; next <= packets; next += packets_per_cts) {
        const auto block = static_cast<std::uint8_t>(std::min(packets_per_cts, packets - next + 1));
        t += answer_gap;
        frames.push_back(
            {t, back, management(17, block, static_cast<std::uint8_t>(next), 255, 255, pgn)});
        for (unsigned n = next; n < next + block; ++n) {
            if (!send(n)) return frames;
        }
    }
    // The receiver's closing acknowledgement repeats size and packet count. Aborted and stalled
    // sessions have returned before this point.
    t += answer_gap;
    frames.push_back({t, back, management(19, lo, hi, count, 255, pgn)});
    return frames;
}

}  // namespace gen_asc
