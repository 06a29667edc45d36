// One line of a PEAK PCAN-View trace (.trc). The columns depend on the file version:
//   1.0  "     1)      1841  0001  8  00 00 00 00 00 00 00 00"
//   1.1  "     1)      1059.9  Rx     0300  8  00 00 ..."
//   1.2  "     1)      1059.900 1  Rx     0300  8  00 00 ..."
//   1.3  "     1)      1059.900 1  Rx        0300 -  8    00 00 ..."
//   2.x  the order of ;$COLUMNS, e.g. N,O,T,B,I,d,R,L,D: "  1  1059.900 DT 1 0300 Rx - 8  00 00 ..."
// Time offsets are milliseconds. Types: DT data, RR remote, FD/FB/FE/BI CAN FD (with bit rate
// switch, error state or both), ER error frame; ST, EC, EV and the like are skipped.
#pragma once

#include "../text_chunks.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trovo::trc {

struct Layout {
    unsigned version = 10;  // 10, 11, 12, 13, 20 or 21
    std::string columns;    // version 2: one letter per column, e.g. "NOTBIdRLD"
};

class LineParser {
public:
    explicit LineParser(Layout layout);
    // A CAN FD frame's bytes stay in the parser until the next line.
    ParsedTextLine parse(std::string_view line);

private:
    ParsedTextLine version_1(LineFields& fields) const;
    ParsedTextLine version_2(LineFields& fields);

    Layout layout_;
    std::array<std::uint8_t, 64> payload_{};
};

}  // namespace trovo::trc
