// The databases a log is decoded with, in the order they were loaded. Where two describe one
// identifier on one channel, the first loaded wins (and the data set says so in a note).
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/decode_options.hpp>
#include <libtrovo/message_metadata.hpp>
#include <support/result.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovo {

struct LoadedDatabase {
    std::shared_ptr<const dbc::Database> dbc;
    std::string name = {};  // its file name, for notes and tooltips
    std::optional<std::uint8_t> channel =
        std::nullopt;  // its messages match frames of this channel only
    MissingAttributes missing_attributes = MissingAttributes::Fail;
    // Read every extended message as a J1939 parameter group, also where the database does not
    // mark it so.
    bool j1939 = false;
    // A hash of the file's bytes as they were read (see log_store.hpp), which a store of a log
    // decoded with it is keyed by; none when unknown, and then no store is used.
    std::optional<std::uint64_t> content_hash = std::nullopt;
};

using Databases = std::vector<LoadedDatabase>;

// The metadata of `identifier` on `channel` (none: as a message of every channel) from the first
// database describing it there; none when no database does; a failure when its metadata cannot be
// built.
support::Result<std::optional<MessageMetadata>> describe_identifier(
    const Databases& databases, std::uint32_t identifier, std::optional<std::uint8_t> channel);

// "bus.dbc", or "bus.dbc (channel 2)" for a database bound to a channel.
std::string database_label(const LoadedDatabase& database);

}  // namespace trovo
