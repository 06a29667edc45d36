// Where a DBC signal's raw bits lie in a frame payload, worked out once per signal so that the
// per-frame work is a shift, a mask and a conversion.
#pragma once

#include <dbc/database.hpp>

#include <cstdint>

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

inline std::uint64_t extract_raw(const RawExtraction& extraction, std::uint64_t payload) {
    const std::uint64_t source = extraction.big_endian ? byte_swapped(payload) : payload;
    return ((source >> extraction.right_shift) << extraction.left_shift) & extraction.mask;
}

// Sign-extends a signed raw value below 64 bits; 64-bit signed values are two's complement.
inline double raw_to_double(const RawExtraction& extraction, std::uint64_t raw) {
    if (!extraction.is_signed) return static_cast<double>(raw);
    if (raw & extraction.sign_bit) raw |= extraction.sign_fill;
    return static_cast<double>(static_cast<std::int64_t>(raw));
}

}  // namespace trovoplotter
