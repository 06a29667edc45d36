// One CAN frame as stored: plain value, copied freely, crosses threads by value. A classic frame
// (up to 8 data bytes) holds its payload itself; a longer one (CAN FD, up to 64 bytes, or a
// message put together from several frames, up to 65,535 bytes) holds where its bytes lie in its
// message's payload store (see data_set.hpp), so that every frame stays 24 bytes.
#pragma once

#include <cstdint>

namespace trovo {

// What a frame was on the bus besides its data.
enum class FrameFlags : std::uint8_t {
    None = 0,
    Fd = 1,             // a CAN FD frame (EDL set)
    BitRateSwitch = 2,  // sent with its data phase at the higher bit rate (BRS)
    ErrorPassive = 4,   // its sender was error passive (ESI)
};

constexpr FrameFlags operator|(FrameFlags a, FrameFlags b) {
    return static_cast<FrameFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has_flag(FrameFlags flags, FrameFlags flag) {
    return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(flag)) != 0;
}

// Frames of more data bytes than this keep them in their message's payload store.
inline constexpr unsigned in_frame_bytes = 8;

struct CanFrame {
    double time = 0.0;       // seconds: as written in the log, or since live capture started
    std::uint64_t data = 0;  // up to 8 bytes: byte i in bits 8i..8i+7, bytes from dlc on zero;
                             // more: the offset of the frame's bytes in its payload store
    std::uint32_t id = 0;    // its identifier as a message key (extended ones carry bit 31): the
                             // key it is filed under, but for a J1939 frame filed by its group
    std::uint8_t channel = 0;
    FrameFlags flags = FrameFlags::None;
    std::uint16_t dlc = 0;  // data bytes (not the DLC code of a CAN FD frame: 64, not 15)
};
static_assert(sizeof(CanFrame) == 24, "a frame of a classic log costs 24 bytes, no more");

// Whether the frame's bytes lie in its payload store rather than in `data`.
constexpr bool long_payload(const CanFrame& frame) { return frame.dlc > in_frame_bytes; }

}  // namespace trovo
