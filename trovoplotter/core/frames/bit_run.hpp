// Runs of bits in the bit grid (one row per data byte, bit 7 ... 0 left to right) and their DBC
// start bit and size, for either byte order. A little-endian (Intel) run is contiguous in DBC
// numbering (byte * 8 + bit) and starts at its least significant bit; a big-endian (Motorola) run
// starts at its most significant bit and goes on from bit 0 of a byte to bit 7 of the next, which
// in the grid is reading order.
#pragma once

#include <dbc/database.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace trovoplotter {

struct BitCell {
    std::size_t byte = 0;
    unsigned bit = 0;  // 0 the least significant, 7 the most
    bool operator==(const BitCell&) const = default;
};

struct BitRun {
    std::uint64_t start_bit = 0;  // DBC numbering
    std::uint64_t size = 0;
    dbc::ByteOrder order = dbc::ByteOrder::LittleEndian;
    bool operator==(const BitRun&) const = default;
};

// The bits of a signal are read into one number of at most this many bits.
inline constexpr std::uint64_t longest_run = 64;

// The run from the cell a drag began on to the one it is on now, cut to `longest_run` bits from
// the first.
BitRun bit_run(BitCell anchor, BitCell end, dbc::ByteOrder order);

// Whether the cell belongs to the run.
bool in_run(const BitRun& run, BitCell cell);

// The run's first and last cell in its order's direction (for a big-endian run the most
// significant bit first), from which `bit_run` gives it back.
BitCell first_cell(const BitRun& run);
BitCell last_cell(const BitRun& run);

// "Sig_1A0_8": the identifier's digits and the start bit.
std::string default_signal_name(std::uint32_t key, std::uint64_t start_bit);

}  // namespace trovoplotter
