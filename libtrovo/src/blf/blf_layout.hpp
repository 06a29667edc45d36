// The outer structure of a BLF file: the "LOGG" file header and the top-level objects, most of
// them LOG_CONTAINER objects whose content, stored plain or zlib-deflated, joined end to end is
// the stream of the file's objects (one object may run on from one container into the next).
#pragma once

#include <libtrovo/data_set.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace trovo::blf {

// Little-endian fields at any alignment.
template <class T>
T field(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline constexpr std::size_t object_header_size = 16;  // "LOBJ", header size, version, size, type
inline constexpr std::string_view object_signature = "LOBJ";

// An object of `size` bytes is followed by size % 4 bytes of padding. Some writers leave it out
// for some objects (CANoe 10 after a test structure object) or pad to a multiple of 4 instead:
// the next object then starts at the signature within the gap's reach of the end. The signature
// cannot overlap itself, so the reach holds at most one, and where the padding is right that is
// the one at the padded place.
inline constexpr std::size_t padding_reach = 3;
inline std::uint64_t padded_end(std::uint64_t start, std::uint32_t size) {
    return start + size + size % 4;
}
inline constexpr std::uint32_t log_container = 10;
// Largest content a container may claim: Vector's tools write 128 KiB.
inline constexpr std::size_t max_container_content = 64u << 20;

struct Container {
    std::uint64_t file_offset = 0;  // of its object, for messages
    const char* stored = nullptr;   // its bytes in the file
    std::size_t stored_size = 0;
    std::size_t content_size = 0;   // once inflated
    bool deflated = false;
    std::uint64_t stream_offset = 0;  // where its content starts in the object stream
};

struct Layout {
    DateTime start_time;
    std::vector<Container> containers;  // a top-level object that is no container stands for itself
    std::uint64_t stream_size = 0;
    bool truncated = false;  // the file ends inside a top-level object
    std::uint64_t truncated_at = 0;
};

bool starts_like_blf(std::string_view text);

// Where the object after the one that ends at `end` starts in `bytes`: at `padded` when the
// signature is there, else at the signature within padding_reach of `end`; nothing when neither
// holds one. Bytes beyond `bytes` count as no signature.
std::optional<std::uint64_t> next_object(std::string_view bytes, std::uint64_t end,
                                         std::uint64_t padded);

// Walks the top-level objects. Fails on a damaged header, a missing object signature, an unknown
// compression method or a container that claims an absurd size.
support::Result<Layout> read_layout(std::string_view text);

}  // namespace trovo::blf
