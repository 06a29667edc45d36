// One line of a Vector ASC log as CANalyzer, CANoe and other tools write it:
//   "   0.015991 1  6F9   Rx   d 8 05 0C 00 00 00 00 00 00  Length = 111000 BitCount = 57 ID = 1785"
//   "   2.200924 1  Gateway_1  Tx d 3 06 00 00  Length = 888000 BitCount = 77 ID = 272"
//   "   1.5 CANFD   1 Rx    18FEF100x  EngineData  1 0 8  8 11 22 33 44 55 66 77 88  ..."
//   "   1.592186 1  ErrorFrame  ECC: 10100010"
// with remote frames (r), header, trigger block, comment and event lines. With a database loaded,
// CANoe names a classic frame's message instead of numbering it; its identifier is then only in
// the trailing "ID = <decimal>[x]". CANFD lines always number the message; a name comes after.
#pragma once

#include "../text_chunks.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace trovo::vector_asc {

struct Settings {
    bool hex = true;         // "base hex" (identifiers, lengths and data bytes), else "base dec"
    bool relative = false;   // "timestamps relative": each time stamp counts from the previous one
};

class LineParser {
public:
    // Relative time stamps may add up to this many nanoseconds (about 146 years): beyond any
    // recording, and a chunk's sum plus the sum of the chunks before it stays within 63 bits.
    static constexpr std::int64_t relative_limit = std::int64_t{1} << 62;

    explicit LineParser(Settings settings) : settings_(settings) {}

    // With relative time stamps a stored time is the exact sum, in nanoseconds, of the chunk's
    // time stamps up to the line; the reader adds the earlier chunks' sum and makes it seconds.
    // A frame of more than 8 bytes keeps them in the parser until the next line.
    ParsedTextLine parse(std::string_view line);

    const Settings& settings() const { return settings_; }
    std::int64_t relative_sum() const { return relative_sum_; }
    // True once a relative time stamp would have taken the sum past relative_limit (or did not
    // fit in nanoseconds itself): that line and the stamp are skipped, and the reader fails.
    bool relative_overflow() const { return relative_overflow_; }

private:
    ParsedTextLine classic(LineFields& fields, std::string_view channel, double time);
    ParsedTextLine flexible_data_rate(LineFields& fields, double time);

    Settings settings_;
    std::array<std::uint8_t, 64> payload_{};
    std::int64_t relative_sum_ = 0;
    bool relative_overflow_ = false;
};

}  // namespace trovo::vector_asc
