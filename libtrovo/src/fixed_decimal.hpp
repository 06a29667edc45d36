// Decimal numbers as log files write them ("12.345600"), read exactly: the digits as an integer
// count of 10^-scale units, so that sums and differences of time stamps are exact and the value is
// rounded to a double only once.
#pragma once

#include <cstdint>
#include <limits>

namespace trovo {

struct FixedDecimal {
    std::uint64_t units = 0;  // the digits without the full stop
    unsigned scale = 0;       // digits after the full stop
};

// Reads digits[.digits] at p (at least one digit before the stop; a stop must be followed by a
// digit). At most 19 digits in all. Advances p on success.
inline bool parse_fixed_decimal(const char*& p, const char* end, FixedDecimal& out) noexcept {
    const char* q = p;
    std::uint64_t units = 0;
    unsigned digits = 0, scale = 0;
    while (q < end && *q >= '0' && *q <= '9') {
        units = units * 10 + static_cast<unsigned>(*q - '0');
        ++q;
        if (++digits > 19) return false;
    }
    if (digits == 0) return false;
    if (q + 1 < end && *q == '.' && q[1] >= '0' && q[1] <= '9') {
        ++q;
        while (q < end && *q >= '0' && *q <= '9') {
            units = units * 10 + static_cast<unsigned>(*q - '0');
            ++q;
            ++scale;
            if (++digits > 19) return false;
        }
    }
    out = {units, scale};
    p = q;
    return true;
}

// units / 10^scale: the nearest double when units < 2^53, since both are then exact doubles and
// one division rounds once (the scale is at most 22).
inline double fixed_to_double(const FixedDecimal& value) noexcept {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                        1e20, 1e21, 1e22};
    return static_cast<double>(value.units) / powers[value.scale < 23 ? value.scale : 22];
}

// Seconds from an exact count of nanoseconds, rounded once while it is below 2^53 (104 days).
inline double nanoseconds_to_seconds(std::int64_t nanoseconds) noexcept {
    return static_cast<double>(nanoseconds) / 1e9;
}

// The value in nanoseconds (digits past the ninth after the stop are dropped); false when it
// does not fit 63 bits.
inline bool fixed_to_nanoseconds(const FixedDecimal& value, std::int64_t& nanoseconds) noexcept {
    std::uint64_t units = value.units;
    unsigned scale = value.scale;
    for (; scale > 9; --scale) units /= 10;
    for (; scale < 9; ++scale) {
        if (units > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 10) return false;
        units *= 10;
    }
    if (units > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    nanoseconds = static_cast<std::int64_t>(units);
    return true;
}

}  // namespace trovo
