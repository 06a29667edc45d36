// One CAN data frame as stored: plain value, copied freely, crosses threads by value.
#pragma once

#include <cstdint>

namespace trovo {

struct CanFrame {
    double time = 0.0;       // seconds: as written in the log, or since live capture started
    std::uint64_t data = 0;  // byte i in bits 8i..8i+7; bytes from dlc on are zero
    std::uint32_t id = 0;    // the message key (extended identifiers carry bit 31)
    std::uint8_t channel = 0;
    std::uint8_t dlc = 0;
};

}  // namespace trovo
