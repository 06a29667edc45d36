// One record of a CAN bus-logging channel group made into a frame, an error frame or a remote
// frame, the way the other readers hand their lines to the frame filer.
#pragma once

#include "mf4_channels.hpp"

#include "../text_chunks.hpp"

#include <cstdint>
#include <span>

namespace trovo::mf4 {

// Where the group keeps the record's data bytes elsewhere (signal data or a VLSD group): the
// offset the record holds.
inline std::uint64_t bytes_reference(const ChannelGroup& group, const char* record) {
    return group.reference.integer(record, 0);
}

// `record` holds the group's record_size bytes (after the record id); `index` counts the group's
// records (the raw value of its virtual channels); `outside` the data bytes found elsewhere when
// the group keeps them there. Times are the master channel's seconds plus `time_offset`.
ParsedTextLine decode_record(const ChannelGroup& group, const char* record, std::uint64_t index,
                             double time_offset, std::span<const std::uint8_t> outside);

}  // namespace trovo::mf4
