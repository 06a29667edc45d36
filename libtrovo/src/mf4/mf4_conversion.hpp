// Channel conversions that turn a raw value into a number: identity, linear, rational and the
// value tables. Conversions to text are read as identity, since no bus-logging field needs them.
#pragma once

#include "mf4_blocks.hpp"

#include <support/result.hpp>

#include <cstdint>
#include <vector>

namespace trovo::mf4 {

class Conversion {
public:
    enum class Kind : std::uint8_t { Identity, Linear, Rational, Interpolated, Nearest, Ranges };

    // The conversion block at `offset` (0: identity).
    static support::Result<Conversion> read(const File& file, std::uint64_t offset);
    static Conversion linear(double offset, double factor);

    double apply(double raw) const;
    bool identity() const { return kind_ == Kind::Identity; }
    // Gives the same value whatever the raw value: a virtual channel that only carries a constant.
    bool constant() const { return kind_ == Kind::Linear && values_[1] == 0.0; }

private:
    Kind kind_ = Kind::Identity;
    std::vector<double> values_;
};

}  // namespace trovo::mf4
