// Which DBC message a J1939 frame belongs to. A J1939 DBC writes each parameter group with one
// full identifier, but on a vehicle the group comes from whichever source sends it, at whatever
// priority: frames match by parameter group instead, and each source is filed under a key of its
// own, the DBC message's identifier with the frame's source address.
#pragma once

#include <dbc/database.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace trovo::j1939 {

class Matcher {
public:
    // The DBC's J1939 messages: extended ones marked "J1939PG" by VFrameFormat, all extended ones
    // of a network whose ProtocolType is "J1939", or, with `every_extended`, all extended ones.
    Matcher(const dbc::Database& dbc, bool every_extended);

    // Whether the DBC holds any J1939 message: without one nothing is matched by group.
    bool empty() const { return by_pgn_.empty(); }

    struct Match {
        const dbc::Message* message;
        std::uint32_t key;  // what the frames are filed under
        std::uint32_t pgn;
        std::uint8_t source;
    };
    // The J1939 message a frame of this key belongs to: one of the same parameter group that, in
    // PDU1 format, names the frame's destination or the global address. None for standard keys,
    // keys of a non-J1939 DBC message, and groups the DBC does not have.
    std::optional<Match> match(std::uint32_t key) const;

    // The DBC node whose source address (NmStationAddress, or a "J1939 source address") this is;
    // empty when none.
    const std::string& node_of(std::uint8_t source) const { return node_names_[source]; }

private:
    struct Candidate {
        const dbc::Message* message;
        std::uint8_t destination;  // from the DBC identifier; the global address matches any
    };
    std::unordered_map<std::uint32_t, std::vector<Candidate>> by_pgn_;
    std::unordered_map<std::uint32_t, const dbc::Message*> exact_;  // non-J1939 messages by key
    std::array<std::string, 256> node_names_;
};

}  // namespace trovo::j1939
