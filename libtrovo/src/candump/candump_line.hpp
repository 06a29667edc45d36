// One line of a `candump -l` log: "(1436509052.249713) can0 123#11223344", with an optional
// trailing direction (R or T), "123#R" remote frames, "123##1AABB" CAN FD frames and error frames
// (identifier flag 0x20000000). As for can-utils, a line that does not start with "(" is a
// comment; blanks before the "(" are allowed.
#pragma once

#include "../text_chunks.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace trovo::candump {

// The time stamp in nanoseconds at the start of a line, "(seconds.fraction)".
bool line_time(std::string_view line, std::int64_t& nanoseconds);

// A line that starts with "(" (after blanks): a frame line, where a comment line does not.
bool starts_frame_line(std::string_view line);

class LineParser {
public:
    // Times are kept relative to the first line's time stamp.
    explicit LineParser(std::int64_t first_nanoseconds) : first_(first_nanoseconds) {}
    // A CAN FD frame's bytes stay in the parser until the next line.
    ParsedTextLine parse(std::string_view line);

private:
    std::int64_t first_;
    std::array<std::uint8_t, 64> payload_{};
};

}  // namespace trovo::candump
