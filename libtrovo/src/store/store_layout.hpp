// Where things lie in a store file (the layout is described in log_store.hpp).
#pragma once

#include <libtrovo/data_set.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace trovo::store {

inline constexpr std::string_view magic = "TROVOSTR";
inline constexpr std::size_t header_size = 128;
inline constexpr std::size_t head_checksum_at = 120;  // the last field of the header
inline constexpr std::size_t index_entry_size = 40;
inline constexpr std::size_t data_alignment = 4096;  // a page: where the data section begins
inline constexpr std::size_t array_alignment = 64;   // each frame or payload array
// Arrays at least this long start on a page of their own, so that a reader maps them in place
// rather than copying them; shorter ones are cheaper to read than to map.
inline constexpr std::size_t mapped_array_bytes = std::size_t{64} << 10;
inline constexpr std::string_view extension = ".trovostore";

constexpr std::uint64_t aligned(std::uint64_t offset, std::uint64_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

// The boundary an array of `bytes` bytes starts on.
constexpr std::size_t alignment_of_array(std::uint64_t bytes) {
    return bytes >= mapped_array_bytes ? data_alignment : array_alignment;
}

// The header's fields, in file order.
struct Header {
    std::uint32_t version = 0;
    std::uint32_t size = 0;
    std::uint64_t fingerprint = 0;
    std::uint64_t log_size = 0;
    std::int64_t log_modified_ns = 0;
    std::uint64_t log_edges_hash = 0;
    std::uint64_t path_offset = 0, path_length = 0;
    std::uint64_t index_offset = 0, key_count = 0;
    std::uint64_t small_offset = 0, small_size = 0;
    std::uint64_t data_offset = 0, data_size = 0;
    std::uint64_t data_checksum = 0;
    std::uint64_t head_checksum = 0;
};

// One index entry. An offset of 0 means the data set has no array for the key (the data section
// never starts at 0); an array may be present and empty.
struct IndexEntry {
    std::uint64_t key = 0;
    std::uint64_t frames_offset = 0, frame_count = 0;
    std::uint64_t payload_offset = 0, payload_size = 0;
};

// The keys that have a frame or payload array in `data`, ascending: the index's order.
std::vector<MessageKey> keys_in_order(const DataSet& data);

// The checksum of the frame and payload arrays of `data`, key by key in `keys` order, frames
// before payload bytes: what a header's data checksum holds.
std::uint64_t arrays_checksum(const DataSet& data, std::span<const MessageKey> keys);

// The checksum of a head (header, path, index, small section) over all but its checksum field.
std::uint64_t head_checksum(std::span<const std::byte> head);

}  // namespace trovo::store
