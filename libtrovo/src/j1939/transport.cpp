// The transport protocol's sessions, one state machine per originator and destination.
#include "transport.hpp"

#include <libtrovo/j1939.hpp>

#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace trovo::j1939 {
namespace {

// Rebuilds long messages from announcement, flow-control and data frames. An RTS or BAM opens a
// session in `open_`, CTS frames set which packets may follow, and data frames fill its buffer
// until the last packet turns it into a message. Frames must come in time order, since a timeout
// is noticed only when a later frame looks the session up. reassemble runs a whole log and counts
// what stays open as timed out; TransportSessions keeps sessions between calls and hands messages
// out as they complete.
constexpr std::uint8_t rts = 16, cts = 17, end_of_message_ack = 19, bam = 32,
                       abort_connection = 255;
constexpr std::size_t max_size = 1785;  // 255 packets of 7 bytes

// What a session waits for: packets, a CTS, or another CTS after one that allowed zero packets.
enum class Awaiting { Data, ClearToSend, Hold };

struct Session {
    bool broadcast = false;
    std::uint32_t pgn = 0;
    std::size_t size = 0;
    unsigned packets = 0;
    unsigned next = 1;       // the sequence number due
    unsigned block_end = 0;  // the last packet the current CTS allows
    Awaiting awaiting = Awaiting::Data;
    bool fresh_block = false;  // no packet of the current CTS's block yet
    double last = 0.0;         // when the session last heard anything
    std::uint8_t priority = 7;
    std::uint8_t channel = 0;
    std::vector<std::uint8_t> bytes;

    // The silence allowed depends on what is due: t3 for a CTS, t4 after a hold, t2 for the first
    // packet of a block and t1 between packets. A broadcast has no CTS, so t1 covers it
    // throughout.
    double time_limit() const {
        if (broadcast) return t1;
        switch (awaiting) {
            case Awaiting::ClearToSend: return t3;
            case Awaiting::Hold: return t4;
            case Awaiting::Data: return fresh_block ? t2 : t1;
        }
        return t1;
    }
};

// Channel, originator, destination: buses of a log are apart, however alike their addresses.
using Pair = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;

}  // namespace

class Sessions {
public:
    Reassembly result;

    void take(const TransportFrame& frame) {
        const Identifier id = split(frame.key);
        if (id.pdu_format == (tp_cm_pgn >> 8)) {
            connection_management(frame, id);
        } else if (id.pdu_format == (tp_dt_pgn >> 8)) {
            data_transfer(frame, id);
        }
    }

    void finish() {
        result.counts.timed_out += open_.size();  // never completed before the log ended
        open_.clear();
    }

private:
    // The session of `pair` if it is still alive at `time`; a session past its time limit is
    // dropped as timed out.
    Session* alive(Pair pair, double time) {
        const auto found = open_.find(pair);
        if (found == open_.end()) return nullptr;
        if (time - found->second.last > found->second.time_limit()) {
            ++result.counts.timed_out;
            open_.erase(found);
            return nullptr;
        }
        return &found->second;
    }

    // Counts only a session that was open, so an abort for an unknown pair changes nothing.
    void drop(Pair pair, std::size_t TransportCounts::*why) {
        if (open_.erase(pair) != 0) ++(result.counts.*why);
    }

    void connection_management(const TransportFrame& frame, const Identifier& id) {
        const auto& b = frame.bytes;
        // Sessions are keyed from the originator's side. An RTS from 0x10 to 0x20 opens {channel,
        // 0x10, 0x20}; its CTS travels from 0x20 to 0x10, so the addresses are swapped to find the
        // same session.
        const Pair from_sender{frame.channel, id.source, id.pdu_specific};
        const Pair to_sender{frame.channel, id.pdu_specific, id.source};
        switch (b[0]) {
            case bam:
            case rts: {
                Session s;
                s.broadcast = b[0] == bam;
                // Low byte first: 0x2C, 0x01 is 300 bytes, which takes (300 + 6) / 7 = 43 packets.
                s.size = std::size_t{b[1]} | std::size_t{b[2]} << 8;
                s.packets = b[3];
                s.pgn = std::uint32_t{b[5]} | std::uint32_t{b[6]} << 8 | std::uint32_t{b[7]} << 16;
                // An announcement that cannot be right starts nothing.
                if (s.size <= 8 || s.size > max_size || s.packets != (s.size + 6) / 7) return;
                // alive goes first so that a session already past its limit counts as timed out,
                // not interrupted.
                if (alive(from_sender, frame.time) != nullptr)
                    drop(from_sender, &TransportCounts::interrupted);
                s.awaiting = s.broadcast ? Awaiting::Data : Awaiting::ClearToSend;
                s.block_end = s.broadcast ? s.packets : 0;
                s.last = frame.time;
                s.priority = id.priority;
                s.channel = frame.channel;
                // Room for whole packets, so the last one copies in full: 301 bytes for a message
                // of 300, cut to size on completion.
                s.bytes.assign(s.packets * 7, 0);
                open_[from_sender] = std::move(s);
                return;
            }
            case cts: {
                Session* s = alive(to_sender, frame.time);
                if (s == nullptr || s->broadcast) return;
                s->last = frame.time;
                const unsigned count = b[1];
                const unsigned next = b[2];
                if (count == 0) {
                    s->awaiting = Awaiting::Hold;
                    return;
                }
                // The receiver says which packets it wants: a repeat of earlier ones too.
                if (next < 1 || next > s->packets)
                    return drop(to_sender, &TransportCounts::out_of_order);
                s->next = next;
                // With 5 packets in all, a CTS for 3 from packet 4 would end at 6 and is held to
                // 5.
                s->block_end = std::min(s->packets, next + count - 1);
                s->awaiting = Awaiting::Data;
                s->fresh_block = true;
                return;
            }
            case end_of_message_ack: return;  // the message was complete at its last packet
            case abort_connection:
                // Either end may abort, so this frame's source can be the session's originator or
                // its destination.
                drop(from_sender, &TransportCounts::aborted);
                drop(to_sender, &TransportCounts::aborted);
                return;
            default: return;
        }
    }

