// What a reader's test expects of a frame, written in tables as {time, data, id, channel, dlc,
// flags}: `data` holds the first 8 bytes (byte i in bits 8i..8i+7) also of a longer frame, whose
// bytes the parser hands over as the line's payload.
#pragma once

#include "text_chunks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace trovo {

struct ExpectedFrame {
    double time = 0.0;
    std::uint64_t data = 0;
    std::uint32_t id = 0;
    std::uint8_t channel = 0;
    std::uint16_t dlc = 0;
    FrameFlags flags = FrameFlags::None;
};

// The first 8 bytes of what a parsed frame carries, wherever they are.
inline std::uint64_t first_bytes(const ParsedTextLine& line) {
    if (!long_payload(line.frame)) return line.frame.data;
    std::uint64_t data = 0;
    for (std::size_t i = 0; i < 8 && i < line.payload.size(); ++i)
        data |= std::uint64_t{line.payload[i]} << (8 * i);
    return data;
}

// The parsed frame's fields as expected; a long frame's payload has exactly `dlc` bytes.
inline void expect_frame(const ParsedTextLine& got, const ExpectedFrame& want,
                         std::string_view line) {
    EXPECT_EQ(got.frame.time, want.time) << line;
    EXPECT_EQ(first_bytes(got), want.data) << line;
    EXPECT_EQ(got.frame.id, want.id) << line;
    EXPECT_EQ(got.frame.channel, want.channel) << line;
    EXPECT_EQ(got.frame.dlc, want.dlc) << line;
    EXPECT_EQ(static_cast<int>(got.frame.flags), static_cast<int>(want.flags)) << line;
    if (long_payload(got.frame)) {
        EXPECT_EQ(got.payload.size(), want.dlc) << line;
    } else {
        EXPECT_TRUE(got.payload.empty()) << line;
    }
}

}  // namespace trovo
