// A frame as the live reader hands it to the window's thread: with its bytes, up to 64 of a CAN
// FD frame, which the live step files into the live data set's payload store.
#pragma once

#include <libtrovo/can_frame.hpp>

#include <array>
#include <cstdint>
#include <span>

namespace trovoplotter {

struct LiveFrame {
    trovo::CanFrame frame;                 // a long frame's `data` is not yet an offset
    std::array<std::uint8_t, 64> bytes{};  // all its data bytes, when there are more than 8

    LiveFrame() = default;
    // A classic frame carries its bytes itself.
    LiveFrame(const trovo::CanFrame& classic) : frame(classic) {}  // NOLINT: implicit on purpose

    std::span<const std::uint8_t> long_bytes() const {
        return trovo::long_payload(frame) ? std::span<const std::uint8_t>(bytes.data(), frame.dlc)
                                          : std::span<const std::uint8_t>();
    }
};

}  // namespace trovoplotter