    void data_transfer(const TransportFrame& frame, const Identifier& id) {
        const Pair pair{frame.channel, id.source, id.pdu_specific};
        Session* s = alive(pair, frame.time);
        if (s == nullptr) return;  // no session: a stray packet
        const unsigned sequence = frame.bytes[0];
        if (s->awaiting != Awaiting::Data) return drop(pair, &TransportCounts::out_of_order);
        // With packet 3 due, 4 means one was lost and 2 is a repeat no CTS asked for; either ends
        // the session.
        if (sequence > s->next) return drop(pair, &TransportCounts::lost_packet);
        if (sequence < s->next) return drop(pair, &TransportCounts::out_of_order);
        std::copy(frame.bytes.begin() + 1, frame.bytes.end(),
                  s->bytes.begin() + (sequence - 1) * 7);
        s->last = frame.time;
        s->fresh_block = false;
        ++s->next;
        if (s->next > s->packets) {
            ReassembledMessage message;
            message.time = frame.time;
            message.key = key_of(s->priority, s->pgn, id.pdu_specific, id.source);
            message.channel = s->channel;
            message.bytes.assign(s->bytes.begin(),
                                 s->bytes.begin() + static_cast<std::ptrdiff_t>(s->size));
            result.messages.push_back(std::move(message));
            ++result.counts.complete;
            open_.erase(pair);
            return;
        }
        // The block is used up: another data packet before the next CTS drops the session as out
        // of order.
        if (!s->broadcast && s->next > s->block_end) s->awaiting = Awaiting::ClearToSend;
    }

    std::map<Pair, Session> open_;
};

// Sessions::take tells the two groups apart by PDU format alone, so callers filter frames with
// this first.
bool transport_key(std::uint32_t key) {
    if ((key & extended_flag) == 0) return false;
    const Identifier id = split(key);
    return id.pgn == tp_cm_pgn || id.pgn == tp_dt_pgn;
}

TransportFrame transport_frame(const CanFrame& frame) {
    TransportFrame t;
    t.time = frame.time;
    t.key = frame.id;
    t.channel = frame.channel;
    if (!long_payload(frame)) {
        // Byte 0 is the lowest byte of `data`. For a long payload `data` is an offset into a
        // store, so no bytes are taken from it.
        for (std::size_t i = 0; i < t.bytes.size(); ++i)
            t.bytes[i] = static_cast<std::uint8_t>(frame.data >> (8 * i));
    }
    return t;
}

TransportSessions::TransportSessions() : sessions_(std::make_unique<Sessions>()) {}
TransportSessions::~TransportSessions() = default;

void TransportSessions::take(const TransportFrame& frame,
                             std::vector<ReassembledMessage>& completed) {
    sessions_->take(frame);
    for (ReassembledMessage& message : sessions_->result.messages)
        completed.push_back(std::move(message));
    // The counts keep running, but the messages must go: the next call would hand out the
    // moved-from ones again.
    sessions_->result.messages.clear();
}

const TransportCounts& TransportSessions::counts() const { return sessions_->result.counts; }

Reassembly reassemble(std::span<const TransportFrame> frames) {
    Sessions sessions;
    for (const TransportFrame& frame : frames) sessions.take(frame);
    sessions.finish();
    return std::move(sessions.result);
}

}  // namespace trovo::j1939
