// The objects of the stream that carry CAN traffic: CAN_MESSAGE (1), CAN_MESSAGE2 (86),
// CAN_FD_MESSAGE (100) and CAN_FD_MESSAGE_64 (101) as frames, CAN_ERROR (2) and CAN_ERROR_EXT (73)
// as error frames. Every other type is skipped.
#pragma once

#include "../text_chunks.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trovo::blf {

// Bytes of an object of this type that the reader needs (header included); 0 for types it skips.
std::size_t needed_bytes(std::uint32_t type, std::uint16_t header_size);

// Reads a frame or error frame out of an object of at least needed_bytes(); Remote for a remote
// frame, Unusable when the object is shorter than its type's fields (object_size says how long it
// claims to be). A CAN FD frame's payload points into `object`.
ParsedTextLine parse_object(std::string_view object, std::uint32_t type, std::uint32_t object_size);

}  // namespace trovo::blf
