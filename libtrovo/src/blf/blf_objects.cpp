// CAN objects of a BLF file, field by field (all little-endian).
#include "blf_objects.hpp"

#include "blf_layout.hpp"

#include "../text_fields.hpp"

#include <algorithm>

namespace trovo::blf {

namespace {

constexpr std::uint32_t can_message = 1, can_error = 2, can_error_ext = 73, can_message2 = 86,
                        can_fd_message = 100, can_fd_message_64 = 101;
constexpr std::uint32_t extended_id = 0x80000000u;

// Fields each type needs after the object header.
std::size_t payload_bytes(std::uint32_t type) {
    switch (type) {
        case can_message:
        case can_message2: return 16;        // channel, flags, dlc, id, 8 data bytes
        case can_error: return 4;            // channel, length
        case can_error_ext: return 9;        // channel, length, flags, ecc
        case can_fd_message: return 20 + 64;  // up to 64 data bytes
        case can_fd_message_64: return 40 + 64;
        default: return 0;
    }
}

// Time stamps count 10 µs when the flags say so, else nanoseconds.
double seconds(std::uint32_t flags, std::uint64_t stamp) {
    const bool ten_microseconds = (flags & 1u) != 0 && (flags & 2u) == 0;
    return ten_microseconds ? static_cast<double>(stamp) / 1e5 : static_cast<double>(stamp) / 1e9;
}

std::uint64_t data_of(const char* p, unsigned length) {
    std::uint64_t data = 0;
    std::memcpy(&data, p, length);  // little-endian: byte i lands in bits 8i..8i+7
    return data;
}

// A frame of either CAN FD object: remote frames are not stored; without the extended data length
// flag the frame is a classic one of at most 8 bytes.
ParsedTextLine fd_frame(double time, bool remote, FrameFlags flags, unsigned dlc, std::uint32_t key,
                        std::uint32_t channel, const char* data, std::size_t available) {
    if (remote) return line_of_kind(LineKind::Remote);
    const bool extended_length = has_flag(flags, FrameFlags::Fd);
    const unsigned length = extended_length ? fd_length_of_dlc(dlc) : std::min(dlc, 8u);
    if (available < length) return line_of_kind(LineKind::Unusable);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    return frame_line(time, key, channel, std::span<const std::uint8_t>(bytes, length), flags);
}

// The flags as bits of a CAN FD object: extended data length, bit rate switch, error state.
FrameFlags fd_flags_of(bool edl, bool brs, bool esi) {
    FrameFlags flags = edl ? FrameFlags::Fd : FrameFlags::None;
    if (edl && brs) flags = flags | FrameFlags::BitRateSwitch;
    if (edl && esi) flags = flags | FrameFlags::ErrorPassive;
    return flags;
}

}  // namespace

std::size_t needed_bytes(std::uint32_t type, std::uint16_t header_size) {
    const std::size_t payload = payload_bytes(type);
    return payload == 0 ? 0 : header_size + payload;
}

ParsedTextLine parse_object(std::string_view object, std::uint32_t type, std::uint32_t object_size) {
    ParsedTextLine out;
    const std::uint16_t header_size = field<std::uint16_t>(object.data() + 4);
    const std::uint32_t flags = field<std::uint32_t>(object.data() + 16);
    const double time = seconds(flags, field<std::uint64_t>(object.data() + 24));
    const char* p = object.data() + header_size;
    const std::size_t available = object_size - header_size;  // >= what was read
    const auto key_of = [](std::uint32_t id) {
        return message_key(id & 0x1FFFFFFFu, (id & extended_id) != 0);
    };
    switch (type) {
        case can_error:
        case can_error_ext:
            if (available < (type == can_error ? 2u : 9u)) return out;
            out.kind = LineKind::ErrorFrame;
            out.error = {time, static_cast<std::uint8_t>(field<std::uint16_t>(p)),
                         type == can_error_ext ? static_cast<std::uint8_t>(p[8]) : std::uint8_t{0}};
            return out;
        case can_message:
        case can_message2: {
            if (available < 16) return out;
            if ((static_cast<std::uint8_t>(p[2]) & 0x80) != 0) {
                out.kind = LineKind::Remote;
                return out;
            }
            const unsigned length = std::min<unsigned>(static_cast<std::uint8_t>(p[3]), 8);
            out.kind = LineKind::Frame;
            out.frame = {time,
                         data_of(p + 8, length),
                         key_of(field<std::uint32_t>(p + 4)),
                         static_cast<std::uint8_t>(field<std::uint16_t>(p)),
                         FrameFlags::None,
                         static_cast<std::uint16_t>(length)};
            return out;
        }
        case can_fd_message:
            if (available < 20) return out;
            return fd_frame(time, (static_cast<std::uint8_t>(p[2]) & 0x80) != 0,
                            fd_flags_of((p[13] & 1) != 0, (p[13] & 2) != 0, (p[13] & 4) != 0),
                            static_cast<std::uint8_t>(p[3]), key_of(field<std::uint32_t>(p + 4)),
                            field<std::uint16_t>(p), p + 20, available - 20);
        case can_fd_message_64: {
            if (available < 40) return out;
            const std::uint32_t fd_flags = field<std::uint32_t>(p + 12);
            return fd_frame(time, (fd_flags & 0x10u) != 0,
                            fd_flags_of((fd_flags & 0x1000u) != 0, (fd_flags & 0x2000u) != 0,
                                        (fd_flags & 0x4000u) != 0),
                            static_cast<std::uint8_t>(p[1]), key_of(field<std::uint32_t>(p + 4)),
                            static_cast<std::uint8_t>(p[0]), p + 40, available - 40);
        }
        default: out.kind = LineKind::Ignored; return out;
    }
}

}  // namespace trovo::blf
