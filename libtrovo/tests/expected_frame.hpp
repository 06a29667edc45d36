// What a reader's test expects of a classic frame, written in tables as {time, data, id, channel,
// dlc}.
#pragma once

#include <cstdint>

namespace trovo {

struct ExpectedFrame {
    double time = 0.0;
    std::uint64_t data = 0;
    std::uint32_t id = 0;
    std::uint8_t channel = 0;
    std::uint16_t dlc = 0;
};

}  // namespace trovo
