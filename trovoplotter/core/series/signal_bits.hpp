// Where a DBC signal's raw bits lie in a frame payload, worked out once per signal so that the
// per-frame work is a shift, a mask and a conversion.
#pragma once

#include <dbc/database.hpp>

#include <cstddef>
#include <cstdint>
#include <span>

namespace trovoplotter {

// raw = ((payload, byte-swapped for big-endian signals) >> right_shift << left_shift) & mask.
// Both shifts stay below 64; a signal that lies wholly outside the payload has mask 0.
struct RawExtraction {
    bool big_endian = false;
    bool is_signed = false;
    unsigned right_shift = 0;
    unsigned left_shift = 0;
    std::uint64_t mask = 0;
    std::uint64_t sign_bit = 0;   // signed and below 64 bits: the raw value's top bit
    std::uint64_t sign_fill = 0;  // the bits set when sign_bit is set
};

RawExtraction raw_extraction(const dbc::Signal& signal);

constexpr std::uint64_t byte_swapped(std::uint64_t payload) { return __builtin_bswap64(payload); }

// The same for a payload of any length (CAN FD, put-together messages), where a signal may lie
// anywhere: raw = (the 9 bytes ending or starting at `byte`, as one number) >> shift & mask.
// A little-endian signal reads bytes byte, byte + 1, ... (the first least significant); a
// big-endian one bytes byte, byte - 1, ... (the byte of its least significant bit first, least
// significant). Bytes the payload lacks read as zero. Of a signal longer than 64 bits, its low 64.
struct ByteExtraction {
    bool big_endian = false;
    bool is_signed = false;
    std::size_t byte = 0;
    unsigned shift = 0;  // below 8
    std::uint64_t mask = 0;
    std::uint64_t sign_bit = 0;  // as in RawExtraction
};

ByteExtraction byte_extraction(const dbc::Signal& signal);

std::uint64_t raw_from_bytes(std::span<const std::uint8_t> payload,
                             const ByteExtraction& extraction);

}  // namespace trovoplotter
