// J1939 transport-protocol sessions: every kind put together, every fault dropped and counted,
// sessions of different sources kept apart.
#include "j1939/transport.hpp"

#include <libtrovo/j1939.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace trovo::j1939 {
namespace {

constexpr std::uint32_t pgn = 0xFEE3;       // a PDU2 group of 20 bytes: 3 packets
constexpr std::uint32_t pdu1_pgn = 0xEF00;  // a PDU1 group: its destination becomes part of the key

// Every builder below ends here, so all frames share priority 7 and channel 1; a case that needs
// another bus wraps the frame in on_channel.
TransportFrame frame(double time, std::uint32_t group, std::uint8_t source,
                     std::uint8_t destination, std::array<std::uint8_t, 8> bytes) {
    return {time, key_of(7, group, destination, source), 1, bytes};
}
TransportFrame bam(double time, std::uint8_t source, std::uint16_t size = 20,
                   std::uint32_t group = pgn) {
    // Size and group go low byte first, and the packet count is the size divided by 7, rounded up:
    // 20 bytes give 20, 0 and (20 + 6) / 7 = 3 packets, and group 0xFEE3 ends the frame as E3 FE
    // 00.
    return frame(time, tp_cm_pgn, source, 255,
                 {32, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                  static_cast<std::uint8_t>((size + 6) / 7), 255, static_cast<std::uint8_t>(group),
                  static_cast<std::uint8_t>(group >> 8), static_cast<std::uint8_t>(group >> 16)});
}
// Opens a session between two addresses, so unlike a broadcast it needs cts frames before data may
// flow. `per_cts` takes the byte that bam fills with 255.
TransportFrame rts(double time, std::uint8_t from, std::uint8_t to, std::uint16_t size,
                   std::uint8_t per_cts, std::uint32_t group = pdu1_pgn) {
    return frame(
        time, tp_cm_pgn, from, to,
        {16, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
         static_cast<std::uint8_t>((size + 6) / 7), per_cts, static_cast<std::uint8_t>(group),
         static_cast<std::uint8_t>(group >> 8), static_cast<std::uint8_t>(group >> 16)});
}
// A CTS goes from the receiver back to the originator.
TransportFrame cts(double time, std::uint8_t receiver, std::uint8_t originator, std::uint8_t count,
                   std::uint8_t next) {
    // The last three bytes spell 0xEF00, low byte first, so this answers only an rts sent with its
    // default group. A `count` of 0 is a hold: the session stays open but no packet may follow
    // yet.
    return frame(time, tp_cm_pgn, receiver, originator, {17, count, next, 255, 255, 0, 0xEF, 0});
}
TransportFrame abort_from(double time, std::uint8_t sender, std::uint8_t other) {
    return frame(time, tp_cm_pgn, sender, other, {255, 1, 255, 255, 255, 0, 0xEF, 0});
}
// Packet `n` carries bytes 7(n-1)+1 ... 7n, each byte its own position from 1.
TransportFrame dt(double time, std::uint8_t source, std::uint8_t destination, std::uint8_t n) {
    // Sets byte 0 to the packet number; the loop fills the other seven. Packet 3 carries 15 to 21,
    // so a 20-byte message must come out without the 21: the last packet is not padded with 255
    // here, and a missing trim shows up as a wrong size.
    std::array<std::uint8_t, 8> b{n};
    for (int i = 1; i < 8; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(7 * (n - 1) + i);
    return frame(time, tp_dt_pgn, source, destination, b);
}

// Works on its own copy of the frame, so the builders need no channel parameter.
TransportFrame on_channel(std::uint8_t channel, TransportFrame f) {
    f.channel = channel;
    return f;
}

// The payload that dt packets add up to when joined in order and cut to `n` bytes. Both sides
// narrow to 8 bits in the same way, so they would still agree beyond 255 bytes.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

// `time` is that of the data packet that completes the message, not of the announcement or a later
// acknowledgement: the RTS case expects 2.7 although its last frame comes at 2.8.
struct Expected {
    double time;
    std::uint32_t key;
    std::size_t size;
    std::uint8_t channel = 1;
};

// `messages` is in order of completion. Counts that a case does not name keep their defaults, so a
// fault booked under the wrong heading fails the comparison too.
struct Case {
    const char* what;
    std::vector<TransportFrame> frames;
    std::vector<Expected> messages;
    TransportCounts counts;
};

TEST(J1939Transport, SessionsAndFaults) {
    const std::uint32_t bam_key_0 = key_of(7, pgn, 255, 0x00);
    const std::uint32_t bam_key_1 = key_of(7, pgn, 255, 0x01);
    // The destination 0x17 is part of this key, and the source is the originator of the data, not
    // the receiver that sends the CTS frames.
    const std::uint32_t rts_key = key_of(7, pdu1_pgn, 0x17, 0x00);
    // The timeout cases overstep their limits narrowly: gaps of 0.85 s for T1, 1.3 s for T2 and
    // T3, and 1.1 s for T4, while the hold that succeeds lasts 0.9 s. With packet 2 due, a 3
    // counts as lost and a repeated 1 as out of order. Once a session is dropped, its remaining
    // packets count as nothing, just like stray ones, so each fault is counted once. An
    // announcement of 7 bytes opens no session, and a session still open when the frames end
    // counts as timed out.
    const std::vector<Case> cases = {
        {"BAM",
         {bam(1.0, 0), dt(1.05, 0, 255, 1), dt(1.1, 0, 255, 2), dt(1.15, 0, 255, 3)},
         {{1.15, bam_key_0, 20}},
         {.complete = 1}},
        {"RTS/CTS in blocks of two, a hold, the receiver's acknowledgement",
         {rts(1.0, 0, 0x17, 33, 2), cts(1.1, 0x17, 0, 2, 1), dt(1.2, 0, 0x17, 1),
          dt(1.3, 0, 0x17, 2), cts(1.4, 0x17, 0, 0, 3), cts(2.3, 0x17, 0, 2, 3),
          dt(2.4, 0, 0x17, 3), dt(2.5, 0, 0x17, 4), cts(2.6, 0x17, 0, 2, 5), dt(2.7, 0, 0x17, 5),
          frame(2.8, tp_cm_pgn, 0x17, 0, {19, 33, 0, 5, 255, 0, 0xEF, 0})},
         {{2.7, rts_key, 33}},
         {.complete = 1}},
        {"a CTS asking again for a packet",
         {rts(1.0, 0, 0x17, 20, 3), cts(1.1, 0x17, 0, 3, 1), dt(1.2, 0, 0x17, 1),
          dt(1.3, 0, 0x17, 2), cts(1.4, 0x17, 0, 2, 2), dt(1.5, 0, 0x17, 2), dt(1.6, 0, 0x17, 3)},
         {{1.6, rts_key, 20}},
         {.complete = 1}},
        {"sources kept apart",
         {bam(1.0, 0), bam(1.01, 1), dt(1.05, 1, 255, 1), dt(1.06, 0, 255, 1), dt(1.1, 0, 255, 2),
          dt(1.11, 1, 255, 2), dt(1.15, 1, 255, 3), dt(1.16, 0, 255, 3)},
         {{1.15, bam_key_1, 20}, {1.16, bam_key_0, 20}},
         {.complete = 2}},
        {"buses kept apart",
         {bam(1.0, 0), on_channel(2, bam(1.01, 0)), dt(1.05, 0, 255, 1),
          on_channel(2, dt(1.06, 0, 255, 1)), dt(1.1, 0, 255, 2),
          on_channel(2, dt(1.11, 0, 255, 2)), on_channel(2, dt(1.15, 0, 255, 3)),
          dt(1.16, 0, 255, 3)},
         {{1.15, bam_key_0, 20, 2}, {1.16, bam_key_0, 20}},
         {.complete = 2}},
        {"aborted by the receiver",
         {rts(1.0, 0, 0x17, 20, 3), cts(1.1, 0x17, 0, 3, 1), dt(1.2, 0, 0x17, 1),
          abort_from(1.3, 0x17, 0), dt(1.4, 0, 0x17, 2), dt(1.5, 0, 0x17, 3)},
         {},
         {.aborted = 1}},
        {"BAM packets too far apart (T1)",
         {bam(1.0, 0), dt(1.05, 0, 255, 1), dt(1.9, 0, 255, 2), dt(1.95, 0, 255, 3)},
         {},
         {.timed_out = 1}},
        {"data too long after a CTS (T2)",
         {rts(1.0, 0, 0x17, 20, 3), cts(1.1, 0x17, 0, 3, 1), dt(2.4, 0, 0x17, 1)},
         {},
         {.timed_out = 1}},
        {"no CTS after a block (T3)",
         {rts(1.0, 0, 0x17, 20, 1), cts(1.1, 0x17, 0, 1, 1), dt(1.2, 0, 0x17, 1),
          cts(2.5, 0x17, 0, 2, 2), dt(2.6, 0, 0x17, 2)},
         {},
         {.timed_out = 1}},
        {"a hold not renewed in time (T4)",
         {rts(1.0, 0, 0x17, 20, 3), cts(1.1, 0x17, 0, 0, 1), cts(2.2, 0x17, 0, 3, 1),
          dt(2.3, 0, 0x17, 1)},
         {},
         {.timed_out = 1}},
        {"a lost packet",
         {bam(1.0, 0), dt(1.05, 0, 255, 1), dt(1.1, 0, 255, 3)},
         {},
         {.lost_packet = 1}},
        {"a repeated packet",
         {bam(1.0, 0), dt(1.05, 0, 255, 1), dt(1.1, 0, 255, 1), dt(1.15, 0, 255, 2)},
         {},
         {.out_of_order = 1}},
        {"data before any CTS",
         {rts(1.0, 0, 0x17, 20, 3), dt(1.1, 0, 0x17, 1)},
         {},
         {.out_of_order = 1}},
        {"a new announcement before the end",
         {bam(1.0, 0), dt(1.05, 0, 255, 1), bam(1.1, 0), dt(1.15, 0, 255, 1), dt(1.2, 0, 255, 2),
          dt(1.25, 0, 255, 3)},
         {{1.25, bam_key_0, 20}},
         {.complete = 1, .interrupted = 1}},
        {"unfinished when the log ends", {bam(1.0, 0), dt(1.05, 0, 255, 1)}, {}, {.timed_out = 1}},
        {"stray packets and an impossible announcement",
         {dt(1.0, 0, 255, 1), bam(1.1, 0, 7)},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reassembly got = reassemble(c.frames);
        EXPECT_EQ(got.counts, c.counts);
        // Must stop the case on a mismatch, because the loop indexes both lists by the expected
        // length.
        ASSERT_EQ(got.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            // Exact comparison of doubles works because the expected time is the same literal as
            // the completing frame's; it requires the time to be passed on unchanged.
            EXPECT_EQ(got.messages[i].time, c.messages[i].time);
            EXPECT_EQ(got.messages[i].key, c.messages[i].key);
            EXPECT_EQ(got.messages[i].bytes, counting(c.messages[i].size));
            EXPECT_EQ(got.messages[i].channel, c.messages[i].channel);
        }
    }
}

}  // namespace
}  // namespace trovo::j1939
