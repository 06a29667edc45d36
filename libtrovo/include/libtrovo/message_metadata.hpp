// Per-message copies of what the DBC says about a message's signals, built once per key so a
// data set stays self-contained after another DBC is loaded.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trovo {

struct SignalMetadata {
    dbc::Signal signal;  // owned copy of the definition
    std::string name;
    std::string unit;
    std::uint16_t shift = 0;           // tv_shift default, low 16 bits
    std::uint16_t scale = 0;           // tv_scale default, low 16 bits
    std::uint16_t decimal_places = 0;  // the signal's own tv_decimal_places, else the default
    std::vector<dbc::ValueDescription> value_descriptions;  // its VAL_ entries: raw value -> name
};

struct MessageMetadata {
    std::string name;                     // the DBC message's name
    std::vector<SignalMetadata> signals;  // DBC order
    std::uint32_t id = 0;                 // the key it was built for
    std::uint16_t frequency = 0;          // "Frequency", low 16 bits
    std::uint64_t size = 0;               // data bytes the DBC gives it (up to 64 for CAN FD, more
                                          // for messages sent in pieces)
    std::string frame_format;             // its "VFrameFormat" label ("StandardCAN_FD", "J1939PG",
                                          // ...), empty when the DBC gives none
    // A J1939 message matched by parameter group: which group, and which source sent it.
    struct J1939Source {
        std::uint32_t pgn = 0;
        std::uint8_t source = 0;
        std::string source_name;  // the DBC node with that source address, if any
        bool operator==(const J1939Source&) const = default;
    };
    std::optional<J1939Source> j1939;
    // The one channel its frames come from (it is filed under message_key(id, channel)), or none
    // when they come from every channel.
    std::optional<std::uint8_t> channel = std::nullopt;
    // No database describes the identifier: its signals are its data bytes, B0, B1, ...
    bool raw = false;
    // The file name of the database that describes it, when several are loaded; else empty.
    std::string database = {};
};

// None when no DBC message matches the key; a failure when the DBC mistypes one of the four
// attributes that decoding needs, or lacks one while `missing` says Fail.
support::Result<std::optional<MessageMetadata>> build_message_metadata(
    const dbc::Database& dbc, std::uint32_t key,
    MissingAttributes missing = MissingAttributes::Fail);

// The same for `message` filed under `key`, which need not be its own (a J1939 message is filed
// under the identifier of each source that sends it).
support::Result<MessageMetadata> build_message_metadata(
    const dbc::Database& dbc, const dbc::Message& message, std::uint32_t key,
    MissingAttributes missing = MissingAttributes::Fail);

// The description of an identifier no database describes: its data bytes B0 .. B(longest - 1),
// each unsigned, named by the identifier ("0x1A0").
MessageMetadata raw_metadata(std::uint32_t identifier, std::optional<std::uint8_t> channel,
                             std::uint64_t longest);

}  // namespace trovo
